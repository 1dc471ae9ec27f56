#pragma once

#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QString>

// One dish a set meal's customer may pick within a group.
struct DishComboItem
{
    Q_GADGET
    Q_PROPERTY(qint64 dishId MEMBER dishId)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(qint64 quantity MEMBER quantity)
    Q_PROPERTY(double extraPrice MEMBER extraPrice)
    Q_PROPERTY(bool isDefault MEMBER isDefault)
    Q_PROPERTY(bool available MEMBER available)

public:
    // Identifies the item within its group.
    qint64 dishId = 0;
    QString name;
    // Portions of it in the set.
    qint64 quantity = 0;
    // Surcharge when it is picked.
    double extraPrice = 0.0;
    bool isDefault = false;
    bool available = true;

    static DishComboItem fromJson(const QJsonObject &json);

    friend bool operator==(const DishComboItem &, const DishComboItem &) = default;
};

// A group of choices of a set meal, such as one main dish or two to three side dishes.
struct DishComboGroup
{
    Q_GADGET
    Q_PROPERTY(qint64 id MEMBER id)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(qint64 minSelect MEMBER minSelect)
    Q_PROPERTY(qint64 maxSelect MEMBER maxSelect)

public:
    qint64 id = 0;
    QString name;
    // Fewest dishes to pick; 0 or less makes the group optional.
    qint64 minSelect = 0;
    qint64 maxSelect = 0;
    QList<DishComboItem> comboItems;

    static DishComboGroup fromJson(const QJsonObject &json);

    // The items that can be picked now, in order.
    QList<DishComboItem> availableItems() const;
    // The group's rule as a tag: "可选", "可选，最多 3 项", "必选 1 项", "必选 2-3 项".
    Q_INVOKABLE QString tagLabel() const;

    friend bool operator==(const DishComboGroup &, const DishComboGroup &) = default;
};

// The dishes picked in one group, as an order line sends them.
struct ComboSelection
{
    qint64 groupId = 0;
    // In pick order.
    QList<qint64> dishIds;

    // {"group_id": ..., "dish_ids": [...]}
    QJsonObject toParam() const;

    friend bool operator==(const ComboSelection &, const ComboSelection &) = default;
};

Q_DECLARE_METATYPE(DishComboItem)
Q_DECLARE_METATYPE(DishComboGroup)
Q_DECLARE_METATYPE(ComboSelection)
