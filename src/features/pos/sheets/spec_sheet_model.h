#pragma once

#include "data/models/dish.h"

#include <QHash>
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

// The option sheet of a dish (SpecSheet.qml): one required single choice per option group, the
// first value of each chosen from the start, and the price the chosen values make. Made by
// showDishSpecSheet.
class SpecSheetModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by showDishSpecSheet")
    CANTEEN_SHEET("SpecSheet")
    // The Dish the sheet was opened for.
    Q_PROPERTY(QVariant dish READ dishValue NOTIFY dishChanged)
    Q_PROPERTY(QString name READ name NOTIFY dishChanged)
    // "¥" and the dish's own price.
    Q_PROPERTY(QString priceText READ priceText NOTIFY dishChanged)
    Q_PROPERTY(QString note READ note CONSTANT)
    // Per group {id, name, tag, options: [{id, key, objectName, text, note, enabled}]} (the shape
    // OptionGroups draws), in the dish's order.
    Q_PROPERTY(QVariantList groups READ groups NOTIFY dishChanged)
    // The keys ("<group id>-<value id>") of the chosen values.
    Q_PROPERTY(QStringList selectedKeys READ selectedKeys NOTIFY choiceChanged)
    // "小计 ¥" and the price of the chosen values.
    Q_PROPERTY(QString subtotalText READ subtotalText NOTIFY choiceChanged)

public:
    using QObject::QObject;

    QVariant dishValue() const { return QVariant::fromValue(m_dish); }
    // Chooses the first selectable value of every group.
    void setDish(const Dish &dish);

    QString name() const { return m_dish.name; }
    QString priceText() const;
    static QString note() { return QStringLiteral("已默认选中每组第一个，可按需改选"); }
    QVariantList groups() const;
    QStringList selectedKeys() const;
    QString subtotalText() const;

    // The chosen values, one per group, in group order.
    QList<DishAttributeValue> chosen() const;
    QList<qint64> chosenIds() const;
    double subtotal() const;

    // Makes the value its group's choice; a tap on the chosen value keeps it.
    Q_INVOKABLE void choose(qint64 groupId, qint64 valueId);
    // "加入点单": closes the sheet's request with the chosen value ids.
    Q_INVOKABLE void confirm(DialogRequest *request) const;

signals:
    void dishChanged();
    void choiceChanged();

private:
    Dish m_dish;
    QList<DishAttribute> m_groups;
    QHash<qint64, DishAttributeValue> m_choice;
};

// Opens the option sheet of the dish; completes with the chosen value ids (one per option group,
// in group order) after "加入点单", or none when it was cancelled or dismissed.
QCoro::Task<std::optional<QList<qint64>>> showDishSpecSheet(Dish dish);
