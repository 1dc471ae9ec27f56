/*
 * Reads a set meal's groups and items from JSON, words a group's pick rule as a tag, and turns the
 * picks of one group into the object an order line sends. DishComboGroup::fromJson builds its
 * items through toList and DishComboItem::fromJson. The pick limits are only stored and displayed
 * here; no method in these types checks a selection against them.
 */
#include "data/models/dish_combo.h"

#include "data/models/json_read.h"

#include <QJsonArray>

DishComboItem DishComboItem::fromJson(const QJsonObject &json)
{
    using namespace JsonRead;
    using namespace Qt::Literals::StringLiterals;
    enum {
        DishId,
        Name,
        Quantity,
        ExtraPrice,
        IsDefault,
        Available
    };
    // Entries match the enumerators by position, so a new key goes into both lists at the same
    // place.
    static constexpr QLatin1StringView keys[] = {"dish_id"_L1,     "name"_L1,       "quantity"_L1,
                                                 "extra_price"_L1, "is_default"_L1, "available"_L1};
    static const FieldNames names(keys);
    const FieldValues field(json, names);
    DishComboItem item;
    item.dishId = toInt(field[DishId]);
    item.name = toText(field[Name]);
    item.quantity = toInt(field[Quantity]);
    item.extraPrice = toMoney(field[ExtraPrice]);
    item.isDefault = toFlag(field[IsDefault]);
    item.available = toFlagDefaultTrue(field[Available]);
    return item;
}

DishComboGroup DishComboGroup::fromJson(const QJsonObject &json)
{
    using namespace JsonRead;
    using namespace Qt::Literals::StringLiterals;
    enum {
        Id,
        Name,
        MinSelect,
        MaxSelect,
        Items
    };
    static constexpr QLatin1StringView keys[] = {"id"_L1, "name"_L1, "min_select"_L1, "max_select"_L1,
                                                 "combo_items"_L1};
    static const FieldNames names(keys);
    const FieldValues field(json, names);
    DishComboGroup group;
    group.id = toInt(field[Id]);
    group.name = toText(field[Name]);
    group.minSelect = toInt(field[MinSelect]);
    group.maxSelect = toInt(field[MaxSelect]);
    group.comboItems = toList<DishComboItem>(field[Items], QStringLiteral("combo_items"));
    return group;
}

QList<DishComboItem> DishComboGroup::availableItems() const
{
    QList<DishComboItem> items;
    for (const DishComboItem &item : comboItems) {
        if (item.available)
            items.append(item);
    }
    return items;
}

QString DishComboGroup::tagLabel() const
{
    if (minSelect <= 0) {
        // A limit of one pick is left unsaid: 0 and 1 give "可选", while 0 and 3 give "可选，最多 3 项".
        if (maxSelect <= 1)
            return QStringLiteral("可选");
        return QStringLiteral("可选，最多 %1 项").arg(maxSelect);
    }
    // Equal limits collapse to one number, so 2 and 2 read "必选 2 项" instead of "必选 2-2 项".
    if (minSelect == maxSelect)
        return QStringLiteral("必选 %1 项").arg(minSelect);
    return QStringLiteral("必选 %1-%2 项").arg(minSelect).arg(maxSelect);
}

QJsonObject ComboSelection::toParam() const
{
    // With no picks this stays an empty array, so "dish_ids" is present in the object either way.
    QJsonArray ids;
    for (qint64 dishId : dishIds)
        ids.append(dishId);
    return QJsonObject{{QStringLiteral("group_id"), groupId}, {QStringLiteral("dish_ids"), ids}};
}
