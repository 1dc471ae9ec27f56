#pragma once

// A client of the fake back-end with everything it needs, for tests of repositories and state
// holders over real sockets:
//
//   ClientRig rig;                                  // store in memory, monitor online
//   rig.backend.enqueue("GET", "/api/x", FakeAnswer::ok(1));
//   auto out = startTask(repo.read());              // runs at once
//   QVERIFY(rig.settle(*out));                      // drives retries on the manual clock
//   QCOMPARE(out->apiError()->message(), ...);

#include "core/api/api_client.h"
#include "core/network/network_monitor.h"
#include "core/platform/memory_secure_store.h"
#include "core/storage/session_store.h"

#include "fake_backend.h"
#include "manual_clock.h"
#include "scripted_connectivity_source.h"

#include <QSet>
#include <QTest>

#include <QCoro/QCoroTask>

#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

// Memory storage whose writes of the named keys fail, like a keychain that refuses.
class FailingSecureStore : public MemorySecureStore
{
public:
    QSet<QString> failingWrites;
    QCoro::Task<> write(QString key, QString value) override
    {
        if (failingWrites.contains(key))
            throw SecureStoreError("write refused: " + key.toStdString());
        co_await MemorySecureStore::write(std::move(key), std::move(value));
    }
};

// What a started task ended with.
template<typename T>
struct TaskOutcome
{
    bool done = false;
    std::optional<T> value;
    std::exception_ptr error;

    std::optional<ApiException> apiError() const { return errorAs<ApiException>(); }

    template<typename E>
    std::optional<E> errorAs() const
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
};

namespace detail {
template<typename T, typename V>
QCoro::Task<> captureTask(QCoro::Task<T> task, std::shared_ptr<TaskOutcome<V>> out)
{
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
            out->value = V{};
        } else {
            out->value = co_await std::move(task);
        }
    } catch (...) {
        out->error = std::current_exception();
    }
    out->done = true;
}
} // namespace detail

// Starts task (QCoro tasks run at once) and gives where its outcome will be.
template<typename T>
auto startTask(QCoro::Task<T> task)
{
    using V = std::conditional_t<std::is_void_v<T>, std::monostate, T>;
    auto out = std::make_shared<TaskOutcome<V>>();
    [[maybe_unused]] auto runner = detail::captureTask<T, V>(std::move(task), out);
    return out;
}

template<typename Store = MemorySecureStore>
struct BasicClientRig
{
    FakeBackend backend;
    ManualClock clock;
    Store storage;
    SessionStore session{&storage};
    ScriptedConnectivitySource connectivity;
    NetworkMonitor monitor{&connectivity};
    ApiClient api{ApiTransportSettings{backend.baseUrl()}, &session, &monitor, &clock};

    void goOffline()
    {
        connectivity.setReading(ScriptedConnectivitySource::Reading::Offline);
        QCoro::waitFor(monitor.start());
    }

    // Runs the event loop until out is done, moving the manual clock over the retry pauses between
    // read attempts (never over a connect or receive time-out).
    template<typename V>
    bool settle(const TaskOutcome<V> &out, int timeoutMs = 5000)
    {
        return QTest::qWaitFor(
            [&] {
                if (out.done)
                    return true;
                const qint64 due = clock.nextDueMs();
                if (due >= 0 && due - clock.monotonicMs() <= 1000) {
                    QTest::qWait(20); // the failed attempt's answer is in; only the pause is left
                    if (!out.done && clock.nextDueMs() == due)
                        clock.advance(due - clock.monotonicMs());
                }
                return out.done;
            },
            timeoutMs);
    }
};

using ClientRig = BasicClientRig<>;
