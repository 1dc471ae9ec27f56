// The desk's workbench for bench_ui_workbench_speed: the real window against the bench's fake
// back-end, a restored session, the catalogue of argv[1] dishes. Reports (ms unless said):
//   first      the dishes' answer leaving the back-end to the first frame that shows a dish card
//   start      the process start to that frame
//   first_kib  the peak resident memory at that frame
//   settled    frames drawn over 3 s once the screen has settled, nothing moving
//   search / clear   a search to five dishes to its frame; clearing it to its frame
//   tap_handler / tap_request / tap_frame   a tap on a plain dish: its release handled, its
//              POST handed to the network access, and the frame that shows the new line (each
//              from the release, once per tap)
//   tap_cards / tap_buttons / tap_rows   dish cards, pane buttons and order lines made meanwhile

#include "app_harness.h"
#include "speed_probe.h"

#include "data/models/dish_order.h"
#include "state/pos_lines.h"
#include "state/pos_notifier.h"
#include "state/pos_tables.h"

#include <QGuiApplication>
#include <QPointer>
#include <QQuickWindow>
#include <QSet>
#include <QTest>

using namespace SpeedProbe;

namespace {

QSet<QQuickItem *> made(QQuickWindow *window, const QString &prefix, const QList<QPointer<QQuickItem>> &before)
{
    QSet<QQuickItem *> kept;
    for (const QPointer<QQuickItem> &item : before)
        if (item)
            kept.insert(item.data());
    QList<QQuickItem *> now;
    collect(window->contentItem(), {prefix}, now);
    QSet<QQuickItem *> fresh;
    for (QQuickItem *item : now)
        if (!kept.contains(item))
            fresh.insert(item);
    return fresh;
}

QList<QPointer<QQuickItem>> snapshot(QQuickWindow *window)
{
    QList<QQuickItem *> items;
    collect(window->contentItem(),
            {QStringLiteral("dish-card-"), QStringLiteral("paneButton-"), QStringLiteral("order-line-")}, items);
    return QList<QPointer<QQuickItem>>(items.cbegin(), items.cend());
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication application(argc, argv);
    const int dishes = argc > 1 ? std::max(1, atoi(argv[1])) : 5000;
    // The back-end's round trip in ms, from CANTEEN_BENCH_LATENCY_MS (none unless set).
    const int latency = std::max(0, qEnvironmentVariableIntValue("CANTEEN_BENCH_LATENCY_MS"));
    const Catalogue c = catalogue(dishes);

    StampingNetwork network;
    ViewTest::AppHarness app(QString(), &network);
    app.storeSession(QStringLiteral("tok"));
    app.backend.setLatency(latency);
    app.enqueueProfile();
    app.backend.enqueue("GET", kBase + "/dining_table_categories", FakeAnswer::ok(c.tableCategories));
    app.backend.enqueue("GET", kBase + "/dish_categories", FakeAnswer::ok(c.dishCategories));
    app.backend.enqueue("GET", kBase + "/dining_tables", FakeAnswer::ok(c.tables));
    app.backend.enqueue("GET", kBase + "/dishes", FakeAnswer::ok(c.dishes));
    app.backend.enqueue("GET", kBase + "/shop_features", FakeAnswer::ok(QJsonObject{}));
    app.backend.enqueue("GET", kBase + "/dish_orders", FakeAnswer::ok(QJsonArray{}));
    app.backend.setDefaultAnswer(FakeAnswer::ok(QJsonArray{}));
    QElapsedTimer catalogueIn;
    double startedToCatalogue = -1;
    QObject::connect(&app.backend, &FakeBackend::requestReceived, [&](const FakeRequest &request) {
        if (request.path == kBase + "/dishes" && !catalogueIn.isValid()) {
            catalogueIn.start();
            startedToCatalogue = msSinceStarted();
        }
    });
    if (!app.start(ViewTest::AppHarness::Wait::No))
        return 2;
    QQuickWindow *window = app.window();
    (void)runUntil([&] { return catalogueIn.isValid(); });
    const double first = frameWhere(window, catalogueIn,
                                    [window] { return shown(window->contentItem(), QStringLiteral("dish-card-")); });
    report("first", first);
    if (startedToCatalogue >= 0 && first >= 0)
        report("start", startedToCatalogue + first);
    report("first_kib", peakKiB());
    // For profiling the path to the first frame alone.
    if (qEnvironmentVariableIsSet("CANTEEN_PROBE_QUIT_AT_FRAME"))
        std::_Exit(0);

    PosNotifier *pos = posProvider();
    runFor(1500);
    report("settled", framesOver(window, 3000));

    QElapsedTimer timer;
    timer.start();
    pos->lines().searchDishes(kKeyword);
    report("search", frameWhere(window, timer, [] { return true; }));
    runFor(300);
    timer.start();
    pos->lines().searchDishes(QString());
    report("clear", frameWhere(window, timer, [] { return true; }));
    runFor(800);

    // Taps on the first dishes of the first group, each adding a line to the current order.
    pos->tables().adoptTableOrder(DishOrder::fromJson(order(0)));
    runFor(800);
    QQuickItem *lines = nullptr;
    for (int k = 0; k < 3; ++k) {
        QQuickItem *card = visibleNamed(window, QStringLiteral("dish-card-%1").arg(1 + k));
        if (!lines) {
            QList<QQuickItem *> list;
            collect(window->contentItem(), {QStringLiteral("orderLines")}, list);
            lines = list.value(0);
        }
        if (!card || !lines)
            return 3;
        app.backend.enqueue("POST", kBase + "/dish_order_items", FakeAnswer::ok(QJsonObject{}));
        app.backend.enqueue("GET", kBase + "/dish_orders/40", FakeAnswer::ok(order(k + 1)));
        const QList<QPointer<QQuickItem>> before = snapshot(window);
        timedTap(window, card, timer, QStringLiteral("order-line-%1").arg(100 + k), lines);
        (void)runUntil([pos] { return !pos->busy(); });
        report("tap_cards", made(window, QStringLiteral("dish-card-"), before).size());
        report("tap_buttons", made(window, QStringLiteral("paneButton-"), before).size());
        report("tap_rows", made(window, QStringLiteral("order-line-"), before).size());
        runFor(500);
    }
    std::printf("done\n");
    std::fflush(stdout);
    std::_Exit(0);
}
