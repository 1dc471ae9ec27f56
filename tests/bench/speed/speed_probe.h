#pragma once

// Shared by the two programs bench_ui_workbench_speed starts (the desk and the lean screen): the
// catalogue both are served, waiting for the frame that shows something, the peak memory, and
// the "key value" lines each program reports on stdout.

#include "fake_backend.h"
#include "pos_rig.h"
#include "stamping_network.h"

#include "../peak_memory.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QTimer>

#include <sys/resource.h>
#include <time.h>

#include <atomic>
#include <cstdio>
#include <functional>
#include <memory>

namespace SpeedProbe {

inline const QString kBase = QStringLiteral("/api/merchant/canteen/v1");

// The catalogue: dishes in categories of 50 (at most 100 categories), 200 tables. Every fifth of
// the catalogue has one 酸菜鱼, so that a search for it finds five dishes at any size.
struct Catalogue
{
    QJsonArray tableCategories, dishCategories, tables, dishes;
};

inline Catalogue catalogue(int dishes)
{
    static const QStringList names{QStringLiteral("宫保鸡丁"),  QStringLiteral("鱼香肉丝"), QStringLiteral("麻婆豆腐"),
                                   QStringLiteral("红烧肉"),    QStringLiteral("回锅肉"),   QStringLiteral("糖醋里脊"),
                                   QStringLiteral("清炒时蔬"),  QStringLiteral("番茄炒蛋"), QStringLiteral("米饭"),
                                   QStringLiteral("紫菜蛋花汤")};
    Catalogue c;
    const int categories = std::clamp(dishes / 50, 1, 100);
    const int perCategory = (dishes + categories - 1) / categories;
    for (int i = 1; i <= categories; ++i)
        c.dishCategories.append(QJsonObject{{"id", i}, {"name", QStringLiteral("分类%1").arg(i)}});
    const int every = std::max(1, dishes / 5);
    for (int i = 1; i <= dishes; ++i) {
        const QString name = (i % every == every / 2) ? QStringLiteral("酸菜鱼%1").arg(i)
                                                      : names.at(i % names.size()) + QString::number(i);
        c.dishes.append(QJsonObject{
            {"id", i}, {"name", name}, {"sales_price", 10 + i % 30}, {"dish_category_id", 1 + (i - 1) / perCategory}});
    }
    c.tableCategories.append(QJsonObject{{"id", 1}, {"name", QStringLiteral("大厅")}});
    for (int i = 1; i <= 200; ++i)
        c.tables.append(QJsonObject{{"id", i},
                                    {"name", QStringLiteral("T%1").arg(i)},
                                    {"status", i % 3 ? "enable" : "using"},
                                    {"dining_table_category_id", 1},
                                    {"lock_version", 1}});
    return c;
}

inline const QString kKeyword = QStringLiteral("酸菜鱼");

// The order the taps add to, with its first lines lines (line ids 100, 101, ..., dishes 1, 2, ...).
inline QJsonObject order(int lines)
{
    return PosJson::order(40, {{"dining_table_name", "T3"},
                               {"people_count", 2},
                               {"dish_order_items", PosJson::pendingLines(lines, QStringLiteral("菜"))}});
}

// The moment the benchmark started this program, from CANTEEN_PROBE_STARTED_AT (the monotonic
// clock in ns, which every process reads alike), to now in ms; -1 when it was not given.
inline double msSinceStarted()
{
    bool ok = false;
    const QByteArray text = qgetenv("CANTEEN_PROBE_STARTED_AT");
    const qint64 at = text.toLongLong(&ok);
    if (!ok)
        return -1;
    return (monotonicNs() - at) / 1e6;
}

inline void report(const char *key, double value)
{
    std::printf("%s %.3f\n", key, value);
    std::fflush(stdout);
}

// A drawn item under item whose objectName starts with prefix: visible, and neither it nor an item
// above it fully transparent (the workbench lays its panes out behind its spinner at opacity 0
// while the first load runs, and a card there is not on the screen yet).
inline QQuickItem *shown(QQuickItem *item, const QString &prefix)
{
    if (!item || !item->isVisible() || item->opacity() <= 0)
        return nullptr;
    if (item->objectName().startsWith(prefix))
        return item;
    const auto children = item->childItems();
    for (QQuickItem *child : children)
        if (QQuickItem *found = shown(child, prefix))
            return found;
    return nullptr;
}

// Every item under item whose objectName starts with one of the prefixes.
inline void collect(QQuickItem *item, const QStringList &prefixes, QList<QQuickItem *> &out)
{
    for (const QString &prefix : prefixes)
        if (item->objectName().startsWith(prefix)) {
            out.append(item);
            break;
        }
    const auto children = item->childItems();
    for (QQuickItem *child : children)
        collect(child, prefixes, out);
}

// Waits for the first frame, synchronised after now, for which shows() held while it was
// synchronised (the GUI thread waits then, so items can be read); ms on since at its swap, -1
// when none came within timeoutMs. One frame is asked for, so a change that draws nothing still
// gets one.
inline double frameWhere(QQuickWindow *window, const QElapsedTimer &since, std::function<bool()> shows,
                         int timeoutMs = 20000)
{
    auto seen = std::make_shared<std::atomic_bool>(false);
    auto at = std::make_shared<std::atomic<qint64>>(-1);
    QEventLoop loop;
    auto c1 = QObject::connect(
        window, &QQuickWindow::beforeSynchronizing, window,
        [seen, shows] {
            if (!seen->load() && shows())
                seen->store(true);
        },
        Qt::DirectConnection);
    auto c2 = QObject::connect(
        window, &QQuickWindow::frameSwapped, window,
        [seen, at, &since, &loop] {
            if (!seen->load() || at->load() >= 0)
                return;
            at->store(since.nsecsElapsed());
            QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
        },
        Qt::DirectConnection);
    window->update();
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    QObject::disconnect(c1);
    QObject::disconnect(c2);
    return at->load() < 0 ? -1 : at->load() / 1e6;
}

// The visible item named name under the window's content; none when there is none.
inline QQuickItem *visibleNamed(QQuickWindow *window, const QString &name)
{
    QList<QQuickItem *> found;
    collect(window->contentItem(), {name}, found);
    QQuickItem *shownItem = nullptr;
    for (QQuickItem *item : found)
        if (item->objectName() == name && item->isVisible())
            shownItem = item;
    return shownItem;
}

// Under `perf record --control fifo:F -D -1`, with CANTEEN_PROBE_PERF_CTL=F, only the taps are
// recorded.
inline void perfControl(const char *command)
{
    static const QByteArray fifo = qgetenv("CANTEEN_PROBE_PERF_CTL");
    if (fifo.isEmpty())
        return;
    QFile control(QString::fromLocal8Bit(fifo));
    if (control.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        control.write(command);
}

// CPU time of the whole process (every thread) so far, in ms.
inline double processCpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto ms = [](const timeval &t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// A tap on item as the benchmark times it: pressed, a pause, then the release reported from its
// start ("tap_handler": the release handled; "tap_request": the tap's POST handed to the network
// access), and the first frame that shows the item named
// row ("tap_frame"), with the process's CPU time from the release to that frame ("tap_cpu") and
// the frames drawn meanwhile, that one included ("tap_frames"), and the time they took rendering
// ("tap_render"). timer runs from the release. The row is looked for under lines (the list that
// shows it), so that finding it costs both screens alike.
inline void timedTap(QQuickWindow *window, QQuickItem *item, QElapsedTimer &timer, const QString &row,
                     QQuickItem *lines)
{
    const QPoint centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, centre);
    QTest::qWait(50);
    perfControl("enable\n");
    auto frames = std::make_shared<std::atomic_int>(0);
    const auto counting = QObject::connect(
        window, &QQuickWindow::frameSwapped, window, [frames] { frames->fetch_add(1); }, Qt::DirectConnection);
    // The time the scene graph took drawing (rendering through to its end) during the tap.
    auto drawing = std::make_shared<QElapsedTimer>();
    auto drawn = std::make_shared<std::atomic<qint64>>(0);
    const auto drawStarts = QObject::connect(
        window, &QQuickWindow::beforeRendering, window, [drawing] { drawing->start(); }, Qt::DirectConnection);
    const auto drawEnds = QObject::connect(
        window, &QQuickWindow::afterRendering, window,
        [drawing, drawn] {
            if (drawing->isValid())
                drawn->fetch_add(drawing->nsecsElapsed());
        },
        Qt::DirectConnection);
    const double cpu = processCpuMs();
    const qint64 released = monotonicNs();
    timer.start();
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, centre);
    report("tap_handler", timer.nsecsElapsed() / 1e6);
    const qint64 posted = lastPostNs.load();
    report("tap_request", posted >= released ? (posted - released) / 1e6 : -1);
    report("tap_frame", frameWhere(window, timer, [lines, row] { return shown(lines, row); }));
    report("tap_cpu", processCpuMs() - cpu);
    report("tap_frames", frames->load());
    report("tap_render", drawn->load() / 1e6);
    QObject::disconnect(counting);
    QObject::disconnect(drawStarts);
    QObject::disconnect(drawEnds);
    perfControl("disable\n");
}

// Frames swapped over ms of running the event loop.
inline int framesOver(QQuickWindow *window, int ms)
{
    auto frames = std::make_shared<std::atomic_int>(0);
    auto c = QObject::connect(
        window, &QQuickWindow::frameSwapped, window, [frames] { frames->fetch_add(1); }, Qt::DirectConnection);
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
    QObject::disconnect(c);
    return frames->load();
}

inline void runFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

template<typename Done> bool runUntil(Done done, int timeoutMs = 20000)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

} // namespace SpeedProbe
