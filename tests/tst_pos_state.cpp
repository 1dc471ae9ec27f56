/*
 * Checks what PosState works out from its own fields, without a back-end or a running task: its
 * starting values, the reason why dishes cannot be added to the current order, and the split of
 * the catalogue into groups for a keyword. Tests fill a state by hand from small builder functions
 * and then query it. Groups are flattened to one string so that a data row can hold the whole
 * expected result.
 */
#include "state/pos_state.h"

#include <QTest>

namespace {

// An empty categoryId gives a dish without a category. That differs from an id that no listed
// category has, though both kinds land in the uncategorised group.
Dish dish(qint64 id, const QString &name, std::optional<qint64> categoryId)
{
    Dish d;
    d.id = id;
    d.name = name;
    d.dishCategoryId = categoryId;
    return d;
}

DishCategory category(qint64 id, const QString &name)
{
    DishCategory c;
    c.id = id;
    c.name = name;
    return c;
}

// Sets the status, type and table that the rows for addDishBlockedReason() vary. The id is a fixed
// 1 because no test looks at it.
DishOrder order(const QString &status, const QString &type, std::optional<qint64> tableId)
{
    DishOrder o;
    o.id = 1;
    o.status = status;
    o.orderType = type;
    o.diningTableId = tableId;
    return o;
}

// "name:id,id|name:id" — groups with the ids of their dishes, in order.
QString groupsText(const QList<DishGroup> &groups)
{
    QStringList parts;
    for (const DishGroup &group : groups) {
        QStringList ids;
        for (const Dish &d : group.dishes)
            ids << QString::number(d.id);
        // The "(none)" mark shows that the group has no category id, so the uncategorised group
        // cannot be mistaken for a listed category with the same name.
        parts << group.name + (group.categoryId ? QString() : QStringLiteral("(none)")) + u':' + ids.join(u',');
    }
    return parts.join(u'|');
}

} // namespace

class PosStateTest : public QObject
{
    Q_OBJECT
private slots:
    void initialState()
    {
        const PosState &s = PosState::initial();
        QVERIFY(s.booting);
        QVERIFY(!s.busy);
        QVERIFY(s.tables.isEmpty() && s.dishes.isEmpty() && s.holds.isEmpty());
        QVERIFY(!s.order && !s.toast && !s.tableCategoryId && !s.reportDate);
        // Of the feature switches checked here only posManualPayEnabled starts on, and it goes
        // with cash as the default method.
        QVERIFY(s.features.posManualPayEnabled);
        QVERIFY(!s.features.posAutoCheckout);
        QVERIFY(!s.features.cardChargeEnabled && !s.features.roomChargeEnabled && !s.features.roomServiceEnabled
                && !s.features.redemptionEnabled && !s.features.pointsEnabled);
        QCOMPARE(s.features.posWxPayMode, WxPayMode::Qrcode);
        QCOMPARE(s.features.posDefaultPaymentMethod, QStringLiteral("cash"));
        // Qt treats a null and an empty QString as equal, so this accepts either.
        QCOMPARE(s.dishKeyword, QString());
    }

    // An empty reason means that adding is allowed, which includes having no order at all. Only
    // dine-in orders need a table; pickup and room service pass without one.
    void addDishBlockedReason_data()
    {
        QTest::addColumn<std::optional<DishOrder>>("current");
        QTest::addColumn<QString>("reason");
        QTest::newRow("no order") << std::optional<DishOrder>() << QString();
        QTest::newRow("pending dine-in with table") << std::optional(order("pending", "hall_food", 3)) << QString();
        QTest::newRow("confirmed pickup without table") << std::optional(order("confirmed", "pickup", {})) << QString();
        QTest::newRow("room service without table") << std::optional(order("pending", "room_service", {})) << QString();
        QTest::newRow("dine-in without table")
            << std::optional(order("pending", "hall_food", {})) << QStringLiteral("该订单没有绑定桌台");
        // This order fails on both counts, closed and without a table, so the row fixes which
        // reason wins.
        QTest::newRow("checked out, status test first")
            << std::optional(order("checkouted", "hall_food", {})) << QStringLiteral("该订单已结账，不能加菜");
        QTest::newRow("cancelled") << std::optional(order("cancelled", "pickup", {}))
                                   << QStringLiteral("该订单已结账，不能加菜");
    }
    void addDishBlockedReason()
    {
        QFETCH(std::optional<DishOrder>, current);
        QFETCH(QString, reason);
        PosState s;
        s.order = current;
        QCOMPARE(s.addDishBlockedReason().value_or(QString()), reason);
    }

