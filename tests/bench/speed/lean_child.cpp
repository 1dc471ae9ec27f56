// The lean screen for bench_ui_workbench_speed (LeanScreen.qml over lean_screen.h), measured as
// the desk is (desk_child.cpp lists the reports), against the same fake back-end in the process.

#include "lean_screen.h"
#include "speed_probe.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickStyle>
#include <QTest>

using namespace SpeedProbe;

// Sets up the back-end's answers and the QML window, loads the data, then times the first frame,
// an idle spell, a search and its clearing, and three taps. The order matters, since each step
// starts from the screen the one before left. Exit status 2 means no window came up, 3 that a card
// or the order list was not visible. The normal end is _Exit, which neither flushes stdio nor runs
// destructors, hence the explicit fflush.
int main(int argc, char *argv[])
{
    QQuickStyle::setStyle(QStringLiteral("Material"));
    QGuiApplication application(argc, argv);
    const int dishes = argc > 1 ? std::max(1, atoi(argv[1])) : 5000;
    // The back-end's round trip in ms, from CANTEEN_BENCH_LATENCY_MS (none unless set).
    const int latency = std::max(0, qEnvironmentVariableIntValue("CANTEEN_BENCH_LATENCY_MS"));
    const Catalogue c = catalogue(dishes);

    FakeBackend backend;
    backend.setLatency(latency);
    backend.enqueue("GET", kBase + "/dining_tables", FakeAnswer::ok(c.tables));
    backend.enqueue("GET", kBase + "/dishes", FakeAnswer::ok(c.dishes));
    QElapsedTimer catalogueIn;
    double startedToCatalogue = -1;
    // Connected before load() so the first /dishes request cannot be missed; isValid() stays false
    // until start(), so a later one does not restart the clock.
    QObject::connect(&backend, &FakeBackend::requestReceived, [&](const FakeRequest &request) {
        if (request.path == kBase + "/dishes" && !catalogueIn.isValid()) {
            catalogueIn.start();
            startedToCatalogue = msSinceStarted();
        }
    });
    LeanDesk lean(backend.baseUrl() + kBase);
    QQmlApplicationEngine engine;
    // Set before the load, so bindings find lean when first evaluated.
    engine.rootContext()->setContextProperty(QStringLiteral("lean"), &lean);
    engine.load(QUrl::fromLocalFile(QStringLiteral(CANTEEN_BENCH_LEAN_QML)));
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().value(0));
    if (!window)
        return 2;
    lean.load();
    (void)runUntil([&] { return catalogueIn.isValid(); });
    const double first = frameWhere(window, catalogueIn,
                                    [window] { return shown(window->contentItem(), QStringLiteral("dish-card-")); });
    report("first", first);
    // Either part is -1 when unknown, and a sum with it would look like a real time.
    if (startedToCatalogue >= 0 && first >= 0)
        report("start", startedToCatalogue + first);
    report("first_kib", peakKiB());
    // For profiling the path to the first frame alone.
    if (qEnvironmentVariableIsSet("CANTEEN_PROBE_QUIT_AT_FRAME"))
        std::_Exit(0);

    auto *list = static_cast<LeanListModel *>(lean.dishes());
    runFor(1500);
    report("settled", framesOver(window, 3000));

    QElapsedTimer timer;
    timer.start();
    list->filter(kKeyword);
    // Any frame will do: filter() has already reset the model when it returns.
    report("search", frameWhere(window, timer, [] { return true; }));
    runFor(300);
    timer.start();
    list->filter(QString());
    report("clear", frameWhere(window, timer, [] { return true; }));
    runFor(800);

    for (int k = 0; k < 3; ++k) {
        QQuickItem *card = visibleNamed(window, QStringLiteral("dish-card-%1").arg(1 + k));
        QQuickItem *lines = visibleNamed(window, QStringLiteral("orderLines"));
        if (!card || !lines)
            return 3;
        backend.enqueue("POST", kBase + "/dish_order_items", FakeAnswer::ok(QJsonObject{}));
        // The answer grows by one line per tap: k = 2 taps dish-card-3, gets an order of three
        // lines and waits for order-line-102.
        backend.enqueue("GET", kBase + "/dish_orders/40", FakeAnswer::ok(order(k + 1)));
        timedTap(window, card, timer, QStringLiteral("order-line-%1").arg(100 + k), lines);
        (void)runUntil([&] { return !lean.busy(); });
        runFor(500);
    }
    std::printf("done\n");
    std::fflush(stdout);
    std::_Exit(0);
}
