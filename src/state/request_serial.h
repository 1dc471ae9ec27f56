#pragma once

#include "core/api/api_exception.h"
#include "core/async/guard.h"
#include "data/models/model_read_error.h"

#include <QString>
#include <QtGlobal>

#include <QCoro/QCoroTask>

#include <exception>
#include <memory>
#include <optional>
#include <utility>

// A numbered read: the guard (a RequestTicket, core/async/guard.h, with whatever else the read
// depends on) says whether its answer may still be written. A holder keeps a RequestSerial beside
// its state and reads through StateHolder::_read / _readInto, which wait through awaitRead():
//
//   _readInto(m_lookups.next(), &State::looking, &State::found, m_repository->find(...));
//
// awaitRead() is the guard's wait for a read whose failure is part of its answer: the back-end's
// refusal and an unreadable answer come back as a message for the toast rather than raised.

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
        // The read's guard no longer held once it was answered (overtaken by a later one, its
        // holder gone).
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

// Waits for one read and says what came back while the guard holds. The back-end's error and an answer that
// could not be read are turned into a message; an error of another kind comes back as Broken, to be
// raised once the holder has settled its flags, or is raised here when the answer is dropped anyway.
template<typename T> QCoro::Task<ReadAnswer<T>> awaitRead(Guard guard, QCoro::Task<T> read)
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
    if (!guard.holds()) {
        answer.rethrow();
        co_return ReadAnswer<T>{};
    }
    co_return answer;
}

// True once a request that answers nothing is done; its error passes on.
QCoro::Task<bool> doneOf(QCoro::Task<> send);

// awaitRead() for a request that answers nothing: `value` is true once it is done.
QCoro::Task<ReadAnswer<bool>> awaitDone(Guard guard, QCoro::Task<> send);
