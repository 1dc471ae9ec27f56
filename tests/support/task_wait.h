#pragma once

#include <QCoro/QCoroTask>

#include <exception>
#include <utility>

// QCoro::waitFor never returns when the task raises (QCoro 0.8): run such tasks through this.
// Waits on a nested event loop until the task completes; gives what it raised, or null.
template<typename T> std::exception_ptr waitForFailure(QCoro::Task<T> &&task)
{
    std::exception_ptr failure;
    QCoro::waitFor([](QCoro::Task<T> running, std::exception_ptr &error) -> QCoro::Task<> {
        try {
            co_await std::move(running);
        } catch (...) {
            error = std::current_exception();
        }
    }(std::move(task), failure));
    return failure;
}

// True when the task raised an E.
template<typename E, typename T> bool raises(QCoro::Task<T> &&task)
{
    const std::exception_ptr failure = waitForFailure(std::move(task));
    if (!failure)
        return false;
    try {
        std::rethrow_exception(failure);
    } catch (const E &) {
        return true;
    } catch (...) {
        return false;
    }
}
