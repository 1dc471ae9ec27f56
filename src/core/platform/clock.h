#pragma once

#include <QDateTime>
#include <QObject>

#include <QCoro/QCoroTask>

#include <chrono>

class ClockTimer;

// Time as the desk sees it. Every timer, wait and "now" goes through a Clock, so tests can
// drive time (tests/support/manual_clock.h) instead of waiting for real seconds.
class Clock : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~Clock() override;

    // Local wall-clock time.
    virtual QDateTime now() const = 0;
    // Monotonic milliseconds since an arbitrary start; only differences mean anything.
    virtual qint64 monotonicMs() const = 0;
    // A new stopped timer owned by parent.
    virtual ClockTimer *createTimer(QObject *parent) = 0;

    // Completes after ms milliseconds of this clock's time.
    QCoro::Task<> sleep(std::chrono::milliseconds ms);

    // The process-wide real clock.
    static Clock *system();
};

// A timer that runs on a Clock. Single-shot unless setSingleShot(false).
class ClockTimer : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    virtual void start(std::chrono::milliseconds interval) = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;

    void setSingleShot(bool singleShot) { m_singleShot = singleShot; }
    bool isSingleShot() const { return m_singleShot; }

signals:
    void timeout();

protected:
    bool m_singleShot = true;
};

// The real clock, over QTimer and QElapsedTimer.
class SystemClock : public Clock
{
    Q_OBJECT
public:
    explicit SystemClock(QObject *parent = nullptr);

    QDateTime now() const override;
    qint64 monotonicMs() const override;
    ClockTimer *createTimer(QObject *parent) override;
};
