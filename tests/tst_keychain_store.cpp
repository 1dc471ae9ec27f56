#include "core/platform/fallback_secure_store.h"
#include "core/platform/keychain_secure_store.h"
#include "core/storage/session_store.h"
#include "manual_clock.h"
#include "scripted_keychain.h"
#include "task_outcome.h"
#include "task_wait.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

// Runs the QtKeychain backend against a real Secret Service. Under CTest the entry keychain_store
// starts one (with_secret_service.sh sets CANTEEN_SECRET_SERVICE=1); keychain_store_without_service
// runs with no session bus at all (CANTEEN_SECRET_SERVICE=0). Run by hand elsewhere, the cases that
// need a service skip where none answers.

namespace {

QString testService()
{
    return QStringLiteral("canteen-desk-test-%1").arg(QCoreApplication::applicationPid());
}

// Why no keychain works here, or empty when one does (write and remove a probe entry).
QString keychainProblem()
{
    KeychainSecureStore keychain(testService());
    const auto failure = waitForFailure([](KeychainSecureStore &store) -> QCoro::Task<> {
        co_await store.write(QStringLiteral("probe"), QStringLiteral("1"));
        co_await store.remove(QStringLiteral("probe"));
    }(keychain));
    if (!failure)
        return {};
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    }
}

QByteArray expectedService()
{
    return qgetenv("CANTEEN_SECRET_SERVICE");
}

} // namespace

#define REQUIRE_SECRET_SERVICE()                                                                                       \
    do {                                                                                                               \
        const QString problem = keychainProblem();                                                                     \
        if (!problem.isEmpty()) {                                                                                      \
            if (expectedService() == "1")                                                                              \
                QFAIL(qPrintable(QStringLiteral("the wrapper started a secret service, yet: ") + problem));            \
            QSKIP(qPrintable(QStringLiteral("no secret service can be reached here (") + problem                       \
                             + QStringLiteral("); run under tests/with_secret_service.sh")));                          \
        }                                                                                                              \
    } while (false)

class KeychainStoreTest : public QObject
{
    Q_OBJECT
private slots:
    void keychainKeepsEntriesByKey()
    {
        REQUIRE_SECRET_SERVICE();
        KeychainSecureStore keychain(testService());
        const QString key = QStringLiteral("auth_token");

        QCOMPARE(QCoro::waitFor(keychain.read(key)), std::nullopt); // missing is none, not a failure
        QVERIFY(!waitForFailure(keychain.remove(key))); // so is removing what is missing

        const QString token = QStringLiteral("Bearer-ish 令牌 +/=&\"'");
        QVERIFY(!waitForFailure(keychain.write(key, token)));
        QVERIFY(!waitForFailure(keychain.write(QStringLiteral("shop_id"), QStringLiteral("12"))));
        QCOMPARE(QCoro::waitFor(keychain.read(key)), std::optional<QString>(token));

        // Another store on the same service sees it (the keychain, not this object, holds it) ...
        KeychainSecureStore sameService(testService());
        QCOMPARE(QCoro::waitFor(sameService.read(key)), std::optional<QString>(token));
        // ... another service does not.
        KeychainSecureStore otherService(testService() + QStringLiteral("-other"));
        QCOMPARE(QCoro::waitFor(otherService.read(key)), std::nullopt);

        QVERIFY(!waitForFailure(keychain.write(key, QStringLiteral("second"))));
        QCOMPARE(QCoro::waitFor(sameService.read(key)), std::optional<QString>(QStringLiteral("second")));

        QVERIFY(!waitForFailure(keychain.remove(key)));
        QCOMPARE(QCoro::waitFor(keychain.read(key)), std::nullopt);
        QCOMPARE(QCoro::waitFor(keychain.read(QStringLiteral("shop_id"))),
                 std::optional<QString>(QStringLiteral("12")));
        QVERIFY(!waitForFailure(keychain.remove(QStringLiteral("shop_id"))));
    }

