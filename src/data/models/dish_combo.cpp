#include "data/models/dish_combo.h"

#include "data/models/json_read.h"

#include <QJsonArray>

DishComboItem DishComboItem::fromJson(const QJsonObject &json)
{
    using namespace JsonRead;
    using namespace Qt::Literals::StringLiterals;
    DishComboItem item;
    item.dishId = toInt(json.value("dish_id"_L1));
    item.name = toText(json.value("name"_L1));
    item.quantity = toInt(json.value("quantity"_L1));
    item.extraPrice = toMoney(json.value("extra_price"_L1));
    item.isDefault = toFlag(json.value("is_default"_L1));
    item.available = toFlagDefaultTrue(json.value("available"_L1));
    return item;
}

DishComboGroup DishComboGroup::fromJson(const QJsonObject &json)
{
    using namespace JsonRead;
    using namespace Qt::Literals::StringLiterals;
    DishComboGroup group;
    group.id = toInt(json.value("id"_L1));
    group.name = toText(json.value("name"_L1));
    group.minSelect = toInt(json.value("min_select"_L1));
    group.maxSelect = toInt(json.value("max_select"_L1));
    group.comboItems = toList<DishComboItem>(json.value("combo_items"_L1), QStringLiteral("combo_items"));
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
