/*
 * Checks how a set meal's groups are read from JSON and how DishComboDraft tracks what a guest
 * picks from them. Most tests build a Dish from JSON text, let the draft choose its defaults, tap
 * items by dish id, and then compare picks, hint and prices. The draft is looked at in two ways:
 * selections() gives the ids in the order they were picked, and pickedItemsOf() gives the items
 * that the group really contains, in menu order. Many expected values depend on that difference.
 */
#include "data/models/dish_combo_draft.h"
#include "data/models/model_read_error.h"

#include "json_fixture.h"

#include <QJsonArray>
#include <QTest>

namespace {

// A set meal from the groups' JSON array text.
Dish setMeal(const QByteArray &groups, double salesPrice = 28, double originalPrice = 0)
{
    // The array text is parsed under a short key and then moved to "combo_groups"; take() removes
    // the short key, so the dish is read from the final key alone.
    QJsonObject json = jsonObject("{\"groups\": " + groups + "}");
    json.insert(QStringLiteral("combo_groups"), json.take(QStringLiteral("groups")));
    json.insert(QStringLiteral("dish_type"), QStringLiteral("combo"));
    // The prices are inserted as JSON numbers. An original price of 0, the default here, stands
    // for a meal without one.
    json.insert(QStringLiteral("sales_price"), salesPrice);
    json.insert(QStringLiteral("combo_original_price"), originalPrice);
    return Dish::fromJson(json);
}

DishComboDraft freshDraft(const Dish &dish)
{
    DishComboDraft draft(dish);
    // A newly built draft has no picks at all; the defaults come only with this call.
    draft.resetToDefaults();
    return draft;
}

// Ids in the group's item order, whatever order they were tapped in. Picks whose item is not in
// the group are left out.
QList<qint64> picksOf(const DishComboDraft &draft, int groupIndex)
{
    QList<qint64> ids;
    for (const DishComboItem &item : draft.pickedItemsOf(draft.dish().comboGroups[groupIndex]))
        ids.append(item.dishId);
    return ids;
}

// Toggles the item with `dishId` in the group at `groupIndex`.
void tap(DishComboDraft &draft, int groupIndex, qint64 dishId)
{
    // Group and item are both taken from the draft's own dish, as the toggle rules read the
    // group's limit and the item's availability.
    const DishComboGroup &group = draft.dish().comboGroups[groupIndex];
    for (const DishComboItem &item : group.comboItems) {
        if (item.dishId == dishId) {
            draft.toggle(group, item);
            return;
        }
    }
    // Reached when a test names an id that is not in the group. QFAIL returns without a value, so
    // this helper has to be void, and the return leaves the helper, not the test that called it.
    QFAIL("no such item");
}

// Ids in pick order as they would be sent, including a pick that the group no longer contains. Use
// this one, not picksOf(), where the order of taps matters.
QList<qint64> selectionIds(const DishComboDraft &draft, int groupIndex)
{
    return draft.selections().at(groupIndex).dishIds;
}

} // namespace

