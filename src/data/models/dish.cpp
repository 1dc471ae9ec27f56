/*
 * Reads the menu from JSON and works out which choices a dish needs, whether it can be ordered and
 * what it costs. Dish::fromJson builds the option groups through toList, and each group builds its
 * values the same way. needsSpec() rests on specGroups(), which asks each group's needsChoice(),
 * which looks for an enabled value, so disabling a value or group shows at every level above.
 * Nothing is cached: each call works from the current fields.
 */
#include "data/models/dish.h"

#include "data/models/json_read.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// The texts nearly every record holds, shared rather than made for every record; "enable" is also the
// default of a missing status.
const JsonRead::SharedText kEnable("enable"_L1);
const JsonRead::SharedText kSingle("single"_L1);
const JsonRead::SharedText kCombo("combo"_L1);

} // namespace

DishAttributeValue DishAttributeValue::fromJson(const QJsonObject &json)
{
    using namespace JsonRead;
    enum {
        Id,
        Name,
        Price,
        Status
    };
    // The enumerators index this array, so both lists must keep the same order; a key inserted in
    // only one would hand later fields their neighbour's value.
    static constexpr QLatin1StringView keys[] = {"id"_L1, "name"_L1, "price"_L1, "status"_L1};
    // Static, so the names are built once, on the first call, and reused for every later record;
    // C++ makes that initialization thread-safe.
    static const FieldNames names(keys);
    const FieldValues field(json, names);
    DishAttributeValue value;
    value.id = toInt(field[Id]);
    value.name = toText(field[Name]);
    value.price = toMoney(field[Price]);
    value.status = field.text(Status, kEnable.text, {&kEnable});
    return value;
}

bool DishAttributeValue::enabled() const
{
    return status == kEnable.text;
}

DishAttribute DishAttribute::fromJson(const QJsonObject &json)
{
    using namespace JsonRead;
    enum {
        Id,
        Name,
        Status,
        Values
    };
    static constexpr QLatin1StringView keys[] = {"id"_L1, "name"_L1, "status"_L1, "dish_attribute_values"_L1};
    static const FieldNames names(keys);
    const FieldValues field(json, names);
    DishAttribute attribute;
    attribute.id = toInt(field[Id]);
    attribute.name = toText(field[Name]);
    attribute.status = field.text(Status, kEnable.text, {&kEnable});
    attribute.dishAttributeValues = toList<DishAttributeValue>(field[Values], QStringLiteral("dish_attribute_values"));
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
    // An enabled group whose values are all disabled asks for nothing, since nobody could answer
    // it. The status test comes first, so a disabled group skips building the list.
    return status == kEnable.text && !selectableValues().isEmpty();
}

Dish Dish::fromJson(const QJsonObject &json)
{
    using namespace JsonRead;
    // Read in this order, so that of two malformed fields the first named here is the one reported.
    enum {
        Id,
        Name,
        SalesPrice,
        OriginPrice,
        CategoryId,
        CategoryName,
        Avatar,
        Stock,
        IsRecommend,
        Status,
        SoldOut,
        Attributes,
        DishType,
        ComboGroups,
        ComboOriginalPrice,
        ComboSellable,
        ComboUnsellableReason,
    };
    // Positions follow the enum above: SalesPrice is 2, so "sales_price" stands third. A new field
    // needs its entry at the same place in both lists, besides its own read below.
    static constexpr QLatin1StringView keys[] = {"id"_L1,
                                                 "name"_L1,
                                                 "sales_price"_L1,
                                                 "origin_price"_L1,
                                                 "dish_category_id"_L1,
                                                 "category_name"_L1,
                                                 "avatar"_L1,
                                                 "stock"_L1,
                                                 "is_recommend"_L1,
                                                 "status"_L1,
                                                 "sold_out"_L1,
                                                 "dish_attributes"_L1,
                                                 "dish_type"_L1,
                                                 "combo_groups"_L1,
                                                 "combo_original_price"_L1,
                                                 "combo_sellable"_L1,
                                                 "combo_unsellable_reason"_L1};
    static const FieldNames names(keys);
    const FieldValues field(json, names);
    Dish dish;
    dish.id = toInt(field[Id]);
    dish.name = toText(field[Name]);
    dish.salesPrice = toMoney(field[SalesPrice]);
    dish.originPrice = toMoney(field[OriginPrice]);
    // None keeps an uncategorised dish apart from one whose category id is 0.
    dish.dishCategoryId = toOptionalInt(field[CategoryId]);
    dish.categoryName = toText(field[CategoryName]);
    dish.avatar = toText(field[Avatar]);
    dish.stock = toInt(field[Stock]);
    dish.isRecommend = toFlag(field[IsRecommend]);
    dish.status = field.text(Status, kEnable.text, {&kEnable});
    dish.soldOut = toFlag(field[SoldOut]);
    dish.dishAttributes = toList<DishAttribute>(field[Attributes], QStringLiteral("dish_attributes"));
    dish.dishType = field.text(DishType, kSingle.text, {&kSingle, &kCombo});
    dish.comboGroups = toList<DishComboGroup>(field[ComboGroups], QStringLiteral("combo_groups"));
    dish.comboOriginalPrice = toMoney(field[ComboOriginalPrice]);
    // Read with a default of true, matching the member's initial value, because orderable()
    // refuses a set meal when this is false.
    dish.comboSellable = toFlagDefaultTrue(field[ComboSellable]);
    dish.comboUnsellableReason = toOptionalText(field[ComboUnsellableReason]);
    return dish;
}

Dish Dish::copyWith(bool soldOut) const
{
    // Qt's strings and lists are implicitly shared, so this copy is cheap however many groups the
    // dish has, and the original keeps its flag.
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
    // soldOut, stock and status play no part in this answer; they are separate fields to check.
    return isCombo() ? comboSellable : true;
}

QList<DishAttribute> Dish::specGroups() const
{
    QList<DishAttribute> groups;
    for (const DishAttribute &attribute : dishAttributes) {
        // The whole group is copied, disabled values included; selectableValues() gives the ones
        // to offer.
        if (attribute.needsChoice())
            groups.append(attribute);
    }
    return groups;
}

bool Dish::needsSpec() const
{
    return !specGroups().isEmpty();
}

// Value prices stand in for the selling price and are not surcharges: with salesPrice 20, values
// priced 28 and 0 give 28, not 48. An empty list, or values all priced 0, gives salesPrice as it
// is, without rounding. Set-meal surcharges are not included.
double Dish::priceOf(const QList<DishAttributeValue> &values) const
{
    double sum = 0.0;
    for (const DishAttributeValue &value : values)
        sum += value.price;
    // The test uses the raw sum, so 5 and -5 also fall back to salesPrice. Rounding comes after it
    // and clears the residue that adding doubles leaves, as in 0.1 + 0.2.
    return sum != 0.0 ? JsonRead::roundMoney(sum) : salesPrice;
}

bool Dish::comboHasExtraPrice() const
{
    for (const DishComboGroup &group : comboGroups) {
        for (const DishComboItem &item : group.comboItems) {
            // Availability is not looked at, so a surcharge on an item that cannot be picked now
            // still counts; a negative one does not.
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
    category.id = toInt(json.value("id"_L1));
    category.name = toText(json.value("name"_L1));
    return category;
}