    void sessionSurvivesARestartInTheKeychain()
    {
        REQUIRE_SECRET_SERVICE();
        const QString service = testService() + QStringLiteral("-session");
        {
            FallbackSecureStore storage(std::make_unique<KeychainSecureStore>(service), Clock::system());
            SessionStore store(&storage);
            QVERIFY(!waitForFailure(store.save(QStringLiteral("tok-keychain"))));
            QVERIFY(!waitForFailure(store.saveSubShopId(8)));
            QVERIFY(!waitForFailure(store.saveIgnoredUpdateCode(31)));
            QCOMPARE(storage.choice(), FallbackSecureStore::Choice::Keychain);
        }
        // A new run: new storage objects over the same keychain service.
        FallbackSecureStore storage(std::make_unique<KeychainSecureStore>(service), Clock::system());
        SessionStore restarted(&storage);
        QVERIFY(!waitForFailure(restarted.load()));
        QCOMPARE(restarted.token(), std::optional<QString>(QStringLiteral("tok-keychain")));
        QCOMPARE(storage.choice(), FallbackSecureStore::Choice::Keychain); // the stored token shows it works
        QCOMPARE(restarted.subShopId(), std::optional<qint64>(8));

        QVERIFY(!waitForFailure(restarted.clear()));
        KeychainSecureStore keychain(service);
        QCOMPARE(QCoro::waitFor(keychain.read(QString::fromLatin1(SessionStore::kAuthToken))), std::nullopt);
        QCOMPARE(QCoro::waitFor(keychain.read(QString::fromLatin1(SessionStore::kIgnoredUpdateCode))),
                 std::optional<QString>(QStringLiteral("31")));
        QVERIFY(!waitForFailure(keychain.remove(QString::fromLatin1(SessionStore::kIgnoredUpdateCode))));
    }