// The tests with a _data function run once for each of its rows; the others walk through one
// longer course of taps.
class SetMealModelsTest : public QObject
{
    Q_OBJECT
private slots:
    void groupReading()
    {
        // Mixes well-formed values with loose ones: numbers as text, a fraction, a plain string
        // among the items, and booleans written as text.
        const DishComboGroup group = DishComboGroup::fromJson(jsonObject(R"({"id": "7", "name": "主食",
            "min_select": 1.9, "max_select": "2", "combo_items": [
                {"dish_id": 11, "name": "米饭", "quantity": "2", "extra_price": "1.50", "is_default": true},
                "米饭", {"dish_id": 12, "available": false}, {"dish_id": 13, "available": "false", "is_default": "true"}]})"));
        QCOMPARE(group.id, 7);
        // The fraction is cut off, not rounded: 1.9 becomes 1.
        QCOMPARE(group.minSelect, 1);
        QCOMPARE(group.maxSelect, 2);
        // Four elements were given; the bare string is no object and is dropped without spoiling
        // its neighbours.
        QCOMPARE(group.comboItems.size(), 3);
        QCOMPARE(group.comboItems[0].quantity, 2);
        QCOMPARE(group.comboItems[0].extraPrice, 1.5);
        QVERIFY(group.comboItems[0].isDefault);
        QVERIFY(!group.comboItems[1].available);
        // Only a real JSON false makes an item unavailable; the text "false" does not. In the same
        // way the text "true" below does not make a default.
        QVERIFY(group.comboItems[2].available);
        QVERIFY(!group.comboItems[2].isDefault);
        QList<qint64> available;
        for (const DishComboItem &item : group.availableItems())
            available.append(item.dishId);
        // Item 11 has no "available" field and still counts as available.
        QCOMPARE(available, (QList<qint64>{11, 13}));

        // A bad element is dropped, but a list that is an object instead of an array is an error
        // for the whole group.
        QVERIFY_THROWS_EXCEPTION(ModelReadError,
                                 DishComboGroup::fromJson(jsonObject(R"({"combo_items": {"dish_id": 1}})")));
    }

    // The minimum decides first: 0 or less means optional, and the limit is then mentioned only
    // above 1. For a required group, equal limits give one number and different ones a range.
    void tagLabel_data()
    {
        QTest::addColumn<qint64>("minSelect");
        QTest::addColumn<qint64>("maxSelect");
        QTest::addColumn<QString>("tag");
        QTest::newRow("(0, 1)") << qint64(0) << qint64(1) << QStringLiteral("可选");
        QTest::newRow("(0, 0)") << qint64(0) << qint64(0) << QStringLiteral("可选");
        QTest::newRow("(-1, 1)") << qint64(-1) << qint64(1) << QStringLiteral("可选");
        QTest::newRow("(0, 4)") << qint64(0) << qint64(4) << QStringLiteral("可选，最多 4 项");
        QTest::newRow("(2, 2)") << qint64(2) << qint64(2) << QStringLiteral("必选 2 项");
        QTest::newRow("(1, 3)") << qint64(1) << qint64(3) << QStringLiteral("必选 1-3 项");
        // Limits the wrong way round are shown as they came, neither swapped nor corrected.
        QTest::newRow("(2, 1)") << qint64(2) << qint64(1) << QStringLiteral("必选 2-1 项");
    }
    void tagLabel()
    {
        QFETCH(qint64, minSelect);
        QFETCH(qint64, maxSelect);
        QFETCH(QString, tag);
        DishComboGroup group;
        group.minSelect = minSelect;
        group.maxSelect = maxSelect;
        QCOMPARE(group.tagLabel(), tag);
    }

    void selectionParam()
    {
        // The second id is 2^53 + 1, which a double cannot hold: it would turn into
        // 9007199254740992. The ids therefore have to stay integers all the way into the JSON.
        const ComboSelection selection{7, {11, 9007199254740993LL}};
        QCOMPARE(selection.toParam(), jsonObject(R"({"group_id": 7, "dish_ids": [11, 9007199254740993]})"));
        // A group without picks still sends its id with an empty array; the field is not left out.
        QCOMPARE((ComboSelection{9, {}}).toParam(), jsonObject(R"({"group_id": 9, "dish_ids": []})"));
    }

