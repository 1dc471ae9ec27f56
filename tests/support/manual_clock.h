#pragma once

#include "core/platform/clock.h"

#include <QList>
#include <QPointer>

// A clock that moves only when a test says so. advance() fires every due timer in time order,
// letting the event loop run between firings so that resumed coroutines can reach their next wait.
class ManualClock : public Clock
{
    Q_OBJECT
public:
    explicit ManualClock(QObject *parent = nullptr);

    QDateTime now() const override;
    qint64 monotonicMs() const override { return m_nowMs; }
    ClockTimer *createTimer(QObject *parent) override;

    void setNow(const QDateTime &wallClock);
    // Moves time forward by ms, firing timers as their due times pass.
    void advance(qint64 ms);
    // Timers currently running (for "is it waiting?" checks).
    int activeTimers() const;
    // Due time, in monotonicMs, of the earliest running timer; -1 when none runs.
    qint64 nextDueMs() const;
    // Due times, in monotonicMs, of every running timer, earliest first.
    QList<qint64> dueTimes() const;

private:
    friend class ManualClockTimer;
    qint64 m_nowMs = 0;
    QDateTime m_wallStart;
    QList<QPointer<class ManualClockTimer>> m_timers;
};

class ManualClockTimer : public ClockTimer
{
    Q_OBJECT
public:
    ManualClockTimer(ManualClock *clock, QObject *parent);
    ~ManualClockTimer() override;

    void start(std::chrono::milliseconds interval) override;
    void stop() override;
    bool isActive() const override { return m_active; }

private:
    friend class ManualClock;
    ManualClock *m_clock;
    bool m_active = false;
    qint64 m_interval = 0;
    qint64 m_dueMs = 0;
    quint64 m_seq = 0;
};
