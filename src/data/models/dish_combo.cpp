#include "data/models/dish_combo.h"

#include "data/models/json_read.h"

#include <QJsonArray>

DishComboItem DishComboItem::fromJson(const QJsonObject &json)
{
    using namespace JsonRead;
    DishComboItem item;
    item.dishId = toInt(json.value(u"dish_id"));
    item.name = toText(json.value(u"name"));
    item.quantity = toInt(json.value(u"quantity"));
    item.extraPrice = toMoney(json.value(u"extra_price"));
    item.isDefault = toFlag(json.value(u"is_default"));
    item.available = toFlagDefaultTrue(json.value(u"available"));
    return item;
}

DishComboGroup DishComboGroup::fromJson(const QJsonObject &json)
{
    using namespace JsonRead;
    DishComboGroup group;
    group.id = toInt(json.value(u"id"));
    group.name = toText(json.value(u"name"));
    group.minSelect = toInt(json.value(u"min_select"));
    group.maxSelect = toInt(json.value(u"max_select"));
    group.comboItems = toList<DishComboItem>(json.value(u"combo_items"), QStringLiteral("combo_items"));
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
        if (maxSelect <= 1)
            return QStringLiteral("可选");
        return QStringLiteral("可选，最多 %1 项").arg(maxSelect);
    }
    if (minSelect == maxSelect)
        return QStringLiteral("必选 %1 项").arg(minSelect);
    return QStringLiteral("必选 %1-%2 项").arg(minSelect).arg(maxSelect);
}

QJsonObject ComboSelection::toParam() const
{
    QJsonArray ids;
    for (qint64 dishId : dishIds)
        ids.append(dishId);
    return QJsonObject{{QStringLiteral("group_id"), groupId}, {QStringLiteral("dish_ids"), ids}};
}
