/*
 * Checks how dishes are read from JSON and what a dish then works out for itself: whether it can
 * be ordered, which option groups need a choice, its price for chosen values and whether a combo
 * has surcharges. Nearly all tests turn JSON text into an object with jsonObject and pass it to a
 * fromJson, then compare fields or call the methods under test; the price test builds its values
 * by hand. Slots ending in _data fill a table, and Qt Test runs the slot of the same name once per
 * row. The slots share no state, so each can run alone.
 */
#include "data/models/dish.h"
#include "data/models/model_read_error.h"

#include "json_fixture.h"

#include <QTest>

namespace {

// Sets only the price and the status; other fields keep what a fresh DishAttributeValue holds.
// priceOf passes the price alone, so its values are all enabled.
DishAttributeValue value(double price, const QString &status = QStringLiteral("enable"))
{
    DishAttributeValue v;
    v.price = price;
    v.status = status;
    return v;
}

} // namespace

class DishModelsTest : public QObject
{
    Q_OBJECT
private slots:
    // One dish that mixes the JSON types a field may arrive in: numbers as text, whole numbers for
    // prices, and list entries that are no objects.
    void dishReading()
    {
        // Entries that are no objects are dropped without failing the dish: the 5 between the two
        // values, the "x" after the option group and the null after the combo item. That is why
        // the sizes checked below are 2, 1 and 1.
        const Dish dish = Dish::fromJson(jsonObject(R"({
            "id": "12", "name": "宫保鸡丁", "sales_price": "18.50", "origin_price": 22,
            "dish_category_id": 3, "category_name": "热菜", "avatar": "img/1.png", "stock": 9.8,
            "is_recommend": true, "status": "disable", "sold_out": "true",
            "dish_attributes": [{"id": 1, "name": "份量", "dish_attribute_values": [
                {"id": 11, "name": "大份", "price": "20"}, 5, {"id": 12, "name": "小份", "price": 16, "status": "disable"}]},
                "x"],
            "dish_type": "combo", "combo_groups": [{"id": 7, "name": "主食", "min_select": 1, "max_select": "1",
                "combo_items": [{"dish_id": 31, "name": "米饭", "quantity": 2, "extra_price": "1.5", "is_default": true,
                                 "available": 0}, null]}],
            "combo_original_price": 35, "combo_sellable": false, "combo_unsellable_reason": "米饭已售罄",
            "unknown": 1})"));
        // Sent as the text "12"; ids are read from text as well as from numbers.
        QCOMPARE(dish.id, 12);
        QCOMPARE(dish.name, QStringLiteral("宫保鸡丁"));
        QCOMPARE(dish.salesPrice, 18.5);
        QCOMPARE(dish.originPrice, 22.0);
        // The field is optional, so a dish without a category differs from one with category 0.
        // The expected value is wrapped to give QCOMPARE the same type on both sides.
        QCOMPARE(dish.dishCategoryId, std::optional<qint64>(3));
        QCOMPARE(dish.categoryName, QStringLiteral("热菜"));
        QCOMPARE(dish.avatar, QStringLiteral("img/1.png"));
        // The fraction is cut off, not rounded: 9.8 gives 9, where rounding would give 10.
        QCOMPARE(dish.stock, 9);
        QVERIFY(dish.isRecommend);
        QCOMPARE(dish.status, QStringLiteral("disable"));
        // The text "true" does not count as true here, although numbers are accepted as text;
        // is_recommend above was sent as a JSON boolean.
        QVERIFY(!dish.soldOut);
        QCOMPARE(dish.dishAttributes.size(), 1);
        // Refers into the dish's own list, so it is valid only while dish lives.
        const DishAttribute &size = dish.dishAttributes.first();
        // The group was sent without a status, and a missing status reads as enabled.
        QCOMPARE(size.status, QStringLiteral("enable"));
        QCOMPARE(size.dishAttributeValues.size(), 2);
        QCOMPARE(size.dishAttributeValues[0].price, 20.0);
        QCOMPARE(size.dishAttributeValues[0].status, QStringLiteral("enable"));
        QCOMPARE(size.dishAttributeValues[1].status, QStringLiteral("disable"));
        QVERIFY(dish.isCombo());
        QCOMPARE(dish.comboGroups.size(), 1);
        const DishComboGroup &group = dish.comboGroups.first();
        QCOMPARE(group.maxSelect, 1);
        QCOMPARE(group.comboItems.size(), 1);
        QCOMPARE(group.comboItems[0].extraPrice, 1.5);
        QCOMPARE(group.comboItems[0].quantity, 2);
        QVERIFY(group.comboItems[0].isDefault);
        QVERIFY(group.comboItems[0].available); // only JSON false makes it unavailable
        QCOMPARE(dish.comboOriginalPrice, 35.0);
        QVERIFY(!dish.comboSellable);
        QCOMPARE(dish.comboUnsellableReason, std::optional<QString>(QStringLiteral("米饭已售罄")));
    }

