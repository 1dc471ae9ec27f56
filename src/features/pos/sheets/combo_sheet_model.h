#pragma once

#include "data/models/dish.h"
#include "data/models/dish_combo.h"
#include "data/models/dish_combo_draft.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <optional>

#include "ui/dialog_request.h"
#include "ui/sheet_type.h"

// The set-meal sheet (ComboSheet.qml) over one set-meal draft: the choice groups with their rules
// and chips, the price with surcharges, the saving against the parts bought alone, the red hint of
// the first required group still short, and the confirm button that waits for it. Made by
// showDishComboSheet.
class ComboSheetModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by showDishComboSheet")
    CANTEEN_SHEET("ComboSheet")
    // The set-meal Dish the sheet was opened for.
    Q_PROPERTY(QVariant dish READ dishValue NOTIFY dishChanged)
    Q_PROPERTY(QString name READ name NOTIFY dishChanged)
    // "¥" and the set's price with the surcharges picked so far.
    Q_PROPERTY(QString priceText READ priceText NOTIFY picksChanged)
    // The parts cost more on their own: "单点 ¥…" struck through and "立省 ¥…" in red; otherwise
    // the note.
    Q_PROPERTY(bool showOriginal READ showOriginal NOTIFY dishChanged)
    Q_PROPERTY(QString originalText READ originalText NOTIFY dishChanged)
    Q_PROPERTY(QString savedText READ savedText NOTIFY dishChanged)
    Q_PROPERTY(QString note READ note CONSTANT)
    // Per group {id, name, tag, options: [{id (the item's dish), key, objectName, text, note,
    // enabled}]} (the shape OptionGroups draws), in the dish's order; a sold-out item's chip is
    // disabled with the note "售罄".
    Q_PROPERTY(QVariantList groups READ groups NOTIFY dishChanged)
    // The keys of the picked items' chips.
    Q_PROPERTY(QStringList pickedKeys READ pickedKeys NOTIFY picksChanged)
    Q_PROPERTY(QString totalText READ totalText NOTIFY picksChanged)
    // "含加价 ¥…", "" without surcharges.
    Q_PROPERTY(QString extraText READ extraText NOTIFY picksChanged)
    // "请选择「<group>」" while a required group is short, else "".
    Q_PROPERTY(QString hint READ hint NOTIFY picksChanged)
    Q_PROPERTY(bool canConfirm READ canConfirm NOTIFY picksChanged)
    Q_PROPERTY(QString confirmText READ confirmText NOTIFY picksChanged)

public:
    using QObject::QObject;

    QVariant dishValue() const;
    // A fresh draft for the dish, at its defaults.
    void setDish(const Dish &dish);

    QString name() const;
    QString priceText() const;
    bool showOriginal() const;
    QString originalText() const;
    QString savedText() const;
    static QString note() { return QStringLiteral("必选组已按默认项选好，可选组按需加选"); }
    QVariantList groups() const;
    QStringList pickedKeys() const;
    QString totalText() const;
    QString extraText() const;
    QString hint() const;
    bool canConfirm() const;
    QString confirmText() const;

    const std::optional<DishComboDraft> &draft() const { return m_draft; }
    // One selection per group, empty groups included.
    QList<ComboSelection> selections() const;

    // A tap on an item's chip; sold-out items and unknown ids change nothing.
    Q_INVOKABLE void toggle(qint64 groupId, qint64 dishId);
    // Closes the sheet's request with the selections; nothing while a required group is short.
    Q_INVOKABLE void confirm(DialogRequest *request) const;

signals:
    void dishChanged();
    void picksChanged();

private:
    std::optional<DishComboDraft> m_draft;
};

// Opens the set-meal sheet of the dish; completes with one ComboSelection per choice group (in the
// dish's group order, picks in pick order) after the confirm button, or none when it was cancelled
// or dismissed.
QCoro::Task<std::optional<QList<ComboSelection>>> showDishComboSheet(Dish dish);
