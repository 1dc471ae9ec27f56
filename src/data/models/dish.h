#pragma once

#include "data/models/dish_combo.h"

#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QString>

#include <optional>

// One value of a option group, such as 大份 or 少辣, with the dish's price when it is chosen.
struct DishAttributeValue
{
    Q_GADGET
    Q_PROPERTY(qint64 id MEMBER id)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(double price MEMBER price)
    Q_PROPERTY(QString status MEMBER status)

public:
    // Sent with an order line.
    qint64 id = 0;
    QString name;
    double price = 0.0;
    QString status = QStringLiteral("enable");

    static DishAttributeValue fromJson(const QJsonObject &json);
    Q_INVOKABLE bool enabled() const;

    friend bool operator==(const DishAttributeValue &, const DishAttributeValue &) = default;
};

// One option group of a dish (a size, a taste) with its values.
struct DishAttribute
{
    Q_GADGET
    Q_PROPERTY(qint64 id MEMBER id)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QString status MEMBER status)

public:
    qint64 id = 0;
    QString name;
    QString status = QStringLiteral("enable");
    QList<DishAttributeValue> dishAttributeValues;

    static DishAttribute fromJson(const QJsonObject &json);

    // The values that can be chosen, in order.
    QList<DishAttributeValue> selectableValues() const;
    // The group is enabled and has at least one value that can be chosen.
    Q_INVOKABLE bool needsChoice() const;

    friend bool operator==(const DishAttribute &, const DishAttribute &) = default;
};

// A dish of the menu with its prices, stock flags, option groups and, for a set meal, the
// groups its customer picks from.
struct Dish
{
    Q_GADGET
    Q_PROPERTY(qint64 id MEMBER id)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(double salesPrice MEMBER salesPrice)
    Q_PROPERTY(double originPrice MEMBER originPrice)
    Q_PROPERTY(QString categoryName MEMBER categoryName)
    Q_PROPERTY(QString avatar MEMBER avatar)
    Q_PROPERTY(qint64 stock MEMBER stock)
    Q_PROPERTY(bool isRecommend MEMBER isRecommend)
    Q_PROPERTY(QString status MEMBER status)
    Q_PROPERTY(bool soldOut MEMBER soldOut)
    Q_PROPERTY(QString dishType MEMBER dishType)
    Q_PROPERTY(double comboOriginalPrice MEMBER comboOriginalPrice)
    Q_PROPERTY(bool comboSellable MEMBER comboSellable)

public:
    qint64 id = 0;
    QString name;
    // For a set meal: the price of the whole set before surcharges.
    double salesPrice = 0.0;
    double originPrice = 0.0;
    std::optional<qint64> dishCategoryId;
    QString categoryName;
    QString avatar;
    qint64 stock = 0;
    bool isRecommend = false;
    QString status = QStringLiteral("enable");
    bool soldOut = false;
    QList<DishAttribute> dishAttributes;
    // "single", or "combo" for a set meal.
    QString dishType = QStringLiteral("single");
    QList<DishComboGroup> comboGroups;
    // What the set meal's parts cost on their own.
    double comboOriginalPrice = 0.0;
    bool comboSellable = true;
    // Why the set meal cannot be sold now, in the back-end's words.
    std::optional<QString> comboUnsellableReason;

    static Dish fromJson(const QJsonObject &json);

    // A copy with only the sold-out flag replaced.
    Dish copyWith(bool soldOut) const;

    Q_INVOKABLE bool isCombo() const;
    // A set meal only while it is sellable; any other dish always.
    Q_INVOKABLE bool orderable() const;
    // The option groups that need a choice, in order.
    QList<DishAttribute> specGroups() const;
    Q_INVOKABLE bool needsSpec() const;
    // The price with the chosen values: their prices replace the selling price unless they add up
    // to exactly 0.
    double priceOf(const QList<DishAttributeValue> &values) const;
    // Some pick of the set meal costs extra.
    Q_INVOKABLE bool comboHasExtraPrice() const;

    friend bool operator==(const Dish &, const Dish &) = default;
};

// A category of the menu.
struct DishCategory
{
    Q_GADGET
    Q_PROPERTY(qint64 id MEMBER id)
    Q_PROPERTY(QString name MEMBER name)

public:
    qint64 id = 0;
    QString name;

    static DishCategory fromJson(const QJsonObject &json);

    friend bool operator==(const DishCategory &, const DishCategory &) = default;
};

// The dishes of one category as the dish pane lists them; built by the workbench, not read.
struct DishGroup
{
    // None for the group of uncategorised dishes.
    std::optional<qint64> categoryId;
    QString name;
    QList<Dish> dishes;

    friend bool operator==(const DishGroup &, const DishGroup &) = default;
};

Q_DECLARE_METATYPE(DishAttributeValue)
Q_DECLARE_METATYPE(DishAttribute)
Q_DECLARE_METATYPE(Dish)
Q_DECLARE_METATYPE(DishCategory)
