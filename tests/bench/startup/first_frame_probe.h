#pragma once

// Shared by the two child programs of bench_ui_startup: reports on stdout when the first frame
// that shows what the benchmark waits for has been drawn ("frame <peak KiB>"), and the peak once
// more a little later ("settled <peak KiB>"), then quits.

#include <QCoreApplication>
#include <QFile>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

namespace FirstFrameProbe {

// How long a child keeps running after its frame before it reports its settled peak.
constexpr int kSettleMs = 1500;

// The process's peak resident memory in KiB, from /proc/self/status (-1 where unknown).
inline long peakKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    static const QRegularExpression hwm(QStringLiteral("VmHWM:\\s+(\\d+)\\s+kB"));
    const auto match = hwm.match(QString::fromLatin1(status.readAll()));
    return match.hasMatch() ? match.captured(1).toLong() : -1;
}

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

// Watches window; an empty objectName takes the window's first frame.
inline void watch(QQuickWindow *window, const QString &objectName)
{
    auto *framed = new bool(false);
    QObject::connect(window, &QQuickWindow::frameSwapped, window, [window, objectName, framed] {
        if (*framed || (!objectName.isEmpty() && !shows(window->contentItem(), objectName)))
            return;
        *framed = true;
        std::printf("frame %ld\n", peakKiB());
        std::fflush(stdout);
        // For profiling the path to the frame alone.
        if (qEnvironmentVariableIsSet("CANTEEN_PROBE_QUIT_AT_FRAME"))
            std::_Exit(0);
        QTimer::singleShot(kSettleMs, [] {
            std::printf("settled %ld\n", peakKiB());
            std::fflush(stdout);
            QCoreApplication::exit(0);
        });
    });
}

} // namespace FirstFrameProbe