    // Null and missing keys give the same defaults: the JSON sends null for some fields and leaves
    // out the rest, such as id, dish_type and combo_groups.
    void dishDefaults()
    {
        const Dish dish = Dish::fromJson(jsonObject(R"({"dish_category_id": null, "combo_unsellable_reason": null,
                                                        "status": null, "dish_attributes": null})"));
        QCOMPARE(dish.id, 0);
        QCOMPARE(dish.status, QStringLiteral("enable"));
        QCOMPARE(dish.dishType, QStringLiteral("single"));
        QVERIFY(!dish.dishCategoryId.has_value());
        QVERIFY(!dish.comboUnsellableReason.has_value());
        // Sellable unless told otherwise, so a combo sent without this key can still be ordered
        // (see orderable_data).
        QVERIFY(dish.comboSellable);
        QVERIFY(dish.dishAttributes.isEmpty());
        QVERIFY(dish.comboGroups.isEmpty());
        QVERIFY(!dish.isCombo());
        QVERIFY(dish.orderable());

        // A text field takes a number as its text: 5 becomes "5", just as the id takes the text
        // "4" as a number.
        const DishCategory category = DishCategory::fromJson(jsonObject(R"({"id": "4", "name": 5})"));
        QCOMPARE(category.id, 4);
        QCOMPARE(category.name, QStringLiteral("5"));
    }

