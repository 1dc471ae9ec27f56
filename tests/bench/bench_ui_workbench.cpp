// Speed of the workbench page, offscreen, in one run: the first frame that shows the workbench's
// panes after a restored sign-in, with the demo shop's catalogue (devserver/seed.json) and with a
// large one (5,000 dishes in 100 categories, 200 tables), served by the local fake back-end; one
// search on the large catalogue through the dish pane (model reset to the next frame); and, for
// scale, the first frame of a minimal Qt Quick window.
//
//   CANTEEN_DEVSERVER_SEED=devserver/seed.json build/ci/tests/bench_ui_workbench [rounds]

#include "account_paths.h"
#include "app_harness.h"
#include "pos_rig.h"
#include "view_test.h"

#include "state/pos_notifier.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <algorithm>
#include <cstdio>

using ViewTest::AppHarness;

namespace {

struct Catalogue
{
    QJsonArray tableCategories, dishCategories, tables, dishes;
};

Catalogue demoCatalogue()
{
    QFile file(qEnvironmentVariable("CANTEEN_DEVSERVER_SEED"));
    Catalogue c;
    if (!file.open(QIODevice::ReadOnly))
        return c;
    const QJsonObject shop = QJsonDocument::fromJson(file.readAll()).object().value("shop").toObject();
    c.tableCategories = shop.value("table_categories").toArray();
    c.dishCategories = shop.value("dish_categories").toArray();
    c.tables = shop.value("tables").toArray();
    c.dishes = shop.value("dishes").toArray();
    return c;
}

Catalogue largeCatalogue()
{
    Catalogue c;
    for (int i = 1; i <= 100; ++i)
        c.dishCategories.append(QJsonObject{{"id", i}, {"name", QStringLiteral("分类%1").arg(i)}});
    for (int i = 1; i <= 5000; ++i)
        c.dishes.append(QJsonObject{{"id", i},
                                    {"name", QStringLiteral("菜品%1").arg(i)},
                                    {"sales_price", 10 + i % 30},
                                    {"dish_category_id", 1 + (i - 1) / 50}});
    for (int i = 1; i <= 200; ++i)
        c.tables.append(PosJson::table(i, QStringLiteral("T%1").arg(i), i % 3 ? "enable" : "using"));
    return c;
}

double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? -1 : v.at(v.size() / 2);
}

// Waits for the next frame after now; ms from start.
double nextFrame(QQuickWindow *window, const QElapsedTimer &since)
{
    bool drawn = false;
    auto c = QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] { drawn = true; });
    window->update();
    (void)QTest::qWaitFor([&] { return drawn; }, 10000);
    QObject::disconnect(c);
    return since.nsecsElapsed() / 1e6;
}

// From the restored session to the first frame with the dish pane's cards; then one search.
std::pair<double, double> workbenchRound(const Catalogue &c)
{
    AppHarness app;
    app.storeSession(QStringLiteral("tok"));
    app.enqueueProfile();
    app.backend.enqueue("GET", PosPaths::tableCategories, FakeAnswer::ok(c.tableCategories));
    app.backend.enqueue("GET", PosPaths::dishCategories, FakeAnswer::ok(c.dishCategories));
    app.backend.enqueue("GET", PosPaths::tables, FakeAnswer::ok(c.tables));
    app.backend.enqueue("GET", PosPaths::dishes, FakeAnswer::ok(c.dishes));
    app.backend.enqueue("GET", PosPaths::features, FakeAnswer::ok(QJsonObject{}));
    app.backend.enqueue("GET", PosPaths::orders, FakeAnswer::ok(QJsonArray{}));
    if (!app.start())
        return {-1, -1};
    QQuickWindow *window = app.window();
    (void)QTest::qWaitFor([&] { return app.homeName() == QLatin1String("posPage"); }, 10000);
    QElapsedTimer timer;
    timer.start();
    bool shown = false;
    auto c1 = QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] {
        if (!shown && ViewTest::findItem(window, QStringLiteral("dishGroups")))
            shown = true;
    });
    (void)QTest::qWaitFor([&] { return shown; }, 30000);
    QObject::disconnect(c1);
    const double first = shown ? timer.nsecsElapsed() / 1e6 : -1;

    QElapsedTimer search;
    search.start();
    posProvider()->searchDishes(QStringLiteral("菜品12"));
    const double keystroke = nextFrame(window, search);
    // The list goes on building the delegates beyond the visible ones; let it end before the
    // window goes.
    QTest::qWait(300);
    return {first, keystroke};
}

double minimalWindowRound()
{
    QQmlApplicationEngine engine;
    QElapsedTimer timer;
    timer.start();
    engine.loadData("import QtQuick\nWindow { width: 1280; height: 800; visible: true; Text { text: \"Hello\" } }\n");
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().value(0));
    if (!window)
        return -1;
    bool drawn = false;
    QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] { drawn = true; });
    (void)QTest::qWaitFor([&] { return drawn; }, 10000);
    return timer.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_QUICK_CONTROLS_STYLE", "Material");
    QGuiApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    const Catalogue demo = demoCatalogue();
    const Catalogue large = largeCatalogue();
    QList<double> minimal, demoFirst, largeFirst, largeSearch;
    for (int i = 0; i < rounds; ++i) {
        minimal.append(minimalWindowRound());
        demoFirst.append(workbenchRound(demo).first);
        const auto [first, search] = workbenchRound(large);
        largeFirst.append(first);
        largeSearch.append(search);
    }
    std::printf("rounds %d (median ms)\n", rounds);
    // The first minimal window of the run loads Qt Quick itself; the others find it loaded.
    std::printf("minimal Qt Quick window, first frame: %.1f (the run's first, cold: %.1f)\n", median(minimal),
                minimal.value(0));
    std::printf("workbench first frame, demo catalogue (%lld dishes, %lld tables): %.1f\n",
                qlonglong(demo.dishes.size()), qlonglong(demo.tables.size()), median(demoFirst));
    std::printf("workbench first frame, 5000 dishes / 100 categories / 200 tables: %.1f\n", median(largeFirst));
    std::printf("one search on that catalogue, model reset to frame: %.1f\n", median(largeSearch));
    return 0;
}