    // The rules behind the rows: an optional group starts empty. A required one takes its
    // available defaults, or the first available items if there are none, and in both cases stops
    // at the maximum.
    void defaults_data()
    {
        QTest::addColumn<QByteArray>("group");
        QTest::addColumn<QList<qint64>>("picked");
        QTest::newRow("required group takes its default") << QByteArray(R"({"id": 1, "min_select": 1, "max_select": 1,
                              "combo_items": [{"dish_id": 1}, {"dish_id": 2, "is_default": true}]})")
                                                          << QList<qint64>{2};
        // The minimum is 1, yet three of the four items are picked, because filling goes on up to
        // the maximum of 3.
        QTest::newRow("up to max, not min, without defaults")
            << QByteArray(R"({"id": 1, "min_select": 1, "max_select": 3,
                              "combo_items": [{"dish_id": 1}, {"dish_id": 2}, {"dish_id": 3}, {"dish_id": 4}]})")
            << QList<qint64>{1, 2, 3};
        QTest::newRow("defaults capped at max") << QByteArray(R"({"id": 1, "min_select": 1, "max_select": 1,
                              "combo_items": [{"dish_id": 1, "is_default": true}, {"dish_id": 2, "is_default": true}]})")
                                                << QList<qint64>{1};
        // Item 1 is the only default but cannot be ordered, so the group is filled as if it had
        // none: 2 and 3, up to the maximum of 2.
        QTest::newRow("unavailable default counts as no default")
            << QByteArray(R"({"id": 1, "min_select": 1, "max_select": 2, "combo_items": [
                              {"dish_id": 1, "is_default": true, "available": false}, {"dish_id": 2}, {"dish_id": 3},
                              {"dish_id": 4}]})")
            << QList<qint64>{2, 3};
        // Item 2 is passed over without using up a place, so item 4 still gets in as the third
        // pick.
        QTest::newRow("unavailable items skipped")
            << QByteArray(R"({"id": 1, "min_select": 2, "max_select": 3, "combo_items": [
                              {"dish_id": 1}, {"dish_id": 2, "available": false}, {"dish_id": 3}, {"dish_id": 4}]})")
            << QList<qint64>{1, 3, 4};
        QTest::newRow("optional group with a default starts empty")
            << QByteArray(R"({"id": 1, "min_select": 0, "max_select": 2,
                              "combo_items": [{"dish_id": 1, "is_default": true}]})")
            << QList<qint64>();
        QTest::newRow("required group without available items")
            << QByteArray(R"({"id": 1, "min_select": 1, "max_select": 1,
                              "combo_items": [{"dish_id": 1, "available": false}]})")
            << QList<qint64>();
        // The maximum wins over the minimum: nothing is picked although one item is required and
        // available.
        QTest::newRow("required group with max 0")
            << QByteArray(R"({"id": 1, "min_select": 1, "max_select": 0, "combo_items": [{"dish_id": 1}]})")
            << QList<qint64>();
    }
    void defaults()
    {
        QFETCH(QByteArray, group);
        QFETCH(QList<qint64>, picked);
        const DishComboDraft draft = freshDraft(setMeal("[" + group + "]"));
        // Both views agree here because defaults are picked in item order; they part only after
        // taps.
        QCOMPARE(picksOf(draft, 0), picked);
        QCOMPARE(selectionIds(draft, 0), picked);
    }

    void singleChoiceGroup()
    {
        DishComboDraft draft = freshDraft(setMeal(R"([{"id": 5, "name": "主食", "min_select": 1, "max_select": 1,
            "combo_items": [{"dish_id": 1, "name": "A", "is_default": true}, {"dish_id": 2, "name": "B"}]}])"));
        QCOMPARE(picksOf(draft, 0), QList<qint64>{1});
        QVERIFY(draft.satisfied());
        QCOMPARE(draft.hint(), QString());

        // With a maximum of 1, a tap on another item replaces the pick, so the guest need not
        // unpick item 1 first.
        tap(draft, 0, 2);
        QCOMPARE(picksOf(draft, 0), QList<qint64>{2});
        QVERIFY(draft.isPicked(draft.dish().comboGroups[0], draft.dish().comboGroups[0].comboItems[1]));
        QVERIFY(!draft.isPicked(draft.dish().comboGroups[0], draft.dish().comboGroups[0].comboItems[0]));

        // A second tap unpicks even in a required group. The draft allows this short state and
        // reports it through satisfied() and the hint.
        tap(draft, 0, 2);
        QCOMPARE(picksOf(draft, 0), QList<qint64>());
        QVERIFY(!draft.satisfied());
        QCOMPARE(draft.unsatisfiedGroup()->id, 5);
        QCOMPARE(draft.hint(), QStringLiteral("请选择「主食」"));
    }

    void toggling_data()
    {
        QTest::addColumn<qint64>("maxSelect");
        QTest::addColumn<QList<qint64>>("taps");
        QTest::addColumn<QList<qint64>>("pickOrder");
        // The group is optional (min 0) and has items 1..4, item 5 unavailable.
        QTest::newRow("picks append in order") << qint64(3) << QList<qint64>{3, 1} << QList<qint64>{3, 1};
        QTest::newRow("tapping again unpicks, order kept")
            << qint64(3) << QList<qint64>{1, 2, 3, 2} << QList<qint64>{1, 3};
        // With 1, 2 and 3 picked the group is full, so tapping 4 drops 1, the earliest, and leaves
        // 2, 3, 4.
        QTest::newRow("full group drops the earliest")
            << qint64(3) << QList<qint64>{1, 2, 3, 4} << QList<qint64>{2, 3, 4};
        QTest::newRow("single choice is replaced") << qint64(1) << QList<qint64>{1, 3} << QList<qint64>{3};
        // Such a group counts as full while it is still empty, so there is no earliest pick to
        // drop and the tap must do nothing.
        QTest::newRow("max 0 never picks") << qint64(0) << QList<qint64>{1, 2} << QList<qint64>();
        QTest::newRow("negative max never picks") << qint64(-1) << QList<qint64>{1} << QList<qint64>();
        QTest::newRow("unavailable item ignored") << qint64(3) << QList<qint64>{5, 1} << QList<qint64>{1};
    }
    void toggling()
    {
        QFETCH(qint64, maxSelect);
        QFETCH(QList<qint64>, taps);
        QFETCH(QList<qint64>, pickOrder);
        // The minimum of 0 keeps the defaults out of the way: the draft starts empty, and the
        // result comes from the taps alone.
        const QByteArray group = R"([{"id": 8, "min_select": 0, "max_select": )" + QByteArray::number(maxSelect)
                                 + R"(, "combo_items": [{"dish_id": 1}, {"dish_id": 2}, {"dish_id": 3}, {"dish_id": 4},
                                   {"dish_id": 5, "available": false}]}])";
        DishComboDraft draft = freshDraft(setMeal(group));
        for (qint64 dishId : taps)
            tap(draft, 0, dishId);
        QCOMPARE(selectionIds(draft, 0), pickOrder);
    }

    void requiredGroupKeepsRecentPicks()
    {
        // min 2, max 3, no defaults: X Y Z picked at start; W replaces the earliest.
        DishComboDraft draft = freshDraft(setMeal(R"([{"id": 1, "min_select": 2, "max_select": 3, "combo_items": [
            {"dish_id": 10, "name": "X"}, {"dish_id": 20, "name": "Y"}, {"dish_id": 30, "name": "Z"},
            {"dish_id": 40, "name": "W"}]}])"));
        QCOMPARE(selectionIds(draft, 0), (QList<qint64>{10, 20, 30}));
        // The draft's own first picks count as the earliest ones, so 10 goes although the guest
        // never tapped it.
        tap(draft, 0, 40);
        QCOMPARE(selectionIds(draft, 0), (QList<qint64>{20, 30, 40}));
        // pickedItemsOf follows the group's item order, not the pick order.
        tap(draft, 0, 20);
        // Unpicking 20 left 30 and 40, so 10 fits within the maximum of 3 and is appended without
        // pushing anything out.
        tap(draft, 0, 10);
        QCOMPARE(selectionIds(draft, 0), (QList<qint64>{30, 40, 10}));
        QCOMPARE(picksOf(draft, 0), (QList<qint64>{10, 30, 40}));
    }

    void lockedRequiredGroup()
    {
        DishComboDraft draft = freshDraft(setMeal(R"([{"id": 1, "name": "饮品", "min_select": 1, "max_select": 1,
            "combo_items": [{"dish_id": 1, "available": false}, {"dish_id": 2, "available": false}]}])"));
        // Nothing can be picked at the start, and the taps below are ignored for unavailable
        // items, so this meal stays unsatisfied whatever the guest does.
        QVERIFY(!draft.satisfied());
        tap(draft, 0, 1);
        tap(draft, 0, 2);
        QCOMPARE(selectionIds(draft, 0), QList<qint64>());
        QCOMPARE(draft.hint(), QStringLiteral("请选择「饮品」"));
    }

    void firstShortRequiredGroupIsNamed()
    {
        DishComboDraft draft = freshDraft(setMeal(R"([
            {"id": 1, "name": "加料", "min_select": 0, "max_select": 2, "combo_items": [{"dish_id": 1}]},
            {"id": 2, "name": "主食", "min_select": 1, "max_select": 1, "combo_items": [{"dish_id": 2}]},
            {"id": 3, "name": "小菜", "min_select": 2, "max_select": 2, "combo_items": [{"dish_id": 3}, {"dish_id": 4}]}])"));
        // Both required groups were filled by the defaults, and the optional first group does not
        // count although it is empty.
        QVERIFY(draft.satisfied());
        // Group 3 now has one of the two items it needs; a group with some picks is still short
        // below its minimum.
        tap(draft, 2, 3);
        QCOMPARE(draft.hint(), QStringLiteral("请选择「小菜」"));
        tap(draft, 1, 2);
        // Groups 2 and 3 are both short now, and the hint names the one that comes first in the
        // meal, not the one that became short first.
        QCOMPARE(draft.hint(), QStringLiteral("请选择「主食」"));
        tap(draft, 1, 2);
        // Item 3 returns behind item 4, so the pick order differs from the start, but only the
        // number of picks matters here.
        tap(draft, 2, 3);
        QVERIFY(draft.satisfied());
    }

    void prices_data()
    {
        QTest::addColumn<double>("salesPrice");
        QTest::addColumn<double>("originalPrice");
        QTest::addColumn<QList<qint64>>("optionalPicks");
        QTest::addColumn<double>("extraFee");
        QTest::addColumn<double>("total");
        QTest::addColumn<bool>("showOriginal");
        QTest::addColumn<double>("saved");
        // Required group: item 1 (default, surcharge 3). Optional group: items 2 (2.5), 3 (0), 4 (0.1),
        // 5 (0.2, quantity 3).
        QTest::newRow("surcharges 3 and 2.5") << 28.0 << 35.0 << QList<qint64>{2} << 5.5 << 33.5 << true << 7.0;
        // Without an original price the saving is 0, not 0 - 28.
        QTest::newRow("no original price") << 28.0 << 0.0 << QList<qint64>{2} << 5.5 << 33.5 << false << 0.0;
        QTest::newRow("original equal to price") << 28.0 << 28.0 << QList<qint64>() << 3.0 << 31.0 << false << 0.0;
        QTest::newRow("free pick adds nothing") << 28.0 << 0.0 << QList<qint64>{3} << 3.0 << 31.0 << false << 0.0;
        // Item 5 has quantity 3 but adds its 0.2 once: 3 + 0.1 + 0.2 = 3.3. Multiplied it would be
        // 3.7.
        QTest::newRow("quantity does not multiply, sum rounded")
            << 28.0 << 0.0 << QList<qint64>{4, 5} << 3.3 << 31.3 << false << 0.0;
        QTest::newRow("saving rounded") << 19.9 << 25.3 << QList<qint64>() << 3.0 << 22.9 << true << 5.4;
    }
    void prices()
    {
        QFETCH(double, salesPrice);
        QFETCH(double, originalPrice);
        QFETCH(QList<qint64>, optionalPicks);
        QFETCH(double, extraFee);
        QFETCH(double, total);
        QFETCH(bool, showOriginal);
        QFETCH(double, saved);
        // The required item with surcharge 3 is picked by default in each row, so the extra fee
        // never falls below 3. The optional maximum of 4 equals its number of items, so no tap
        // pushes out another pick.
        DishComboDraft draft = freshDraft(setMeal(R"([
            {"id": 1, "min_select": 1, "max_select": 1, "combo_items": [{"dish_id": 1, "extra_price": 3, "is_default": true}]},
            {"id": 2, "min_select": 0, "max_select": 4, "combo_items": [{"dish_id": 2, "extra_price": 2.5},
                {"dish_id": 3}, {"dish_id": 4, "extra_price": 0.1}, {"dish_id": 5, "extra_price": 0.2, "quantity": 3}]}])",
                                                  salesPrice, originalPrice));
        for (qint64 dishId : optionalPicks)
            tap(draft, 1, dishId);
        QCOMPARE(draft.extraFee(), extraFee);
        QCOMPARE(draft.totalPrice(), total);
        QCOMPARE(draft.showOriginal(), showOriginal);
        QCOMPARE(draft.savedAmount(), saved);
    }

    void stalePicksDoNotCount()
    {
        // The sheet's draft sees a newer menu: group 1 now lacks dish 99 that an earlier menu had.
        Dish old = setMeal(R"([{"id": 1, "min_select": 1, "max_select": 2, "combo_items": [
            {"dish_id": 99, "extra_price": 4, "is_default": true}]}])");
        // First shows that dish 99 is a normal pick under the menu it belongs to.
        DishComboDraft earlier = freshDraft(old);
        QCOMPARE(selectionIds(earlier, 0), QList<qint64>{99});

        const Dish current = setMeal(R"([{"id": 1, "min_select": 1, "max_select": 2, "combo_items": [
            {"dish_id": 1, "extra_price": 1}]}])");
        // Not reset on purpose: the defaults would pick item 1, and the group would then be
        // satisfied by a valid item.
        DishComboDraft draft(current);
        // Carry the stale pick across by tapping an item of the old menu on the new group.
        draft.toggle(current.comboGroups[0], old.comboGroups[0].comboItems[0]);
        // toggle() does not check that the item belongs to the group, so the id is recorded and
        // still listed among the selections.
        QCOMPARE(selectionIds(draft, 0), QList<qint64>{99});
        QVERIFY(draft.pickedItemsOf(current.comboGroups[0]).isEmpty());
        // The minimum is compared with the picks the group really contains, here none, and not
        // with the length of the recorded list.
        QVERIFY(!draft.satisfied());
        // The surcharge of 4 belongs to an item that is no longer in the group, so it must not
        // reach the price.
        QCOMPARE(draft.extraFee(), 0.0);
    }

    void selectionsListEveryGroupAndResetRestoresDefaults()
    {
        DishComboDraft draft(setMeal(R"([
            {"id": 4, "min_select": 1, "max_select": 1, "combo_items": [{"dish_id": 1, "is_default": true}, {"dish_id": 2}]},
            {"id": 9, "min_select": 0, "max_select": 2, "combo_items": [{"dish_id": 3, "is_default": true}, {"dish_id": 4}]}])"));
        QVERIFY(draft.picked().isEmpty()); // built empty, the sheet resets it
        draft.resetToDefaults();
        // Group 9 is listed with no ids. Its item 3 is marked as default, but the group is
        // optional and so starts empty.
        QCOMPARE(draft.selections(), (QList<ComboSelection>{{4, {1}}, {9, {}}}));

        tap(draft, 0, 2);
        tap(draft, 1, 4);
        tap(draft, 1, 3);
        // Group 4 allows one item, so 2 replaced the default 1. Group 9 keeps the order of the
        // taps, 4 before 3.
        QCOMPARE(draft.selections(), (QList<ComboSelection>{{4, {2}}, {9, {4, 3}}}));

        draft.resetToDefaults();
        // A reset starts over: the guest's picks are dropped in both groups, not merged with the
        // defaults.
        QCOMPARE(draft.selections(), (QList<ComboSelection>{{4, {1}}, {9, {}}}));
        // After a reset there is an entry for the empty group 9 too. Each entry pairs a group id
        // with its picks, in the order of the meal's groups.
        QCOMPARE(draft.picked().size(), 2);
        QCOMPARE(draft.picked().first().first, 4);
    }
};

// The draft is plain data and needs no window system, so the main function without a GUI is
// enough.
QTEST_GUILESS_MAIN(SetMealModelsTest)
#include "tst_set_meal_models.moc"
