#include "data/models/dish.h"

#include "data/models/json_read.h"

namespace {

const QLatin1String kEnable("enable");

} // namespace

DishAttributeValue DishAttributeValue::fromJson(const QJsonObject &json)
{
    using namespace JsonRead;
    DishAttributeValue value;
    value.id = toInt(json.value(u"id"));
    value.name = toText(json.value(u"name"));
    value.price = toMoney(json.value(u"price"));
    value.status = toText(json.value(u"status"), kEnable);
    return value;
}

bool DishAttributeValue::enabled() const
{
    return status == kEnable;
}

DishAttribute DishAttribute::fromJson(const QJsonObject &json)
{
    using namespace JsonRead;
    DishAttribute attribute;
    attribute.id = toInt(json.value(u"id"));
    attribute.name = toText(json.value(u"name"));
    attribute.status = toText(json.value(u"status"), kEnable);
    attribute.dishAttributeValues =
        toList<DishAttributeValue>(json.value(u"dish_attribute_values"), QStringLiteral("dish_attribute_values"));
    return attribute;
}

QList<DishAttributeValue> DishAttribute::selectableValues() const
{
    QList<DishAttributeValue> values;
    for (const DishAttributeValue &value : dishAttributeValues) {
        if (value.enabled())
            values.append(value);
    }
    return values;
}

bool DishAttribute::needsChoice() const
{
    return status == kEnable && !selectableValues().isEmpty();
}

Dish Dish::fromJson(const QJsonObject &json)
{
    using namespace JsonRead;
    Dish dish;
    dish.id = toInt(json.value(u"id"));
    dish.name = toText(json.value(u"name"));
    dish.salesPrice = toMoney(json.value(u"sales_price"));
    dish.originPrice = toMoney(json.value(u"origin_price"));
    dish.dishCategoryId = toOptionalInt(json.value(u"dish_category_id"));
    dish.categoryName = toText(json.value(u"category_name"));
    dish.avatar = toText(json.value(u"avatar"));
    dish.stock = toInt(json.value(u"stock"));
    dish.isRecommend = toFlag(json.value(u"is_recommend"));
    dish.status = toText(json.value(u"status"), kEnable);
    dish.soldOut = toFlag(json.value(u"sold_out"));
    dish.dishAttributes = toList<DishAttribute>(json.value(u"dish_attributes"), QStringLiteral("dish_attributes"));
    dish.dishType = toText(json.value(u"dish_type"), QStringLiteral("single"));
    dish.comboGroups = toList<DishComboGroup>(json.value(u"combo_groups"), QStringLiteral("combo_groups"));
    dish.comboOriginalPrice = toMoney(json.value(u"combo_original_price"));
    dish.comboSellable = toFlagDefaultTrue(json.value(u"combo_sellable"));
    dish.comboUnsellableReason = toOptionalText(json.value(u"combo_unsellable_reason"));
    return dish;
}

Dish Dish::copyWith(bool soldOut) const
{
    Dish copy = *this;
    copy.soldOut = soldOut;
    return copy;
}

bool Dish::isCombo() const
{
    return dishType == QLatin1String("combo");
}

bool Dish::orderable() const
{
    return isCombo() ? comboSellable : true;
}

QList<DishAttribute> Dish::specGroups() const
{
    QList<DishAttribute> groups;
    for (const DishAttribute &attribute : dishAttributes) {
        if (attribute.needsChoice())
            groups.append(attribute);
    }
    return groups;
}

bool Dish::needsSpec() const
{
    return !specGroups().isEmpty();
}

double Dish::priceOf(const QList<DishAttributeValue> &values) const
{
    double sum = 0.0;
    for (const DishAttributeValue &value : values)
        sum += value.price;
    return sum != 0.0 ? JsonRead::roundMoney(sum) : salesPrice;
}

bool Dish::comboHasExtraPrice() const
{
    for (const DishComboGroup &group : comboGroups) {
        for (const DishComboItem &item : group.comboItems) {
            if (item.extraPrice > 0)
                return true;
        }
    }
    return false;
}

DishCategory DishCategory::fromJson(const QJsonObject &json)
{
    using namespace JsonRead;
    DishCategory category;
    category.id = toInt(json.value(u"id"));
    category.name = toText(json.value(u"name"));
    return category;
}
