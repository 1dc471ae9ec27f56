#pragma once

#include "state/paged_load.h"
#include "state/request_serial.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtGlobal>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>
#include <utility>

// The signals every state holder raises; the part of StateHolder that moc sees.
class StateHolderSignals : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

signals:
    // The state was changed; read state().
    void stateChanged();
    // A new message was committed to the state (the same text twice raises twice); the screen
    // shows it once and calls clearToast().
    void toastRaised(const QString &text);
};

// A holder's one value record and its one writer. State has a `std::optional<QString> toast`, the
// one-shot message of the screen that owns the holder.
template<typename State> class StateHolder : public StateHolderSignals
{
public:
    using StateHolderSignals::StateHolderSignals;

    const State &state() const { return m_state; }

    // Clears the message; with none there, changes nothing.
    void clearToast()
    {
        if (!m_state.toast)
            return;
        _update([](State &s) { s.toast = std::nullopt; });
    }

protected:
    using Change = std::function<void(State &)>;

    // The record one action at a time works on (an order being accepted, a line being handed
    // out), a local of the action's coroutine: set when made, cleared by release() or at the
    // latest when it goes, unless the holder went first.
    class Busy
    {
    public:
        Busy(StateHolder *holder, std::optional<qint64> State::*field, qint64 id)
            : m_holder(holder)
            , m_field(field)
        {
            holder->_update([field, id](State &s) { s.*field = id; });
        }
        ~Busy() { release(); }
        Busy(const Busy &) = delete;
        Busy &operator=(const Busy &) = delete;

        void release()
        {
            if (!m_holder || m_released)
                return;
            m_released = true;
            const auto field = m_field;
            static_cast<StateHolder *>(m_holder.data())->_update([field](State &s) { s.*field = std::nullopt; });
        }

    private:
        QPointer<StateHolderSignals> m_holder;
        std::optional<qint64> State::*m_field;
        bool m_released = false;
    };

    explicit StateHolder(State initial, QObject *parent = nullptr)
        : StateHolderSignals(parent)
        , m_state(std::move(initial))
    {
    }

    // Applies change to the state as it is now, then (when given) sets the message; emits
    // stateChanged once and, for a message, toastRaised after it.
    void _update(const Change &change, std::optional<QString> toast = std::nullopt)
    {
        if (change)
            change(m_state);
        if (toast)
            m_state.toast = toast;
        emit stateChanged();
        if (toast)
            emit toastRaised(*toast);
    }

    // One numbered read of one field, with its flag on while it runs. The latest read's answer
    // replaces the field; a failure empties it and its message is the toast. An overtaken read
    // writes nothing; an error of another kind clears the flag and passes on.
    template<typename T>
    QCoro::Task<> _readInto(RequestTicket ticket, bool State::*flag, T State::*field, QCoro::Task<T> read)
    {
        _update([flag](State &s) { s.*flag = true; });
        QCoro::Task<ReadAnswer<T>> waiting = awaitRead(std::move(ticket), std::move(read));
        const ReadAnswer<T> answer = co_await std::move(waiting);
        if (answer.dropped())
            co_return;
        _update(
            [&](State &s) {
                s.*flag = false;
                if (!answer.broken())
                    s.*field = answer.value.value_or(T());
            },
            answer.toast());
        answer.rethrow();
    }

    // One page of a paged list of the state read for the ticket (paged_load.h): page 1 replaces
    // the rows, a further page follows them, a failure only ends the read and its message is the
    // toast. An answer from before a later first() writes nothing.
    template<typename T>
    QCoro::Task<> _readPage(PageTicket ticket, PagedList<T> State::*list, QCoro::Task<Page<T>> read)
    {
        _update([&](State &s) { (s.*list).begin(ticket); });
        QCoro::Task<PageAnswer<T>> waiting = awaitPage(ticket, std::move(read));
        const PageAnswer<T> answer = co_await std::move(waiting);
        if (answer.dropped())
            co_return;
        _update([&](State &s) { (s.*list).take(ticket, answer); }, answer.toast());
        answer.rethrow();
    }

    State m_state;
};
