#pragma once

#include "data/models/dish_combo.h"

#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>

// One picked dish of a set-meal order line.
struct DishOrderComboRow
{
    Q_GADGET
    Q_PROPERTY(qint64 dishId MEMBER dishId)
    Q_PROPERTY(qint64 groupId MEMBER groupId)
    Q_PROPERTY(QString groupName MEMBER groupName)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(qint64 quantity MEMBER quantity)

public:
    qint64 dishId = 0;
    qint64 groupId = 0;
    QString groupName;
    QString name;
    qint64 quantity = 0;

    static DishOrderComboRow fromJson(const QJsonObject &json);

    // "主食：米饭", with " ×3" when there are two or more portions.
    Q_INVOKABLE QString displayText() const;

    friend bool operator==(const DishOrderComboRow &, const DishOrderComboRow &) = default;
};

// One line of an order: a dish with quantity, unit price, chosen option values and, for a
// set meal, the dishes picked in each group.
struct DishOrderItem
{
    Q_GADGET
    Q_PROPERTY(qint64 id MEMBER id)
    Q_PROPERTY(qint64 dishId MEMBER dishId)
    Q_PROPERTY(QString dishName MEMBER dishName)
    Q_PROPERTY(double price MEMBER price)
    Q_PROPERTY(qint64 quantity MEMBER quantity)
    Q_PROPERTY(QString status MEMBER status)
    Q_PROPERTY(QString attributeValueNames MEMBER attributeValueNames)
    Q_PROPERTY(QString dishType MEMBER dishType)
    Q_PROPERTY(double comboExtraFee MEMBER comboExtraFee)

public:
    qint64 id = 0;
    qint64 dishId = 0;
    QString dishName;
    // Unit price with option prices and set-meal surcharges, as the back-end computed it.
    double price = 0.0;
    qint64 quantity = 0;
    QString status = QStringLiteral("pending");
    // Chosen option value names, comma separated.
    QString attributeValueNames;
    QList<qint64> attributeValueIds;
    QString dishType = QStringLiteral("single");
    double comboExtraFee = 0.0;
    QList<DishOrderComboRow> comboItems;

    static DishOrderItem fromJson(const QJsonObject &json);

    Q_INVOKABLE bool isCombo() const;
    Q_INVOKABLE bool hasComboContents() const;
    // The picks can be sent again as set-meal selections: there are rows and each names its group.
    Q_INVOKABLE bool canRestoreComboSelection() const;
    // The rows grouped by group id, groups in first-seen order, one dish id per row.
    QList<ComboSelection> comboSelections() const;
    Q_INVOKABLE bool isCancelled() const;
    Q_INVOKABLE bool isCooking() const;
    Q_INVOKABLE bool isPickedUp() const;
    // price × quantity, rounded to fen.
    Q_INVOKABLE double amount() const;
    // "大份 · 少辣"
    Q_INVOKABLE QString specText() const;
    Q_INVOKABLE bool hasSpec() const;
    Q_INVOKABLE QStringList comboContentLines() const;
    Q_INVOKABLE QString statusZh() const;

    friend bool operator==(const DishOrderItem &, const DishOrderItem &) = default;
};

// One payment taken on an order.
struct DishOrderPayRecord
{
    Q_GADGET
    Q_PROPERTY(qint64 id MEMBER id)
    Q_PROPERTY(double amount MEMBER amount)
    Q_PROPERTY(QString paymentMethod MEMBER paymentMethod)
    Q_PROPERTY(QString paymentMethodZh MEMBER paymentMethodZh)
    Q_PROPERTY(bool online MEMBER online)
    Q_PROPERTY(QString createdAt MEMBER createdAt)

public:
    // Used to revoke the payment.
    qint64 id = 0;
    double amount = 0.0;
    QString paymentMethod;
    // The back-end's own label of the method, when it sends one.
    QString paymentMethodZh;
    bool online = false;
    QString createdAt;

    static DishOrderPayRecord fromJson(const QJsonObject &json);

    // The back-end's label, else ours for the method key, else the key itself.
    Q_INVOKABLE QString methodZh() const;

    friend bool operator==(const DishOrderPayRecord &, const DishOrderPayRecord &) = default;
};

Q_DECLARE_METATYPE(DishOrderComboRow)
Q_DECLARE_METATYPE(DishOrderItem)
Q_DECLARE_METATYPE(DishOrderPayRecord)
