#include "core/voice/turn_queue.h"

#include <utility>

TurnQueue::Turn::Turn(TurnQueue *queue)
    : m_queue(queue)
{
}

TurnQueue::Turn::Turn(Turn &&other) noexcept
    : m_queue(std::exchange(other.m_queue, QPointer<TurnQueue>()))
{
}

TurnQueue::Turn &TurnQueue::Turn::operator=(Turn &&other) noexcept
{
    if (this != &other) {
        if (m_queue)
            m_queue->_end();
        m_queue = std::exchange(other.m_queue, QPointer<TurnQueue>());
    }
    return *this;
}

TurnQueue::Turn::~Turn()
{
    if (m_queue)
        m_queue->_end();
}

QCoro::Task<TurnQueue::Turn> TurnQueue::take()
{
    QPointer<TurnQueue> self(this);
    if (m_running) {
        QPointer<Wakeup> wakeup = new Wakeup(this);
        m_waiting.append(wakeup);
        co_await Wakeup::wait(wakeup);
        // The turn ending before hands the running one over.
        if (!self)
            co_return Turn();
    }
    m_running = true;
    co_return Turn(this);
}

void TurnQueue::_end()
{
    while (!m_waiting.isEmpty()) {
        QPointer<Wakeup> next = m_waiting.takeFirst();
        if (next) {
            next->wake();
            return;
        }
    }
    m_running = false;
}
