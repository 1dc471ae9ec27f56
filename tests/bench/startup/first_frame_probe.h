#pragma once

// Shared by the two child programs of bench_ui_startup: reports on stdout when the first frame
// that shows what the benchmark waits for has been drawn ("frame <peak KiB>"), and the peak once
// more a little later ("settled <peak KiB>"), then quits.

#include "../peak_memory.h"

#include <QCoreApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace FirstFrameProbe {

// How long a child keeps running after its frame before it reports its settled peak.
constexpr int kSettleMs = 1500;

inline bool shows(QQuickItem *item, const QString &objectName)
{
    if (!item || !item->isVisible())
        return false;
    if (item->objectName() == objectName)
        return true;
    const auto children = item->childItems();
    for (QQuickItem *child : children)
        if (shows(child, objectName))
            return true;
    return false;
}

// Watches window; an empty objectName takes the window's first frame. The frame is told where it
// is made and reported where it is swapped, on the render thread under the threaded render loop:
// a report queued to the GUI thread would wait behind whatever that thread does next (the desk
// starts its network monitor right after its first frame) and count it in.
inline void watch(QQuickWindow *window, const QString &objectName)
{
    auto shown = std::make_shared<std::atomic_bool>(false);
    auto reported = std::make_shared<std::atomic_bool>(false);
    // The GUI thread waits while a frame is synchronised, so its items can be read here.
    QObject::connect(
        window, &QQuickWindow::beforeSynchronizing, window,
        [window, objectName, shown] {
            if (!shown->load() && (objectName.isEmpty() || shows(window->contentItem(), objectName)))
                shown->store(true);
        },
        Qt::DirectConnection);
    QObject::connect(
        window, &QQuickWindow::frameSwapped, window,
        [shown, reported] {
            if (!shown->load() || reported->exchange(true))
                return;
            std::printf("frame %ld\n", peakKiB());
            std::fflush(stdout);
            // For profiling the path to the frame alone.
            if (qEnvironmentVariableIsSet("CANTEEN_PROBE_QUIT_AT_FRAME"))
                std::_Exit(0);
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [] {
                    QTimer::singleShot(kSettleMs, [] {
                        std::printf("settled %ld\n", peakKiB());
                        std::fflush(stdout);
                        QCoreApplication::exit(0);
                    });
                },
                Qt::QueuedConnection);
        },
        Qt::DirectConnection);
}

} // namespace FirstFrameProbe