    void withoutSecretServiceTheSessionLivesInMemory()
    {
        const QString problem = keychainProblem();
        if (problem.isEmpty()) {
            if (expectedService() == "0")
                QFAIL("a keychain answered although no session bus should be reachable");
            QSKIP("a keychain works here; keychain_store_without_service runs this case");
        }

        // The real backend fails with an error, not with "not found" and not by hanging.
        KeychainSecureStore keychain(testService());
        QVERIFY(raises<SecureStoreError>(keychain.write(QStringLiteral("auth_token"), QStringLiteral("t"))));

        FallbackSecureStore storage(std::make_unique<KeychainSecureStore>(testService()), Clock::system());
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("no keychain works on this machine")));
        SessionStore store(&storage);
        QVERIFY(!waitForFailure(store.save(QStringLiteral("tok-memory"))));
        QCOMPARE(storage.choice(), FallbackSecureStore::Choice::Memory);

        SessionStore sameRun(&storage);
        QVERIFY(!waitForFailure(sameRun.load()));
        QCOMPARE(sameRun.token(), std::optional<QString>(QStringLiteral("tok-memory")));
    }

    // When a session bus can be reached: by its address, by the socket in the runtime folder, or
    // by starting one for the X display, which takes dbus-launch.
    void whenASessionBusCanBeReached_data()
    {
        QTest::addColumn<bool>("address");
        QTest::addColumn<bool>("runtimeBus");
        QTest::addColumn<bool>("display");
        QTest::addColumn<bool>("dbusLaunch");
        QTest::addColumn<bool>("reachable");
        QTest::newRow("nothing") << false << false << false << false << false;
        QTest::newRow("an address") << true << false << false << false << true;
        QTest::newRow("a bus in the runtime folder") << false << true << false << false << true;
        QTest::newRow("a display and dbus-launch") << false << false << true << true << true;
        QTest::newRow("a display without dbus-launch") << false << false << true << false << false;
        QTest::newRow("dbus-launch without a display") << false << false << false << true << false;
    }
    void whenASessionBusCanBeReached()
    {
        QFETCH(bool, address);
        QFETCH(bool, runtimeBus);
        QFETCH(bool, display);
        QFETCH(bool, dbusLaunch);
        QFETCH(bool, reachable);
        const QByteArray names[] = {"DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR", "DISPLAY", "PATH"};
        QList<std::optional<QByteArray>> saved;
        for (const QByteArray &name : names)
            saved.append(qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt);
        const auto restore = qScopeGuard([&] {
            for (int i = 0; i < saved.size(); ++i) {
                if (saved[i])
                    qputenv(names[i], *saved[i]);
                else
                    qunsetenv(names[i]);
            }
        });
        QTemporaryDir runtime;
        QTemporaryDir bin;
        QVERIFY(runtime.isValid() && bin.isValid());
        if (runtimeBus) {
            QFile socket(runtime.filePath(QStringLiteral("bus")));
            QVERIFY(socket.open(QIODevice::WriteOnly));
        }
        if (dbusLaunch) {
            QFile launcher(bin.filePath(QStringLiteral("dbus-launch")));
            QVERIFY(launcher.open(QIODevice::WriteOnly));
            launcher.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        }
        if (address)
            qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/run/user/1000/bus");
        else
            qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
        if (display)
            qputenv("DISPLAY", ":99");
        else
            qunsetenv("DISPLAY");
        qputenv("PATH", bin.path().toLocal8Bit());
        QCOMPARE(KeychainSecureStore::sessionBusReachable(), reachable);
    }

    // Where no session bus can be found (no address, none in the runtime folder, no X display),
    // every call fails at once with the reason, and the keychain libraries are never loaded: a
    // desk without a desktop session starts without them. keychain_store_without_bus runs this.
    void withoutASessionBusNothingIsLoaded()
    {
        if (expectedService() != "nobus")
            QSKIP("keychain_store_without_bus runs this case");
        QVERIFY(!KeychainSecureStore::sessionBusReachable());

        KeychainSecureStore keychain(testService());
        const std::exception_ptr failures[] = {
            waitForFailure(keychain.read(QStringLiteral("auth_token"))),
            waitForFailure(keychain.write(QStringLiteral("auth_token"), QStringLiteral("t"))),
            waitForFailure(keychain.remove(QStringLiteral("auth_token"))),
        };
        for (const auto &failure : failures) {
            QVERIFY(failure);
            try {
                std::rethrow_exception(failure);
            } catch (const SecureStoreError &e) {
                QVERIFY2(QString::fromUtf8(e.what()).contains(QStringLiteral("no session bus")), e.what());
            }
        }

        FallbackSecureStore storage(std::make_unique<KeychainSecureStore>(testService()), Clock::system());
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("no keychain works on this machine.*no session bus")));
        SessionStore store(&storage);
        QVERIFY(!waitForFailure(store.load()));
        QVERIFY(!store.isLoggedIn());
        QCOMPARE(storage.choice(), FallbackSecureStore::Choice::Memory);

        QFile maps(QStringLiteral("/proc/self/maps"));
        QVERIFY(maps.open(QIODevice::ReadOnly));
        const QByteArray mapped = maps.readAll();
        QVERIFY2(!mapped.contains("libsecret"), "libsecret was loaded");
        QVERIFY2(!mapped.contains("libgio-2.0"), "GLib's GIO was loaded");
    }

    // A start without a stored session only reads: nothing is written to find out whether the
    // keychain works. The first write decides: kept where it works; where it fails (a Secret
    // Service without a keyring) the store turns to memory, once, for every call from then on,
    // also those that were already waiting.
    void theFirstWriteDecides_data()
    {
        QTest::addColumn<bool>("writable");
        QTest::newRow("keychain that works") << true;
        QTest::newRow("keychain that fails writes") << false;
    }
    void theFirstWriteDecides()
    {
        QFETCH(bool, writable);
        auto owned = std::make_unique<ScriptedKeychain>(writable ? ScriptedKeychain::Behaviour::Works
                                                                 : ScriptedKeychain::Behaviour::FailsWrites);
        ScriptedKeychain *keychain = owned.get();
        ManualClock clock;
        FallbackSecureStore storage(std::move(owned), &clock);
        SessionStore store(&storage);

        QVERIFY(!waitForFailure(store.load()));
        QVERIFY(!store.isLoggedIn());
        QCOMPARE(keychain->writes + keychain->removes, 0);
        QCOMPARE(storage.choice(), FallbackSecureStore::Choice::Undecided);

        QTest::failOnWarning(QRegularExpression(QStringLiteral("no keychain works on this machine")));
        if (!writable)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("no keychain works on this machine")));
        auto first = storage.write(QStringLiteral("a"), QStringLiteral("1"));
        auto second = storage.write(QStringLiteral("b"), QStringLiteral("2"));
        auto third = storage.read(QStringLiteral("a"));
        QVERIFY(!waitForFailure(std::move(first)));
        QVERIFY(!waitForFailure(std::move(second)));
        QCOMPARE(QCoro::waitFor(std::move(third)), std::optional<QString>(QStringLiteral("1")));
        QCOMPARE(QCoro::waitFor(storage.read(QStringLiteral("b"))), std::optional<QString>(QStringLiteral("2")));

        QCOMPARE(storage.choice(),
                 writable ? FallbackSecureStore::Choice::Keychain : FallbackSecureStore::Choice::Memory);
        // Where writes fail, the keychain saw the first write only, nothing after it.
        QCOMPARE(keychain->writes, writable ? 2 : 1);
        QCOMPARE(keychain->values.value(QStringLiteral("b")), writable ? QStringLiteral("2") : QString());
    }

    // A keychain that never answers (a locked keyring whose password prompt nobody answers) is
    // waited for up to the limit on the clock and no longer: the call is then answered from memory,
    // with one warning, and so is every later one; the keychain's late answer changes nothing.
    void aKeychainThatNeverAnswersIsLeftAtItsLimit()
    {
        auto owned = std::make_unique<ScriptedKeychain>(ScriptedKeychain::Behaviour::Hangs);
        ScriptedKeychain *keychain = owned.get();
        keychain->values.insert(QStringLiteral("auth_token"), QStringLiteral("tok-locked"));
        ManualClock clock;
        FallbackSecureStore storage(std::move(owned), &clock);

        auto token = startTask(storage.read(QStringLiteral("auth_token")));
        auto waiting = startTask(storage.write(QStringLiteral("shop_id"), QStringLiteral("2")));
        QTest::qWait(20);
        clock.advance(FallbackSecureStore::answerLimit.count() - 1);
        QTest::qWait(20);
        QVERIFY(!token->done);
        QVERIFY(!waiting->done);

        QTest::failOnWarning(QRegularExpression(QStringLiteral("no keychain works on this machine")));
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("no keychain works on this machine.*did not answer")));
        clock.advance(1);
        QTRY_VERIFY(token->done && waiting->done);
        QVERIFY(!token->error && !waiting->error);
        QVERIFY(token->value.has_value() && !token->value->has_value()); // memory has no token
        QCOMPARE(storage.choice(), FallbackSecureStore::Choice::Memory);
        QCOMPARE(keychain->calls(), 1); // the call that waited for the first one never reached it

        keychain->release();
        QTest::qWait(20);
        QCOMPARE(QCoro::waitFor(storage.read(QStringLiteral("shop_id"))), std::optional<QString>(QStringLiteral("2")));
        QCOMPARE(QCoro::waitFor(storage.read(QStringLiteral("auth_token"))), std::nullopt);
        QCOMPARE(keychain->calls(), 1);
    }
};

QTEST_GUILESS_MAIN(KeychainStoreTest)
#include "tst_keychain_store.moc"
