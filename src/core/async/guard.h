#pragma once

#include <QObject>
#include <QPointer>
#include <QtGlobal>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

// Whether a run (one operation that waits: a holder's operation, a page flow, a sheet's read, a
// numbered read) may still write once a wait ends. A Guard notes what the run's writes depend on:
//
//   watch(object)     the holder, page or sheet the run writes to still lives;
//   follow(ticket)    no later request of the same kind was numbered, and nothing dropped it (a
//                     sign-out, a switch of shop, the holder going);
//   require(still)    any other condition: the page is still shown, the order is still the same.
//
// It holds while every one of them does. The one way to wait is through it:
//
//   const Guard run = Guard(this).follow(m_checks.next());
//   const std::optional<Found> found = co_await run(m_repository->find(code));
//   if (!found)
//       co_return;            // the run is stale (or, for a void task, see below): touch nothing
//
// co_await guard(task) waits for the task and gives its value only while the guard still holds
// then, and nothing when it no longer does; a task that answers nothing gives true or false. The
// value is not reached without the check, so the check cannot be forgotten. An error the task
// raises passes on either way, so a catch that still writes (tells the cashier, reads again) asks
// holds() itself, as does a wait that is not a task (a timer, a signal) and a step whose answer
// goes back to its caller whatever the run says (a payment's result to its sheet).
//
// A Guard is a value: a copy asks the same questions, and a coroutine takes its own copy.

// One numbered request; a copy is as good as the original.
class RequestTicket
{
public:
    // No later request was numbered, nothing dropped it and its serial still lives.
    bool current() const
    {
        const std::shared_ptr<const quint64> latest = m_latest.lock();
        return latest && *latest == m_number;
    }

private:
    friend class RequestSerial;
    RequestTicket(std::weak_ptr<const quint64> latest, quint64 number)
        : m_latest(std::move(latest))
        , m_number(number)
    {
    }

    std::weak_ptr<const quint64> m_latest;
    quint64 m_number;
};

// Numbers the requests of one kind (a lookup, a list read, everything a holder's context covers).
// It goes with its owner, and with it every ticket it gave.
class RequestSerial
{
public:
    RequestSerial()
        : m_latest(std::make_shared<quint64>(0))
    {
    }
    RequestSerial(const RequestSerial &) = delete;
    RequestSerial &operator=(const RequestSerial &) = delete;

    // A new request: every one numbered before is overtaken.
    RequestTicket next()
    {
        ++*m_latest;
        return latest();
    }
    // The latest request, without a new one (to ask later whether anything came after it).
    RequestTicket latest() const { return RequestTicket(m_latest, *m_latest); }
    // Every request numbered so far is overtaken.
    void drop() { ++*m_latest; }

private:
    std::shared_ptr<quint64> m_latest;
};

class Guard
{
public:
    // Holds always, until something is noted.
    Guard() = default;
    // Holds while object lives.
    explicit Guard(const QObject *object) { watch(object); }
    // Holds while the ticket is the latest of its kind (a numbered read).
    Guard(RequestTicket ticket) { follow(std::move(ticket)); }

    // The run writes to object: it holds only while object lives. A null object never holds.
    Guard &watch(const QObject *object)
    {
        m_objects.emplace_back(object);
        return *this;
    }
    // The run is the request of ticket: it holds only while no later request was numbered.
    Guard &follow(RequestTicket ticket)
    {
        m_tickets.push_back(std::move(ticket));
        return *this;
    }
    // A further condition, asked after the objects and tickets (so it may use the objects).
    Guard &require(std::function<bool()> still)
    {
        m_conditions.push_back(std::move(still));
        return *this;
    }

    bool holds() const
    {
        for (const QPointer<const QObject> &object : m_objects)
            if (object.isNull())
                return false;
        for (const RequestTicket &ticket : m_tickets)
            if (!ticket.current())
                return false;
        for (const std::function<bool()> &still : m_conditions)
            if (!still())
                return false;
        return true;
    }

    // Waits for task: its value while the guard still holds once it is done, else nothing.
    template<typename T> QCoro::Task<std::optional<T>> operator()(QCoro::Task<T> task) const
    {
        return _wait<T>(*this, std::move(task));
    }
    // Waits for a task that answers nothing: true while the guard still holds once it is done.
    QCoro::Task<bool> operator()(QCoro::Task<> task) const { return _waitDone(*this, std::move(task)); }

private:
    template<typename T> static QCoro::Task<std::optional<T>> _wait(Guard guard, QCoro::Task<T> task)
    {
        T value = co_await std::move(task);
        if (!guard.holds())
            co_return std::nullopt;
        co_return std::optional<T>(std::move(value));
    }
    static QCoro::Task<bool> _waitDone(Guard guard, QCoro::Task<> task);

    std::vector<QPointer<const QObject>> m_objects;
    std::vector<RequestTicket> m_tickets;
    std::vector<std::function<bool()>> m_conditions;
};
