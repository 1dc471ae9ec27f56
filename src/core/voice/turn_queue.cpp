/*
 * Lets coroutines run one at a time: take() goes ahead at once when no turn is running, else it
 * queues a wakeup in m_waiting and suspends. Destroying or overwriting a Turn calls _end(), which
 * wakes the first waiter that still exists.
 */
#include "core/voice/turn_queue.h"

#include "core/async/guard.h"

#include <utility>

TurnQueue::Turn::Turn(TurnQueue *queue)
    : m_queue(queue)
{
}

// Emptying the source keeps its destructor from ending the turn that has just moved on.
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
    const Guard run(this);
    if (m_running) {
        QPointer<Wakeup> wakeup = new Wakeup(this);
        m_waiting.append(wakeup);
        // The turn ending before hands the running one over.
        if (!co_await run(Wakeup::wait(wakeup)))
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
            // m_running stays true across the hand-over, so a take() arriving before the woken one
            // resumes still queues behind it.
            return;
        }
    }
    m_running = false;
}
