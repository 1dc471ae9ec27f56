#include "data/models/dish.h"

#include "data/models/json_read.h"

namespace {

const QLatin1String kEnable("enable");

} // namespace

DishAttributeValue DishAttributeValue::fromJson(const QJsonObject &json)
{
    using namespace JsonRead;
    using namespace Qt::Literals::StringLiterals;
    DishAttributeValue value;
    value.id = toInt(json.value("id"_L1));
    value.name = toText(json.value("name"_L1));
    value.price = toMoney(json.value("price"_L1));
    value.status = toText(json.value("status"_L1), kEnable);
    return value;
}

bool DishAttributeValue::enabled() const
{
    return status == kEnable;
}

DishAttribute DishAttribute::fromJson(const QJsonObject &json)
{
    using namespace JsonRead;
    using namespace Qt::Literals::StringLiterals;
    DishAttribute attribute;
    attribute.id = toInt(json.value("id"_L1));
    attribute.name = toText(json.value("name"_L1));
    attribute.status = toText(json.value("status"_L1), kEnable);
    attribute.dishAttributeValues =
        toList<DishAttributeValue>(json.value("dish_attribute_values"_L1), QStringLiteral("dish_attribute_values"));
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
    using namespace Qt::Literals::StringLiterals;
    Dish dish;
    dish.id = toInt(json.value("id"_L1));
    dish.name = toText(json.value("name"_L1));
    dish.salesPrice = toMoney(json.value("sales_price"_L1));
    dish.originPrice = toMoney(json.value("origin_price"_L1));
    dish.dishCategoryId = toOptionalInt(json.value("dish_category_id"_L1));
    dish.categoryName = toText(json.value("category_name"_L1));
    dish.avatar = toText(json.value("avatar"_L1));
    dish.stock = toInt(json.value("stock"_L1));
    dish.isRecommend = toFlag(json.value("is_recommend"_L1));
    dish.status = toText(json.value("status"_L1), kEnable);
    dish.soldOut = toFlag(json.value("sold_out"_L1));
    dish.dishAttributes = toList<DishAttribute>(json.value("dish_attributes"_L1), QStringLiteral("dish_attributes"));
    dish.dishType = toText(json.value("dish_type"_L1), QStringLiteral("single"));
    dish.comboGroups = toList<DishComboGroup>(json.value("combo_groups"_L1), QStringLiteral("combo_groups"));
    dish.comboOriginalPrice = toMoney(json.value("combo_original_price"_L1));
    dish.comboSellable = toFlagDefaultTrue(json.value("combo_sellable"_L1));
    dish.comboUnsellableReason = toOptionalText(json.value("combo_unsellable_reason"_L1));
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
    using namespace Qt::Literals::StringLiterals;
    DishCategory category;
    category.id = toInt(json.value("id"_L1));
    category.name = toText(json.value("name"_L1));
    return category;
}
