// How long the dish pane's grouping takes per keystroke: a catalogue of 5,000 dishes in 100
// categories, searched with a one-character keyword (the widest match a cashier types first).
// Run by hand, preferably from a Release build:
//     cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release && cmake --build build/bench
//     build/bench/tests/bench_dish_groups
#include "state/pos_state.h"

#include <QTest>

namespace {

constexpr int kDishes = 5000;
constexpr int kCategories = 100;

const char *const kDishNames[] = {"宫保鸡丁", "鱼香肉丝", "红烧肉", "麻婆豆腐", "清炒时蔬", "米饭", "酸辣汤", "水煮鱼"};

PosState catalogue()
{
    PosState state;
    for (int c = 0; c < kCategories; ++c) {
        DishCategory category;
        category.id = 100 + c;
        category.name = QStringLiteral("分类%1").arg(c);
        state.dishCategories.append(category);
    }
    for (int i = 0; i < kDishes; ++i) {
        Dish dish;
        dish.id = i + 1;
        dish.name = QString::fromUtf8(kDishNames[i % 8]) + QString::number(i);
        // A few dishes outside the listed categories or without one, as real catalogues have.
        if (i % 97 == 0)
            dish.dishCategoryId = std::nullopt;
        else if (i % 89 == 0)
            dish.dishCategoryId = 9999;
        else
            dish.dishCategoryId = 100 + (i * 31) % kCategories;
        dish.salesPrice = 10 + i % 30;
        state.dishes.append(dish);
    }
    return state;
}

} // namespace

class DishGroupsBench : public QObject
{
    Q_OBJECT
private slots:
    void dishGroups_data()
    {
        QTest::addColumn<QString>("keyword");
        QTest::newRow("one character") << QStringLiteral("鸡");
        QTest::newRow("no keyword") << QString();
    }
    void dishGroups()
    {
        QFETCH(QString, keyword);
        PosState state = catalogue();
        state.dishKeyword = keyword;
        qsizetype groups = 0;
        QBENCHMARK
        {
            groups = state.dishGroups().size();
        }
        QVERIFY(groups > 0);
    }
};

QTEST_GUILESS_MAIN(DishGroupsBench)
#include "bench_dish_groups.moc"
