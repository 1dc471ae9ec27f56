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
#include "task_outcome.h"

#include <QSet>
#include <QTest>
#include <type_traits>

#include <QCoro/QCoroTask>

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

// The rig's storage: made with the rig's clock where it takes one (a store with a time limit).
template<typename Store> Store makeRigStorage(Clock *clock)
{
    if constexpr (std::is_constructible_v<Store, Clock *>)
        return Store(clock);
    else
        return Store();
}

template<typename Store = MemorySecureStore> struct BasicClientRig
{
    FakeBackend backend;
    ManualClock clock;
    Store storage = makeRigStorage<Store>(&clock);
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
    template<typename V> bool settle(const TaskOutcome<V> &out, int timeoutMs = 5000)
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
