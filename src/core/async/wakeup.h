#pragma once

#include <QObject>
#include <QPointer>

#include <QCoro/QCoroTask>

// A one-shot wake-up for a coroutine that waits for the first of several events (a signal, a
// time-out). QCoro delivers a signal to its waiter through a queued call; a signal emitted twice
// before that call runs would resume a waiter that has moved on. A Wakeup fires at most once, and
// each wait takes a new one.
class Wakeup : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    bool woken() const { return m_woken; }
    // Wakes the waiter; later calls do nothing.
    void wake();

    // Waits until wakeup->wake() (at once when it has been called), then deletes it later.
    static QCoro::Task<> wait(QPointer<Wakeup> wakeup);

signals:
    void fired();

private:
    bool m_woken = false;
};
