// Speed of the workbench page, offscreen, in one run: the first frame that shows the workbench's
// panes after a restored sign-in, with the demo shop's catalogue (devserver/seed.json) and with a
// large one (5,000 dishes in 100 categories, 200 tables), served by the local fake back-end; one
// search on the large catalogue through the dish pane (model reset to the next frame); a change of
// the workbench that leaves the dishes alone, made while the whole large catalogue shows (a member
// search: its time to the frame, and the dish cards and dish list rows the pane made again meanwhile,
// which should be none); and, for scale, the first frame of a minimal Qt Quick window.
//
//   CANTEEN_DEVSERVER_SEED=devserver/seed.json build/ci/tests/bench_ui_workbench [rounds]

#include "account_paths.h"
#include "app_harness.h"
#include "pos_rig.h"
#include "view_test.h"

#include "core/async/launch.h"
#include "state/pos_lines.h"
#include "state/pos_members.h"
#include "state/pos_notifier.h"

#include <QAbstractItemModel>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSet>
#include <QTest>
#include <QTimer>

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

// Runs the event loop until done() holds, checked on every signal of sender, or timeoutMs passed;
// without the 10 ms naps between the checks of QTest::qWaitFor, which would be counted in.
template<typename Sender, typename Signal, typename Done>
bool waitOn(const Sender *sender, Signal signal, Done done, int timeoutMs = 10000)
{
    if (done())
        return true;
    QEventLoop loop;
    auto c = QObject::connect(sender, signal, &loop, [&] {
        if (done())
            loop.quit();
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    QObject::disconnect(c);
    return done();
}

// Every dish card in the window's item tree, shown or not (the list keeps some beyond the visible
// ones).
void collectDishCards(QQuickItem *item, QList<QQuickItem *> &cards)
{
    if (item->objectName().startsWith(QLatin1String("dish-card-")))
        cards.append(item);
    const auto children = item->childItems();
    for (QQuickItem *child : children)
        collectDishCards(child, cards);
}

QList<QQuickItem *> dishCards(QQuickWindow *window)
{
    QList<QQuickItem *> cards;
    collectDishCards(window->contentItem(), cards);
    return cards;
}

// Whether item is on the screen: visible, and neither it nor an item above it fully transparent
// (the workbench lays its panes out behind its spinner at opacity 0 while the first load runs).
bool drawn(const QQuickItem *item)
{
    if (!item || !item->isVisible())
        return false;
    for (const QQuickItem *at = item; at; at = at->parentItem())
        if (at->opacity() <= 0)
            return false;
    return true;
}

// The list goes on making the cards beyond the visible ones after a change; waits until it has
// made no more for a while.
void settleDishCards(QQuickWindow *window)
{
    qsizetype before = -1;
    for (int i = 0; i < 50; ++i) {
        QTest::qWait(100);
        const qsizetype now = dishCards(window).size();
        if (now == before)
            return;
        before = now;
    }
}

// A member search while the whole catalogue shows: the searching flag is written at the call, the
// results when the back-end answers; no pane draws either, and neither touches the dishes.
struct QuietChange
{
    // The call alone: the searching flag written and every pane re-reading the state.
    double call = -1;
    // The call to the first frame after the results were written.
    double toFrame = -1;
    // The back-end's answer (sent as the request came) to that frame.
    double answerToFrame = -1;
    // Dish cards in the window at that frame that were not there before the call.
    int cardsMade = -1;
    // Rows of the dish list (those in view) the pane's model inserted, reset or changed meanwhile.
    int groupsRebuilt = -1;
};

QuietChange memberSearch(AppHarness &app, QQuickWindow *window)
{
    QuietChange r;
    QQuickItem *rows = ViewTest::findItem(window, QStringLiteral("dishGroups"));
    auto *groups = rows ? qobject_cast<QAbstractItemModel *>(rows->property("model").value<QObject *>()) : nullptr;
    PosNotifier *pos = posProvider();
    if (!groups || !pos)
        return r;
    QJsonArray members;
    for (int i = 1; i <= 20; ++i)
        members.append(QJsonObject{{"id", 500 + i},
                                   {"nickname", QStringLiteral("会员%1").arg(i)},
                                   {"phone", QStringLiteral("138%1").arg(i, 8, 10, QLatin1Char('0'))}});
    app.backend.enqueue("GET", PosPaths::base + QStringLiteral("/user_weixins"), FakeAnswer::ok(members));

    QList<QPointer<QQuickItem>> before;
    for (QQuickItem *card : dishCards(window))
        before.append(card);
    int rebuilt = 0;
    const QList<QMetaObject::Connection> counting{
        QObject::connect(groups, &QAbstractItemModel::rowsInserted,
                         [&](const QModelIndex &, int first, int last) { rebuilt += last - first + 1; }),
        QObject::connect(groups, &QAbstractItemModel::dataChanged,
                         [&](const QModelIndex &from, const QModelIndex &to) { rebuilt += to.row() - from.row() + 1; }),
        QObject::connect(groups, &QAbstractItemModel::modelReset, [&] { rebuilt += groups->rowCount(); }),
    };
    QElapsedTimer timer;
    double answered = -1;
    auto onRequest = QObject::connect(&app.backend, &FakeBackend::requestReceived, [&] {
        if (answered < 0)
            answered = timer.nsecsElapsed() / 1e6;
    });

    timer.start();
    launchTask(pos->members().searchMembers(QStringLiteral("138")), QStringLiteral("member search"));
    r.call = timer.nsecsElapsed() / 1e6;
    const bool written = waitOn(pos, &PosNotifier::stateChanged,
                                [&] { return !pos->state().searchingMembers && !pos->state().members.isEmpty(); });
    bool drawn = false;
    auto onFrame = QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] { drawn = true; });
    window->update();
    if (written && waitOn(window, &QQuickWindow::frameSwapped, [&] { return drawn; })) {
        r.toFrame = timer.nsecsElapsed() / 1e6;
        r.answerToFrame = answered < 0 ? -1 : r.toFrame - answered;
    }
    QObject::disconnect(onFrame);
    QObject::disconnect(onRequest);
    for (const QMetaObject::Connection &c : counting)
        QObject::disconnect(c);

    QSet<QQuickItem *> kept;
    for (const QPointer<QQuickItem> &card : before)
        if (card)
            kept.insert(card.data());
    int made = 0;
    for (QQuickItem *card : dishCards(window))
        if (!kept.contains(card))
            ++made;
    r.cardsMade = made;
    r.groupsRebuilt = rebuilt;
    return r;
}

