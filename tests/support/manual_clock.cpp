/*
 * Simulates time for tests: timers register with their clock when built, start() gives them a due
 * time on its millisecond counter, and advance() moves that counter from one due time to the next,
 * emitting timeouts on the way. A timer keeps a plain pointer to its clock, so the clock must
 * still exist whenever a timer is started.
 */
#include "manual_clock.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <algorithm>
#include <limits>

namespace {
quint64 nextSeq()
{
    static quint64 seq = 0;
    return ++seq;
}
} // namespace

ManualClock::ManualClock(QObject *parent)
    : Clock(parent)
    , m_wallStart(QDateTime(QDate(2026, 12, 15), QTime(9, 0, 0)))
{
}

QDateTime ManualClock::now() const
{
    return m_wallStart.addMSecs(m_nowMs);
}

ClockTimer *ManualClock::createTimer(QObject *parent)
{
    return new ManualClockTimer(this, parent);
}

void ManualClock::setNow(const QDateTime &wallClock)
{
    // Shifts the start rather than the counter, so now() returns wallClock at once while the due
    // times of running timers stay as they are.
    m_wallStart = wallClock.addMSecs(-m_nowMs);
}

int ManualClock::activeTimers() const
{
    int n = 0;
    for (const auto &t : m_timers)
        if (t && t->m_active)
            ++n;
    return n;
}

qint64 ManualClock::nextDueMs() const
{
    qint64 best = -1;
    for (const auto &t : m_timers)
        if (t && t->m_active && (best < 0 || t->m_dueMs < best))
            best = t->m_dueMs;
    return best;
}

QList<qint64> ManualClock::dueTimes() const
{
    QList<qint64> due;
    for (const auto &t : m_timers)
        if (t && t->m_active)
            due.append(t->m_dueMs);
    std::sort(due.begin(), due.end());
    return due;
}

void ManualClock::advance(qint64 ms)
{
    const qint64 target = m_nowMs + ms;
    // Lets work already queued start its timers at the present time, before the clock moves.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    for (;;) {
        ManualClockTimer *due = nullptr;
        for (const auto &t : m_timers) {
            if (!t || !t->m_active || t->m_dueMs > target)
                continue;
            // The earliest due time wins; on a tie, the timer started or re-armed first.
            if (!due || t->m_dueMs < due->m_dueMs || (t->m_dueMs == due->m_dueMs && t->m_seq < due->m_seq))
                due = t.data();
        }
        if (!due)
            break;
        // Handlers see the moment their timer was due, and timers they start count from it: with a
        // repeating 100 ms timer, advance(250) from 0 fires at 100 and 200, then ends at 250.
        m_nowMs = due->m_dueMs;
        // The timer's state is settled before the signal, so a handler can stop, restart or delete
        // it; due is not touched afterwards.
        if (due->m_singleShot) {
            due->m_active = false;
        } else {
            // At least 1 ms, or a repeating timer with interval 0 would stay due and the loop
            // would never end.
            due->m_dueMs += std::max<qint64>(1, due->m_interval);
            due->m_seq = nextSeq();
        }
        emit due->timeout();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    m_nowMs = target;
    // Drops the entries of deleted timers, whose QPointer has become null.
    m_timers.removeAll(QPointer<ManualClockTimer>());
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

ManualClockTimer::ManualClockTimer(ManualClock *clock, QObject *parent)
    : ClockTimer(parent)
    , m_clock(clock)
{
    m_clock->m_timers.append(this);
}

ManualClockTimer::~ManualClockTimer() = default;

void ManualClockTimer::start(std::chrono::milliseconds interval)
{
    m_interval = interval.count();
    m_dueMs = m_clock->m_nowMs + m_interval;
    m_seq = nextSeq();
    m_active = true;
}

void ManualClockTimer::stop()
{
    m_active = false;
}
