/*
 * Reads order lines, their set-meal picks and payment records from JSON and turns them into
 * amounts, display texts and selections that can be sent again. A line's fromJson also fills its
 * pick rows; isCombo looks only at dishType while the other set-meal methods work from those rows,
 * so the two can disagree. Code that restores picks should ask canRestoreComboSelection first,
 * because comboSelections groups whatever ids it finds.
 */
#include "data/models/dish_order_item.h"

#include "data/models/json_read.h"
#include "data/models/spec_names.h"

#include <QHash>

#include <algorithm>

DishOrderComboRow DishOrderComboRow::fromJson(const QJsonObject &json)
{
    using namespace JsonRead;
    DishOrderComboRow row;
    row.dishId = toInt(json.value(u"dish_id"));
    row.groupId = toInt(json.value(u"group_id"));
    row.groupName = toText(json.value(u"group_name"));
    row.name = toText(json.value(u"name"));
    row.quantity = toInt(json.value(u"quantity"));
    return row;
}

QString DishOrderComboRow::displayText() const
{
    QString text = groupName + QStringLiteral("：") + name;
    if (quantity >= 2)
        text += QStringLiteral(" ×%1").arg(quantity);
    return text;
}

DishOrderItem DishOrderItem::fromJson(const QJsonObject &json)
{
    using namespace JsonRead;
    DishOrderItem item;
    item.id = toInt(json.value(u"id"));
    item.dishId = toInt(json.value(u"dish_id"));
    item.dishName = toText(json.value(u"dish_name"));
    item.price = toMoney(json.value(u"price"));
    item.quantity = toCount(json.value(u"quantity"), QStringLiteral("quantity"));
    item.status = toText(json.value(u"status"), QStringLiteral("pending"));
    item.attributeValueNames = toText(json.value(u"attribute_value_names"));
    item.attributeValueIds = intList(json.value(u"attribute_value_ids"), QStringLiteral("attribute_value_ids"));
    item.dishType = toText(json.value(u"dish_type"), QStringLiteral("single"));
    item.comboExtraFee = toMoney(json.value(u"combo_extra_fee"));
    item.comboItems = toList<DishOrderComboRow>(json.value(u"combo_items"), QStringLiteral("combo_items"));
    return item;
}

bool DishOrderItem::isCombo() const
{
    return dishType == QLatin1String("combo");
}

bool DishOrderItem::hasComboContents() const
{
    return !comboItems.isEmpty();
}

bool DishOrderItem::canRestoreComboSelection() const
{
    if (comboItems.isEmpty())
        return false;
    for (const DishOrderComboRow &row : comboItems) {
        // One row without a valid group spoils the whole set, since its pick could not be assigned
        // to any group.
        if (row.groupId <= 0)
            return false;
    }
    return true;
}

QList<ComboSelection> DishOrderItem::comboSelections() const
{
    QList<ComboSelection> selections;
    for (const DishOrderComboRow &row : comboItems) {
        // Looked up afresh for each row, because appending to the list can invalidate iterators
        // kept from before. Rows (group 1, dish 11), (group 2, dish 21), (group 1, dish 12) give
        // group 1 with 11 and 12, then group 2 with 21.
        auto group = std::find_if(selections.begin(), selections.end(),
                                  [&](const ComboSelection &selection) { return selection.groupId == row.groupId; });
        if (group == selections.end())
            selections.append(ComboSelection{row.groupId, {row.dishId}});
        else
            group->dishIds.append(row.dishId);
    }
    return selections;
}

bool DishOrderItem::isCancelled() const
{
    return status == QLatin1String("cancel");
}

bool DishOrderItem::isCooking() const
{
    return status == QLatin1String("cooking");
}

bool DishOrderItem::isPickedUp() const
{
    return status == QLatin1String("pick_up");
}

double DishOrderItem::amount() const
{
    // The unit price already contains the set-meal surcharge, so comboExtraFee must not be added
    // again: 12.5 × 3 gives 37.5.
    return JsonRead::roundMoney(price * double(quantity));
}

QString DishOrderItem::specText() const
{
    return specNamesText(attributeValueNames);
}

bool DishOrderItem::hasSpec() const
{
    // Either source is enough: option ids without names count, and so do names without ids.
    return !attributeValueIds.isEmpty() || !specText().isEmpty();
}

QStringList DishOrderItem::comboContentLines() const
{
    QStringList lines;
    lines.reserve(comboItems.size());
    // One line per row in the order received; an order line without set-meal picks gives an empty
    // list.
    for (const DishOrderComboRow &row : comboItems)
        lines.append(row.displayText());
    return lines;
}

QString DishOrderItem::statusZh() const
{
    static const QHash<QString, QString> labels{
        {QStringLiteral("pending"), QStringLiteral("待下厨")}, {QStringLiteral("cooking"), QStringLiteral("制作中")},
        {QStringLiteral("pick_up"), QStringLiteral("已出餐")}, {QStringLiteral("completed"), QStringLiteral("已完成")},
        {QStringLiteral("cancel"), QStringLiteral("已退菜")},
    };
    // An unknown status comes back as its raw key instead of an empty label.
    return labels.value(status, status);
}

DishOrderPayRecord DishOrderPayRecord::fromJson(const QJsonObject &json)
{
    using namespace JsonRead;
    DishOrderPayRecord record;
    record.id = toInt(json.value(u"id"));
    record.amount = toMoney(json.value(u"amount"));
    record.paymentMethod = toText(json.value(u"payment_method"));
    record.paymentMethodZh = toText(json.value(u"payment_method_zh"));
    record.online = toFlag(json.value(u"online"));
    record.createdAt = toText(json.value(u"created_at"));
    return record;
}

QString DishOrderPayRecord::methodZh() const
{
    // The back-end's label comes first, so a method missing from the table below can still be
    // named.
    if (!paymentMethodZh.isEmpty())
        return paymentMethodZh;
    static const QHash<QString, QString> labels{
        {QStringLiteral("cash"), QStringLiteral("现金")},      {QStringLiteral("abpay"), QStringLiteral("AB 支付")},
        {QStringLiteral("wxpay"), QStringLiteral("微信")},     {QStringLiteral("alipay"), QStringLiteral("支付宝")},
        {QStringLiteral("bankpay"), QStringLiteral("银行卡")}, {QStringLiteral("card"), QStringLiteral("储值卡")},
        {QStringLiteral("coupon"), QStringLiteral("券")},
    };
    // A method with neither label is shown by its key; with no key either, the result is empty.
    return labels.value(paymentMethod, paymentMethod);
}
