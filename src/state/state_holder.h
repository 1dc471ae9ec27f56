#pragma once

#include "core/api/api_exception.h"
#include "core/async/guard.h"
#include "data/models/model_read_error.h"
#include "state/paged_load.h"
#include "state/request_serial.h"
#include "state/state_holder_signals.h"

#include <QPointer>
#include <QString>
#include <QtGlobal>

#include <QCoro/QCoroTask>

#include <concepts>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

// A state record with the one-shot message of the screen that owns the holder.
template<typename State>
concept StateWithToast = requires(State s)
{
    s.toast = std::optional<QString>();
};

// A holder's one value record and its one writer. Its State has a `std::optional<QString> toast`,
// the one-shot message of the screen that owns the holder, unless the holder shows no messages.
//
// Every operation that waits notes a Run when it starts and asks it after each wait whether it
// may still write (see Run). The holder's context is what the holder's answers belong to (the
// signed-in session, the shop): _moveOn() ends it, and every run noted before writes nowhere.
template<typename State> class StateHolder : public StateHolderSignals
{
public:
    using StateHolderSignals::StateHolderSignals;
    using Change = std::function<void(State &)>;

    const State &state() const { return m_state; }

    // Clears the message; with none there, changes nothing.
    void clearToast() override
    {
        if constexpr (StateWithToast<State>) {
            if (!m_state.toast)
                return;
            _update([](State &s) { s.toast = std::nullopt; });
        }
    }

    // One operation of the holder, a local of the operation's coroutine (or a copy handed to a
    // coroutine it starts). It is the operation's Guard (core/async/guard.h): it holds while the
    // holder lives and its context has not moved on since the run was noted, and the operation
    // waits through it, `co_await run(task)`, going on only with a value. A step that must follow
    // whatever the context does (writing down a payment the back-end took) waits through
    // `run.lives` instead, which holds while the holder lives.
    //
    // It may also hold a busy part for as long as it lives, ended early by release():
    // - a counted flag (the workbench's `busy`): on while any run holding it lives; runs nest and
    //   overlap, and the flag goes off when the last one ends;
    // - a mark (the record one action works on: an order being accepted, a line being handed out):
    //   set to the record's id when made, cleared when released.
    // Neither is touched once the holder is gone. A copy notes the same holder and context and
    // holds no busy part; a move takes the busy part along.
    //
    // An operation that talks to the back-end ends in `catch (...) { run.failed(); }`: the back-end's
    // refusal (ApiException) and an answer the desk cannot read (ModelReadError) become the toast in
    // the cashier's words (unless the context moved on), and what was shown stays; other errors pass
    // on. The busy part ends on the way out either way.
    class Run : public Guard
    {
    public:
        explicit Run(StateHolder *holder)
            : Guard(holder)
            , lives(holder)
            , m_holder(holder)
        {
            follow(holder->m_context.latest());
        }
        Run(StateHolder *holder, bool State::*flag)
            : Run(holder)
        {
            m_flag = flag;
            if (holder->_depth(flag)++ == 0)
                holder->_update([flag](State &s) { s.*flag = true; });
        }
        Run(StateHolder *holder, std::optional<qint64> State::*mark, qint64 id)
            : Run(holder)
        {
            m_mark = mark;
            holder->_update([mark, id](State &s) { s.*mark = id; });
        }
        Run(const Run &other)
            : Guard(other)
            , lives(other.lives)
            , m_holder(other.m_holder)
        {
        }
        Run(Run &&other) noexcept
            : Guard(other)
            , lives(other.lives)
            , m_holder(other.m_holder)
            , m_flag(std::exchange(other.m_flag, nullptr))
            , m_mark(std::exchange(other.m_mark, nullptr))
        {
        }
        Run &operator=(const Run &) = delete;
        ~Run() { release(); }

        // Holds while the holder lives, whatever its context does.
        Guard lives;

        // The back-end's refusal (or a failure to reach it) becomes the toast while current.
        void failed(const ApiException &error) const { _say(error.message()); }
        // Inside a catch: the error being handled becomes the toast while current when it is the
        // back-end's (ApiException) or an answer that could not be read (ModelReadError, told by
        // its user message); any other error is raised again.
        void failed() const
        {
            try {
                throw;
            } catch (const ApiException &error) {
                failed(error);
            } catch (const ModelReadError &error) {
                _say(error.userMessage());
            }
        }

        // Ends the busy part now; `also` (and the message) is written in the same step. With the
        // holder gone, or the busy part ended already, nothing is written.
        void release(const Change &also = {}, std::optional<QString> toast = std::nullopt)
        {
            StateHolder *owner = holder();
            if (!owner || (!m_flag && !m_mark))
                return;
            const auto flag = std::exchange(m_flag, nullptr);
            const auto mark = std::exchange(m_mark, nullptr);
            const bool last = flag && --owner->_depth(flag) == 0;
            if (!last && !mark && !also && !toast)
                return;
            owner->_update(
                [&](State &s) {
                    if (last)
                        s.*flag = false;
                    if (mark)
                        s.*mark = std::nullopt;
                    if (also)
                        also(s);
                },
                std::move(toast));
        }

    private:
        StateHolder *holder() const { return static_cast<StateHolder *>(m_holder.data()); }
        void _say(const QString &text) const
        {
            if (holds())
                holder()->_update({}, text);
        }

        QPointer<StateHolderSignals> m_holder;
        bool State::*m_flag = nullptr;
        std::optional<qint64> State::*m_mark = nullptr;
    };

protected:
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
        if constexpr (StateWithToast<State>) {
            if (toast)
                m_state.toast = toast;
        }
        emit stateChanged();
        if (toast)
            emit toastRaised(*toast);
    }

    // The same for a holder whose screens are told only of real changes: emits nothing when the
    // change left the state as it was.
    void _revise(const Change &change) requires std::equality_comparable<State>
    {
        State next = m_state;
        change(next);
        if (next == m_state)
            return;
        m_state = std::move(next);
        emit stateChanged();
    }

    // The context moves on (a sign-out, a switch of shop): every run noted before is no longer
    // current, and its answers write nowhere.
    void _moveOn() { m_context.drop(); }

    // One read whose answer is written while guard holds (a ticket of the holder's serial for the
    // read's kind, or a run): begin is written when it starts; once it is answered, end
    // writes the answer and a failure's message is the toast. An overtaken read (or one whose holder
    // went) writes nothing; an error of another kind passes on once end has written.
    template<typename T>
    QCoro::Task<> _read(Guard guard, QCoro::Task<T> read, Change begin,
                        std::function<void(State &, const ReadAnswer<T> &)> end)
    {
        _update(begin);
        QCoro::Task<ReadAnswer<T>> waiting = awaitRead(std::move(guard), std::move(read));
        const ReadAnswer<T> answer = co_await std::move(waiting);
        if (answer.dropped())
            co_return;
        _update([&](State &s) { end(s, answer); }, answer.toast());
        answer.rethrow();
    }

    // One numbered read of one field, with its flag on while it runs. The latest read's answer
    // replaces the field; a failure empties it and its message is the toast. An overtaken read
    // writes nothing; an error of another kind clears the flag and passes on.
    template<typename T> QCoro::Task<> _readInto(Guard guard, bool State::*flag, T State::*field, QCoro::Task<T> read)
    {
        return _read<T>(
            std::move(guard), std::move(read), [flag](State &s) { s.*flag = true; },
            [flag, field](State &s, const ReadAnswer<T> &answer) {
                s.*flag = false;
                if (!answer.broken())
                    s.*field = answer.value.value_or(T());
            });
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

private:
    // How many live runs hold the flag on.
    int &_depth(bool State::*flag)
    {
        for (auto &[held, depth] : m_depths)
            if (held == flag)
                return depth;
        return m_depths.emplace_back(flag, 0).second;
    }

    RequestSerial m_context;
    std::vector<std::pair<bool State::*, int>> m_depths;
};