    // A dish and its parts are read in one pass over their keys: a key that only looks like a field's
    // (as long, a prefix, other case, non-ASCII of the same length) or stands between fields is no field.
    void fieldsAmongOtherKeys_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<qint64>("id");
        QTest::addColumn<QString>("status");
        QTest::addColumn<qint64>("groupId");
        QTest::addColumn<qint64>("itemDishId");
        // "状态" takes 6 bytes in UTF-8, as many as "status". Lookalikes stand both before and after
        // the real keys, so a wrong match shows whether the first or the last one wins: the group
        // id would be 1, 2 or 3 instead of 7. For sold_out and dish_type only lookalikes are sent,
        // so those two must keep their defaults.
        QTest::newRow("lookalike keys") << QByteArray(R"({"ie": 5, "状态": "停售", "id": 12, "ids": 13, "Status": "x",
            "statux": "x", "status_": "x", "status": "disable", "sold_ou": true, "Sold_out": true,
            "dish_type_": "combo", "Dish_type": "combo", "combo_group": [{"id": 1}], "combo_groups": [{"Id": 2,
            "id": 7, "combo_items": [{"dish_ids": 4, "dish_id": 31, "dish_iD": 5}]}], "combo_groupz": [{"id": 3}]})")
                                        << qint64(12) << QStringLiteral("disable") << qint64(7) << qint64(31);
        // The last key is an object with an id of its own: its 3 must not replace the dish's 12.
        QTest::newRow("fields in reverse order, others between")
            << QByteArray(R"({"zz": 1, "combo_groups": [{"combo_items": [{"x": 0, "dish_id": 31}], "a": 1, "id": 7}],
                "status": "disable", "m": [1], "id": 12, "a": {"id": 3}})")
            << qint64(12) << QStringLiteral("disable") << qint64(7) << qint64(31);
        // Holds at each level: the dish id goes from 1 to 12, the group id from 2 to 7 and the
        // item's dish id from 3 to 31. In the dish, other keys stand between the two.
        QTest::newRow("a repeated key reads its last value") << QByteArray(R"({"id": 1, "status": "enable",
            "combo_groups": [{"id": 2, "id": 7, "combo_items": [{"dish_id": 3, "dish_id": 31}]}], "id": 12,
            "status": "disable"})") << qint64(12) << QStringLiteral("disable")
                                                             << qint64(7) << qint64(31);
    }
    // soldOut, dishType and the list sizes are the same for all rows, so they are written out here
    // rather than given a column. A new row has to keep to them.
    void fieldsAmongOtherKeys()
    {
        QFETCH(QByteArray, json);
        const Dish dish = Dish::fromJson(jsonObject(json));
        // QTEST compares with the named column of the current row, so these columns need no
        // QFETCH.
        QTEST(dish.id, "id");
        QTEST(dish.status, "status");
        QVERIFY(!dish.soldOut);
        QCOMPARE(dish.dishType, QStringLiteral("single"));
        // The size comes first because a failed QCOMPARE leaves the test, so the index below is
        // not reached on an empty list.
        QCOMPARE(dish.comboGroups.size(), 1);
        QTEST(dish.comboGroups[0].id, "groupId");
        QCOMPARE(dish.comboGroups[0].comboItems.size(), 1);
        QTEST(dish.comboGroups[0].comboItems[0].dishId, "itemDishId");
    }

    // An option group and its values find their fields in one pass over their keys as the dish does.
    void attributeFieldsAmongOtherKeys_data()
    {
        // There is no column for expected values: each row describes the same group, id 1 with the
        // one value 11 at price 20, both disabled, and differs only in how its keys are laid out.
        QTest::addColumn<QByteArray>("json");
        // "status " with a trailing blank comes after the real key and says "enable"; matching it
        // would turn the group on. In the value, "prices" and "price_" would likewise replace 20
        // with 1 or 2.
        QTest::newRow("lookalike keys") << QByteArray(R"({"Id": 2, "ids": 3, "id": 1, "name_": "x", "name": "份量",
            "status": "disable", "status ": "enable", "dish_attribute_value": [{"id": 8}], "dish_attribute_values": [
                {"i": 5, "id": 11, "nam": "x", "name": "大份", "名字": "x", "price": "20", "prices": 1, "price_": 2,
                 "status": "disable", "statuses": "enable"}]})");
        QTest::newRow("fields in reverse order, others between")
            << QByteArray(R"({"zz": 0, "status": "disable", "m": 1, "name": "份量", "dish_attribute_values": [
                {"zz": 0, "status": "disable", "q": 1, "price": 20, "p": 2, "name": "大份", "a": 3, "id": 11}],
                "id": 1, "a": [2]})");
        // The price also changes its type between the two: the number 3 first, then the text
        // "20.00", which is read as 20.
        QTest::newRow("a repeated key reads its last value") << QByteArray(R"({"id": 7, "status": "enable",
            "dish_attribute_values": [{"id": 4, "price": 3, "status": "enable", "name": "小份", "id": 11,
            "price": "20.00", "status": "disable", "name": "大份"}], "name": "x", "id": 1, "status": "disable",
            "name": "份量"})");
    }
    void attributeFieldsAmongOtherKeys()
    {
        QFETCH(QByteArray, json);
        const DishAttribute attribute = DishAttribute::fromJson(jsonObject(json));
        QCOMPARE(attribute.id, 1);
        QCOMPARE(attribute.name, QStringLiteral("份量"));
        QCOMPARE(attribute.status, QStringLiteral("disable"));
        QCOMPARE(attribute.dishAttributeValues.size(), 1);
        const DishAttributeValue &value = attribute.dishAttributeValues.first();
        QCOMPARE(value.id, 11);
        QCOMPARE(value.name, QStringLiteral("大份"));
        QCOMPARE(value.price, 20.0);
        QCOMPARE(value.status, QStringLiteral("disable"));
    }

    // The statuses and the dish type most dishes send share one text each; any other value, however
    // close, is read as any text field reads it.
    void statusAndTypeTexts_data()
    {
        QTest::addColumn<QByteArray>("sent"); // the field's JSON value; empty for a missing field
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("dishType");
        // One sent value goes into both fields, so "enable" also arrives as a dish type and
        // "combo" as a status. Neither is checked against a list of known values; the text is kept
        // as it is.
        QTest::newRow("enable") << QByteArray(R"("enable")") << QStringLiteral("enable") << QStringLiteral("enable");
        QTest::newRow("single") << QByteArray(R"("single")") << QStringLiteral("single") << QStringLiteral("single");
        QTest::newRow("combo") << QByteArray(R"("combo")") << QStringLiteral("combo") << QStringLiteral("combo");
        QTest::newRow("other case") << QByteArray(R"("Enable")") << QStringLiteral("Enable")
                                    << QStringLiteral("Enable");
        QTest::newRow("a blank after") << QByteArray(R"("combo ")") << QStringLiteral("combo ")
                                       << QStringLiteral("combo ");
        QTest::newRow("longer") << QByteArray(R"("enabled")") << QStringLiteral("enabled") << QStringLiteral("enabled");
        QTest::newRow("shorter") << QByteArray(R"("singl")") << QStringLiteral("singl") << QStringLiteral("singl");
        QTest::newRow("non-ASCII") << QByteArray(R"("启用")") << QStringLiteral("启用") << QStringLiteral("启用");
        QTest::newRow("empty text") << QByteArray(R"("")") << QString() << QString();
        QTest::newRow("number") << QByteArray("1") << QStringLiteral("1") << QStringLiteral("1");
        QTest::newRow("boolean") << QByteArray("true") << QStringLiteral("true") << QStringLiteral("true");
        // An array in a text field is kept as its JSON text, brackets and quotes included.
        QTest::newRow("array") << QByteArray(R"(["enable"])") << QStringLiteral(R"(["enable"])")
                               << QStringLiteral(R"(["enable"])");
        // Only null and a missing key fall back to a default, and only here do the two columns
        // differ, since each field has its own: "enable" for the status, "single" for the type.
        QTest::newRow("null") << QByteArray("null") << QStringLiteral("enable") << QStringLiteral("single");
        QTest::newRow("missing") << QByteArray() << QStringLiteral("enable") << QStringLiteral("single");
    }
    void statusAndTypeTexts()
    {
        QFETCH(QByteArray, sent);
        // Each piece brings its own trailing comma, so leaving it out for the "missing" row still
        // gives valid JSON; another key follows in every place it is put.
        const QByteArray status = sent.isEmpty() ? QByteArray() : R"("status": )" + sent + ", ";
        const QByteArray type = sent.isEmpty() ? QByteArray() : R"("dish_type": )" + sent + ", ";
        // The status is put into the dish, its option group and the group's value, so all three
        // are checked at once. For the row "number" this builds {"status": 1, "dish_type": 1,
        // "dish_attributes": [{"status": 1, "dish_attribute_values": [{"status": 1, "id": 1}]}]}.
        const Dish dish = Dish::fromJson(jsonObject("{" + status + type + R"("dish_attributes": [{)" + status
                                                    + R"("dish_attribute_values": [{)" + status + R"("id": 1}]}]})"));
        QTEST(dish.status, "status");
        QTEST(dish.dishType, "dishType");
        QCOMPARE(dish.dishAttributes.size(), 1);
        QTEST(dish.dishAttributes[0].status, "status");
        QCOMPARE(dish.dishAttributes[0].dishAttributeValues.size(), 1);
        QTEST(dish.dishAttributes[0].dishAttributeValues[0].status, "status");
    }

    // A list field that holds an object, text or number fails the whole dish, also when it lies
    // inside a group. This is stricter than for the entries of a list, which are dropped when they
    // are no objects, and for a null dish_attributes, which reads as an empty list.
    void malformedListsFail_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("dish_attributes object") << QByteArray(R"({"dish_attributes": {"id": 1}})");
        QTest::newRow("attribute values text")
            << QByteArray(R"({"dish_attributes": [{"id": 1, "dish_attribute_values": "大份"}]})");
        QTest::newRow("combo_groups object") << QByteArray(R"({"combo_groups": {"id": 1}})");
        QTest::newRow("combo_items number") << QByteArray(R"({"combo_groups": [{"id": 1, "combo_items": 3}]})");
    }
    void malformedListsFail()
    {
        QFETCH(QByteArray, json);
        // Passes only when a ModelReadError is thrown; returning a dish or throwing an unrelated
        // type fails the row.
        QVERIFY_THROWS_EXCEPTION(ModelReadError, Dish::fromJson(jsonObject(json)));
    }

    // combo_sellable matters only for combos, so a dish of another type stays orderable even with
    // false. The one row that cannot be ordered is a combo with an explicit false.
    void orderable_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("combo");
        QTest::addColumn<bool>("orderable");
        QTest::newRow("no dish type") << QByteArray(R"({"combo_sellable": false})") << false << true;
        QTest::newRow("single") << QByteArray(R"({"dish_type": "single", "combo_sellable": false})") << false << true;
        // The type is matched with its case: "Combo" is no combo, so its combo_sellable of false
        // is ignored.
        QTest::newRow("unknown type") << QByteArray(R"({"dish_type": "Combo", "combo_sellable": false})") << false
                                      << true;
        QTest::newRow("combo sellable") << QByteArray(R"({"dish_type": "combo", "combo_sellable": true})") << true
                                        << true;
        QTest::newRow("combo without the key") << QByteArray(R"({"dish_type": "combo"})") << true << true;
        QTest::newRow("combo not sellable")
            << QByteArray(R"({"dish_type": "combo", "combo_sellable": false})") << true << false;
        QTest::newRow("combo sellable null")
            << QByteArray(R"({"dish_type": "combo", "combo_sellable": null})") << true << true;
    }
    void orderable()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, combo);
        QFETCH(bool, orderable);
        const Dish dish = Dish::fromJson(jsonObject(json));
        QCOMPARE(dish.isCombo(), combo);
        QCOMPARE(dish.orderable(), orderable);
    }

    // A group needs a choice when it is enabled itself and has at least one enabled value; a
    // missing status counts as enabled for both.
    void specGroups_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QList<qint64>>("groupIds");
        QTest::newRow("no groups") << QByteArray(R"({})") << QList<qint64>();
        QTest::newRow("enabled group with an enabled value")
            << QByteArray(R"({"dish_attributes": [{"id": 1, "dish_attribute_values": [{"id": 9}]}]})")
            << QList<qint64>{1};
        QTest::newRow("disabled group") << QByteArray(
            R"({"dish_attributes": [{"id": 1, "status": "disable", "dish_attribute_values": [{"id": 9}]}]})")
                                        << QList<qint64>();
        QTest::newRow("group without enabled values") << QByteArray(
            R"({"dish_attributes": [{"id": 1, "dish_attribute_values": [{"id": 9, "status": "disable"}]}]})")
                                                      << QList<qint64>();
        QTest::newRow("group without values") << QByteArray(R"({"dish_attributes": [{"id": 1}]})") << QList<qint64>();
        // Group 3 stays because one of its two values is enabled. Group 1 goes, as "off" is not
        // "enable", though its value is enabled. The result keeps the order of the JSON, 3 before
        // 2, and is not sorted by id.
        QTest::newRow("only needed groups, in order") << QByteArray(R"({"dish_attributes": [
                   {"id": 3, "dish_attribute_values": [{"id": 1, "status": "disable"}, {"id": 2}]},
                   {"id": 1, "status": "off", "dish_attribute_values": [{"id": 3}]},
                   {"id": 2, "dish_attribute_values": [{"id": 4}]}]})")
                                                      << QList<qint64>{3, 2};
    }
    void specGroups()
    {
        QFETCH(QByteArray, json);
        QFETCH(QList<qint64>, groupIds);
        const Dish dish = Dish::fromJson(jsonObject(json));
        QList<qint64> ids;
        for (const DishAttribute &group : dish.specGroups())
            ids.append(group.id);
        QCOMPARE(ids, groupIds);
        // needsSpec must agree with specGroups: true exactly when at least one group is returned.
        QCOMPARE(dish.needsSpec(), !groupIds.isEmpty());
    }

    // Only the exact text "enable" makes a value selectable: id 1 gets it by default and id 4
    // sends it, while "Enable" on id 3 does not count.
    void selectableValues()
    {
        const DishAttribute attribute = DishAttribute::fromJson(jsonObject(R"({"dish_attribute_values": [
            {"id": 1}, {"id": 2, "status": "disable"}, {"id": 3, "status": "Enable"}, {"id": 4, "status": "enable"}]})"));
        QList<qint64> ids;
        for (const DishAttributeValue &v : attribute.selectableValues())
            ids.append(v.id);
        // The outer parentheses keep the macro from splitting the braced list at its comma.
        QCOMPARE(ids, (QList<qint64>{1, 4}));
        QVERIFY(attribute.dishAttributeValues[0].enabled());
        // Index 2 is id 3: the full list still holds the values that selectableValues leaves out.
        QVERIFY(!attribute.dishAttributeValues[2].enabled());
    }

    // The prices of the chosen values are added up and take the place of the selling price, they
    // are not added to it: 18 + 2 gives 20, not 35. When the sum is 0, the selling price of 15 set
    // in priceOf is used.
    void priceOf_data()
    {
        QTest::addColumn<QList<double>>("prices");
        QTest::addColumn<double>("expected");
        QTest::newRow("values replace the selling price") << QList<double>{18, 2} << 20.0;
        QTest::newRow("no values") << QList<double>() << 15.0;
        QTest::newRow("values without prices") << QList<double>{0, 0} << 15.0;
        // The sum decides, not the single prices: 5 and -5 are both set, yet they add up to 0 and
        // so give 15.
        QTest::newRow("prices cancelling out") << QList<double>{5, -5} << 15.0;
        QTest::newRow("one value") << QList<double>{12.5} << 12.5;
        QTest::newRow("sum rounded to fen") << QList<double>{0.1, 0.2} << 0.3;
    }
    void priceOf()
    {
        QFETCH(QList<double>, prices);
        QFETCH(double, expected);
        // The dish has no option groups: priceOf works from the values it is given and does not
        // need them to belong to the dish.
        Dish dish;
        dish.salesPrice = 15;
        QList<DishAttributeValue> values;
        for (double price : prices)
            values.append(value(price));
        QCOMPARE(dish.priceOf(values), expected);
    }

    // Only a surcharge above 0 counts, in whichever group it stands; a missing extra_price reads
    // as 0, and a group without items adds nothing.
    void comboHasExtraPrice_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("expected");
        QTest::newRow("no groups") << QByteArray(R"({"dish_type": "combo"})") << false;
        QTest::newRow("all surcharges 0")
            << QByteArray(R"({"combo_groups": [{"combo_items": [{"extra_price": 0}, {}]}, {"combo_items": []}]})")
            << false;
        QTest::newRow("negative surcharge")
            << QByteArray(R"({"combo_groups": [{"combo_items": [{"extra_price": -1}]}]})") << false;
        // No dish_type is sent, so the dish is no combo by isCombo, and the answer is still true:
        // only the groups are looked at. The surcharge is sent as text and read as 0.5.
        QTest::newRow("surcharge in a later group")
            << QByteArray(R"({"combo_groups": [{"combo_items": [{"extra_price": 0}]},
                                               {"combo_items": [{"extra_price": "0.5"}]}]})")
            << true;
    }
    void comboHasExtraPrice()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, expected);
        QCOMPARE(Dish::fromJson(jsonObject(json)).comboHasExtraPrice(), expected);
    }

    void copyWithKeepsEverythingButSoldOut()
    {
        // Prices, the type and both nested lists are filled with values other than the defaults,
        // so a copy that drops one of them differs from the dish.
        const Dish dish = Dish::fromJson(jsonObject(R"({"id": 5, "sales_price": 18, "origin_price": 20,
            "combo_original_price": 30, "dish_type": "combo",
            "dish_attributes": [{"id": 1, "dish_attribute_values": [{"id": 2, "price": 3}]}],
            "combo_groups": [{"id": 7, "combo_items": [{"dish_id": 8, "extra_price": 2}]}]})"));
        const Dish soldOut = dish.copyWith(true);
        QVERIFY(soldOut.soldOut);
        // A plain copy with one field changed stands for the expected result. The comparison goes
        // through the == of Dish, so a new field is covered here only once that operator compares
        // it.
        Dish expected = dish;
        expected.soldOut = true;
        QCOMPARE(soldOut, expected);
        // The dish was read without sold_out and so starts as not sold out; setting the flag back
        // must give an equal dish.
        QCOMPARE(soldOut.copyWith(false), dish);
    }
};

// Makes a main with a QCoreApplication, so the tests run without a display. The moc include below
// is needed because the Q_OBJECT class is declared in a .cpp file, and it must come after the
// class.
QTEST_GUILESS_MAIN(DishModelsTest)
#include "tst_dish_models.moc"
