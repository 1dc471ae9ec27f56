#pragma once

// Starting a task in a test and reading what it ended with, without a nested event loop: the
// task runs while the test drives the fake back-end and the clock.
//
//   auto out = startTask(service.downloadAndVerify(info));
//   QVERIFY(QTest::qWaitFor([&] { return out->done; }));
//   QCOMPARE(out->errorText(), "下载超时，请检查网络后重试");
//   QCOMPARE(out->apiError()->message(), ...);

#include "core/api/api_exception.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <exception>
#include <memory>
#include <optional>
#include <type_traits>

template<typename T> struct TaskOutcome
{
    bool done = false;
    std::optional<T> value;
    std::exception_ptr error;

    // The text of what it raised (what()), "" when it raised nothing.
    QString errorText() const
    {
        if (!error)
            return QString();
        try {
            std::rethrow_exception(error);
        } catch (const std::exception &e) {
            return QString::fromUtf8(e.what());
        } catch (...) {
            return QStringLiteral("unknown error");
        }
    }

    // What it raised, when that was an E.
    template<typename E> std::optional<E> errorAs() const
    {
        if (!error)
            return std::nullopt;
        try {
            std::rethrow_exception(error);
        } catch (const E &e) {
            return e;
        } catch (...) {
        }
        return std::nullopt;
    }

    std::optional<ApiException> apiError() const { return errorAs<ApiException>(); }

    // True when it raised an E that satisfies check.
    template<typename E, typename Check> bool raised(Check check) const
    {
        const std::optional<E> e = errorAs<E>();
        return e && check(*e);
    }
};

namespace detail {

template<typename T>
QCoro::Task<> captureTask(QCoro::Task<T> task,
                          std::shared_ptr<TaskOutcome<std::conditional_t<std::is_void_v<T>, bool, T>>> out)
{
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
            out->value = true;
        } else {
            out->value = co_await std::move(task);
        }
    } catch (...) {
        out->error = std::current_exception();
    }
    out->done = true;
}

} // namespace detail

// The task is already running (QCoro tasks start eagerly); a Task<> gives value true on success.
template<typename T> auto startTask(QCoro::Task<T> &&task)
{
    using Value = std::conditional_t<std::is_void_v<T>, bool, T>;
    auto out = std::make_shared<TaskOutcome<Value>>();
    [[maybe_unused]] auto runner = detail::captureTask<T>(std::move(task), out);
    return out;
}
