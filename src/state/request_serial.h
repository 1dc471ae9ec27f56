#pragma once

#include "core/api/api_exception.h"
#include "data/models/model_read_error.h"

#include <QString>
#include <QtGlobal>

#include <QCoro/QCoroTask>

#include <exception>
#include <memory>
#include <optional>
#include <utility>

// Numbered requests of one kind (a lookup, a list read): only the answer to the latest one may be
// written. A holder keeps a RequestSerial beside its state and reads through awaitRead():
//
//   const RequestTicket ticket = m_lookups.next();
//   _update([](State &s) { s.looking = true; });
//   QCoro::Task<Found> read = m_repository->find(...);
//   QCoro::Task<ReadAnswer<Found>> waiting = awaitRead(ticket, std::move(read));
//   const ReadAnswer<Found> answer = co_await std::move(waiting);
//   if (answer.dropped())
//       co_return; // overtaken, or the holder is gone: touch nothing
//   _update([&](State &s) { s.looking = false; s.found = answer.value; }, answer.toast());
//   answer.rethrow();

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

// Numbers the requests of one kind. It goes with its holder, and with it every ticket it gave.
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

// What came back for one numbered request.
template<typename T> struct ReadAnswer
{
    enum class Kind {
        // The answer arrived: `value` holds it.
        Value,
        // The back-end refused or could not be reached: `message` is its text.
        Failed,
        // The answer came but could not be read (`message` is what the cashier is told, and what
        // was shown stays), or an error of another kind, which rethrow() raises.
        Broken,
        // The request was overtaken by a later one (or its holder went away).
        Dropped,
    };

    Kind kind = Kind::Dropped;
    std::optional<T> value;
    QString message;
    std::exception_ptr error;

    bool dropped() const { return kind == Kind::Dropped; }
    bool broken() const { return kind == Kind::Broken; }
    // The message for the holder's toast: the back-end's text of a failed read, or what the cashier
    // is told of an answer that could not be read.
    std::optional<QString> toast() const
    {
        if (kind == Kind::Failed || (kind == Kind::Broken && !error))
            return message;
        return std::nullopt;
    }
    // Raises an error of another kind, once the holder has settled its flags.
    void rethrow() const
    {
        if (error)
            std::rethrow_exception(error);
    }
};

// Waits for one read and says what came back for the ticket. The back-end's error and an answer that
// could not be read are turned into a message; an error of another kind comes back as Broken, to be
// raised once the holder has settled its flags, or is raised here when the answer is dropped anyway.
template<typename T> QCoro::Task<ReadAnswer<T>> awaitRead(RequestTicket ticket, QCoro::Task<T> read)
{
    ReadAnswer<T> answer;
    try {
        answer.value = co_await std::move(read);
        answer.kind = ReadAnswer<T>::Kind::Value;
    } catch (const ApiException &e) {
        answer.kind = ReadAnswer<T>::Kind::Failed;
        answer.message = e.message();
    } catch (const ModelReadError &e) {
        answer.kind = ReadAnswer<T>::Kind::Broken;
        answer.message = e.userMessage();
    } catch (...) {
        answer.kind = ReadAnswer<T>::Kind::Broken;
        answer.error = std::current_exception();
    }
    if (!ticket.current()) {
        answer.rethrow();
        co_return ReadAnswer<T>{};
    }
    co_return answer;
}

// True once a request that answers nothing is done; its error passes on.
QCoro::Task<bool> doneOf(QCoro::Task<> send);

// awaitRead() for a request that answers nothing: `value` is true once it is done.
QCoro::Task<ReadAnswer<bool>> awaitDone(RequestTicket ticket, QCoro::Task<> send);
