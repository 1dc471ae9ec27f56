#pragma once

#include "core/async/wakeup.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <QCoro/QCoroTask>

// Hands out turns in the order they were asked for: take() completes once every earlier turn has
// ended. A turn ends when its Turn is destroyed, also when the work it covered failed.
class TurnQueue : public QObject
{
    Q_OBJECT
public:
    class Turn
    {
    public:
        Turn() = default;
        Turn(Turn &&other) noexcept;
        Turn &operator=(Turn &&other) noexcept;
        Turn(const Turn &) = delete;
        Turn &operator=(const Turn &) = delete;
        ~Turn();

    private:
        friend class TurnQueue;
        explicit Turn(TurnQueue *queue);
        QPointer<TurnQueue> m_queue;
    };

    using QObject::QObject;

    QCoro::Task<Turn> take();
    // Turns asked for and not yet ended, the one running included.
    int waiting() const { return m_waiting.size() + (m_running ? 1 : 0); }

private:
    void _end();

    bool m_running = false;
    // The waiters after the running turn, first come first.
    QList<QPointer<Wakeup>> m_waiting;
};