struct WorkbenchRound
{
    double first = -1;
    double keystroke = -1;
    QuietChange quiet;
};

// From the restored session to the first frame with the dish pane's cards; then one search; then,
// with the search cleared, a member search.
WorkbenchRound workbenchRound(const Catalogue &c, bool quietChange)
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
        return {};
    QQuickWindow *window = app.window();
    (void)QTest::qWaitFor([&] { return app.homeName() == QLatin1String("posPage"); }, 10000);
    QElapsedTimer timer;
    timer.start();
    bool shown = false;
    auto c1 = QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] {
        if (!shown && drawn(ViewTest::findItem(window, QStringLiteral("dishGroups"))))
            shown = true;
    });
    (void)QTest::qWaitFor([&] { return shown; }, 30000);
    QObject::disconnect(c1);
    const double first = shown ? timer.nsecsElapsed() / 1e6 : -1;

    QElapsedTimer search;
    search.start();
    posProvider()->lines().searchDishes(QStringLiteral("菜品12"));
    const double keystroke = nextFrame(window, search);
    // The list goes on building the delegates beyond the visible ones; let it end before the
    // window goes.
    QTest::qWait(300);
    QuietChange quiet;
    if (quietChange) {
        posProvider()->lines().searchDishes(QString());
        settleDishCards(window);
        quiet = memberSearch(app, window);
        QTest::qWait(300);
    }
    return {first, keystroke, quiet};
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
    QList<double> minimal, demoFirst, largeFirst, largeSearch, quietCall, quietFrame, quietAnswer, cardsMade,
        groupsRebuilt;
    for (int i = 0; i < rounds; ++i) {
        minimal.append(minimalWindowRound());
        demoFirst.append(workbenchRound(demo, false).first);
        const WorkbenchRound round = workbenchRound(large, true);
        largeFirst.append(round.first);
        largeSearch.append(round.keystroke);
        quietCall.append(round.quiet.call);
        quietFrame.append(round.quiet.toFrame);
        quietAnswer.append(round.quiet.answerToFrame);
        cardsMade.append(round.quiet.cardsMade);
        groupsRebuilt.append(round.quiet.groupsRebuilt);
    }
    std::printf("rounds %d (median ms)\n", rounds);
    // The first minimal window of the run loads Qt Quick itself; the others find it loaded.
    std::printf("minimal Qt Quick window, first frame: %.1f (the run's first, cold: %.1f)\n", median(minimal),
                minimal.value(0));
    std::printf("workbench first frame, demo catalogue (%lld dishes, %lld tables): %.1f\n",
                qlonglong(demo.dishes.size()), qlonglong(demo.tables.size()), median(demoFirst));
    std::printf("workbench first frame, 5000 dishes / 100 categories / 200 tables: %.1f\n", median(largeFirst));
    std::printf("one search on that catalogue, model reset to frame: %.1f\n", median(largeSearch));
    std::printf("a member search with all 5000 dishes shown, call to the frame after the results: %.1f (the call "
                "alone, the searching flag written: %.1f; the back-end's answer to that frame: %.1f)\n",
                median(quietFrame), median(quietCall), median(quietAnswer));
    std::printf("  dish cards made meanwhile: %.0f, dish list rows rebuilt: %.0f (medians; the most in a round: %.0f, "
                "%.0f)\n",
                median(cardsMade), median(groupsRebuilt), *std::max_element(cardsMade.cbegin(), cardsMade.cend()),
                *std::max_element(groupsRebuilt.cbegin(), groupsRebuilt.cend()));
    return 0;
}
