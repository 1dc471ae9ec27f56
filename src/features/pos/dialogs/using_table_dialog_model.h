#pragma once

#include "data/models/dining_table.h"
#include "data/models/dish_order.h"
#include "ui/sheet_type.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <optional>

// The answer of the table-in-use dialog.
class UsingTableChoice : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("An enumeration")
public:
    enum Value {
        createNew,
        continueExisting,
        cancel,
    };
    Q_ENUM(Value)
};

// The table-in-use dialog's texts (UsingTableDialog.qml). Made by showUsingTableDialog.
class UsingTableDialogModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by showUsingTableDialog")
    CANTEEN_SHEET("UsingTableDialog")
    // The minutes the order has stood untouched (none when unknown).
    Q_PROPERTY(QVariant occupiedMinutes READ occupiedMinutesValue NOTIFY changed)
    Q_PROPERTY(QVariant order READ orderValue NOTIFY changed)
    Q_PROPERTY(QVariant table READ tableValue NOTIFY changed)
    Q_PROPERTY(bool stale READ stale NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString lead READ lead NOTIFY changed)
    Q_PROPERTY(QString staleNote READ staleNote NOTIFY changed)
    Q_PROPERTY(QString tradeNo READ tradeNo NOTIFY changed)
    Q_PROPERTY(QString summary READ summary NOTIFY changed)
    // Up to three {text, cancelled} rows.
    Q_PROPERTY(QVariantList lines READ lines NOTIFY changed)
    Q_PROPERTY(QString moreLine READ moreLine NOTIFY changed)
    Q_PROPERTY(QString continueText READ continueText NOTIFY changed)
    Q_PROPERTY(QString createText READ createText NOTIFY changed)
    Q_PROPERTY(QString createNote READ createNote NOTIFY changed)
    // The answers as the dialog gives them (QML sees no lower-case enumerators).
    Q_PROPERTY(int continueChoice READ continueChoice CONSTANT)
    Q_PROPERTY(int createChoice READ createChoice CONSTANT)
    Q_PROPERTY(int cancelChoice READ cancelChoice CONSTANT)
public:
    using QObject::QObject;

    QVariant occupiedMinutesValue() const;
    QVariant orderValue() const { return QVariant::fromValue(m_order); }
    QVariant tableValue() const { return QVariant::fromValue(m_table); }

    void setOccupiedMinutes(std::optional<qint64> minutes);
    void setOrder(const DishOrder &order);
    void setTable(const DiningTable &table);

    // The order has stood untouched for 10 minutes or more.
    bool stale() const { return m_minutes && *m_minutes >= 10; }
    QString title() const;
    QString lead() const;
    QString staleNote() const;
    QString tradeNo() const { return QStringLiteral("#") + m_order.tradeNo; }
    QString summary() const;
    QVariantList lines() const;
    QString moreLine() const;
    QString continueText() const;
    QString createText() const;
    QString createNote() const;

    static int continueChoice() { return UsingTableChoice::continueExisting; }
    static int createChoice() { return UsingTableChoice::createNew; }
    static int cancelChoice() { return UsingTableChoice::cancel; }

    // Puts the trade number on the clipboard.
    Q_INVOKABLE void copyTradeNo() const;

signals:
    void changed();

private:
    std::optional<qint64> m_minutes;
    DishOrder m_order;
    DiningTable m_table;
};

// Asks what to do with a tapped table that already has an order; none when dismissed.
QCoro::Task<std::optional<UsingTableChoice::Value>> showUsingTableDialog(std::optional<qint64> occupiedMinutes,
                                                                         DishOrder order, DiningTable table);
