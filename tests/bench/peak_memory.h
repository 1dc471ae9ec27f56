#pragma once

// The benchmarks' memory figure, shared by their child programs.

#include <QFile>
#include <QRegularExpression>
#include <QString>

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