    // Groups follow the order of the category list, not of the dishes: dish 1 is hot and comes
    // first in the catalogue, yet soup leads. Categories with no matching dish, such as cold, are
    // left out, and the uncategorised group comes last.
    void dishGroups_data()
    {
        QTest::addColumn<QString>("keyword");
        // When not empty, the back-end lists the soup category (10) a second time, last, under this name.
        QTest::addColumn<QString>("listedAgainAs");
        QTest::addColumn<QString>("groups");
        // Catalogue: 1 宫保鸡丁 (hot), 2 鸡汤 (soup), 3 米饭 (no category), 4 鸡腿 (unknown category 99),
        // 5 酸辣汤 (soup). Categories listed: soup, hot, cold (no dishes).
        QTest::newRow("no keyword") << QString() << QString() << "汤品:2,5|热菜:1|未分类(none):3,4";
        QTest::newRow("blank keyword is the whole catalogue")
            << "  \t" << QString() << "汤品:2,5|热菜:1|未分类(none):3,4";
        // Trimmed to 鸡, the keyword is found in the names of dishes 1, 2 and 4. Dish 3 drops out,
        // and dish 5 leaves the soup group.
        QTest::newRow("one character, trimmed") << " 鸡 " << QString() << "汤品:2|热菜:1|未分类(none):4";
        QTest::newRow("no uncategorised match") << "汤" << QString() << "汤品:2,5";
        QTest::newRow("matches nothing") << "鱼" << QString() << "";
        // Matches "Tea a" (6) but not "AQUA" (7). Ignoring case would add a group for the cold
        // category with dish 7.
        QTest::newRow("case-sensitive") << "a" << QString() << "未分类(none):6";
        // Dish 2 appears twice, once under each name listed for category 10, and each group stands
        // at the place of its own listing.
        QTest::newRow("a category listed twice has a group for each listing") << " 鸡 "
                                                                              << "汤羹"
                                                                              << "汤品:2|热菜:1|汤羹:2|未分类(none):4";
    }
    void dishGroups()
    {
        QFETCH(QString, keyword);
        QFETCH(QString, listedAgainAs);
        QFETCH(QString, groups);
        PosState s;
        s.dishCategories = {category(10, "汤品"), category(20, "热菜"), category(30, "凉菜")};
        if (!listedAgainAs.isEmpty())
            s.dishCategories.append(category(10, listedAgainAs));
        s.dishes = {dish(1, "宫保鸡丁", 20), dish(2, "鸡汤", 10),  dish(3, "米饭", {}), dish(4, "鸡腿", 99),
                    dish(5, "酸辣汤", 10),   dish(6, "Tea a", {}), dish(7, "AQUA", 30)};
        // The two latin dishes only show up for the latin keyword rows.
        if (keyword != QLatin1String("a"))
            s.dishes.resize(5);
        s.dishKeyword = keyword;
        QCOMPARE(groupsText(s.dishGroups()), groups);
        // Trimming is for matching only; the typed text, blanks included, has to stay in the
        // state.
        QCOMPARE(s.dishKeyword, keyword);
    }

    // A listed category without dishes yields no group, and no empty uncategorised group is added
    // either.
    void emptyCatalogueHasNoGroups()
    {
        PosState s;
        s.dishCategories = {category(10, "汤品")};
        QVERIFY(s.dishGroups().isEmpty());
        QVERIFY(s.visibleDishes().isEmpty());
    }
};

QTEST_GUILESS_MAIN(PosStateTest)
#include "tst_pos_state.moc"
