/*
 * Implements waits and timers over Qt. sleep() takes its timer from the clock's own createTimer(),
 * so it follows whatever time that clock keeps. SystemClock supplies a QTimer wrapped as a
 * ClockTimer and measures elapsed time on one stopwatch shared by the process.
 */
#include "core/platform/clock.h"

#include <QCoro/QCoroSignal>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>

Clock::~Clock() = default;

QCoro::Task<> Clock::sleep(std::chrono::milliseconds ms)
{
    // The timer belongs to the clock; the clock outlives every wait on it.
    QPointer<ClockTimer> timer = createTimer(this);
    timer->setSingleShot(true);
    timer->start(ms);
    co_await qCoro(timer.data(), &ClockTimer::timeout);
    // The pointer is null if the timer was destroyed during the wait.
    if (timer)
        timer->deleteLater();
}

namespace {

class SystemClockTimer : public ClockTimer
{
public:
    explicit SystemClockTimer(QObject *parent)
        : ClockTimer(parent)
    {
        // Qt's default coarse timer may be off by 5%, which is 3 s in a minute.
        m_timer.setTimerType(Qt::PreciseTimer);
        connect(&m_timer, &QTimer::timeout, this, &ClockTimer::timeout);
    }

    void start(std::chrono::milliseconds interval) override
    {
        // The mode is copied at each start, so setSingleShot() on a running timer counts from the
        // next start().
        m_timer.setSingleShot(m_singleShot);
        m_timer.start(interval);
    }
    void stop() override { m_timer.stop(); }
    bool isActive() const override { return m_timer.isActive(); }

private:
    QTimer m_timer;
};

QElapsedTimer &monotonic()
{
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return timer;
}

} // namespace

SystemClock::SystemClock(QObject *parent)
    : Clock(parent)
{
    monotonic();
}

QDateTime SystemClock::now() const
{
    return QDateTime::currentDateTime();
}

qint64 SystemClock::monotonicMs() const
{
    return monotonic().elapsed();
}

ClockTimer *SystemClock::createTimer(QObject *parent)
{
    return new SystemClockTimer(parent);
}

Clock *Clock::system()
{
    static SystemClock *clock = new SystemClock();
    return clock;
}
