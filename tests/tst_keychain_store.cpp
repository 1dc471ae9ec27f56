#include "core/platform/fallback_secure_store.h"
#include "core/platform/keychain_secure_store.h"
#include "core/storage/session_store.h"
#include "task_wait.h"

#include <QCoreApplication>
#include <QRegularExpression>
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

// A keychain that answers reads ("not found") but fails every write: a Secret Service without a
// keyring to write into. Counts the writes it was asked for.
class WritelessKeychain : public SecureStore
{
public:
    int writes = 0;
    QCoro::Task<std::optional<QString>> read(QString) override { co_return std::nullopt; }
    QCoro::Task<> write(QString, QString) override
    {
        ++writes;
        throw SecureStoreError("Object does not exist at path /org/freedesktop/secrets/collection/login");
    }
    QCoro::Task<> remove(QString) override { co_return; }
};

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
            FallbackSecureStore storage(std::make_unique<KeychainSecureStore>(service));
            SessionStore store(&storage);
            QVERIFY(!waitForFailure(store.save(QStringLiteral("tok-keychain"))));
            QVERIFY(!waitForFailure(store.saveSubShopId(8)));
            QVERIFY(!waitForFailure(store.saveIgnoredUpdateCode(31)));
            QCOMPARE(storage.choice(), FallbackSecureStore::Choice::Keychain);
        }
        // A new run: new storage objects over the same keychain service.
        FallbackSecureStore storage(std::make_unique<KeychainSecureStore>(service));
        SessionStore restarted(&storage);
        QVERIFY(!waitForFailure(restarted.load()));
        QCOMPARE(restarted.token(), std::optional<QString>(QStringLiteral("tok-keychain")));
        QCOMPARE(restarted.subShopId(), std::optional<qint64>(8));

        QVERIFY(!waitForFailure(restarted.clear()));
        KeychainSecureStore keychain(service);
        QCOMPARE(QCoro::waitFor(keychain.read(QString::fromLatin1(SessionStore::kAuthToken))), std::nullopt);
        QCOMPARE(QCoro::waitFor(keychain.read(QString::fromLatin1(SessionStore::kIgnoredUpdateCode))),
                 std::optional<QString>(QStringLiteral("31")));
        // The probe leaves nothing behind.
        QCOMPARE(QCoro::waitFor(keychain.read(QString::fromLatin1(FallbackSecureStore::kProbeKey))), std::nullopt);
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

        FallbackSecureStore storage(std::make_unique<KeychainSecureStore>(testService()));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("no keychain works on this machine")));
        SessionStore store(&storage);
        QVERIFY(!waitForFailure(store.save(QStringLiteral("tok-memory"))));
        QCOMPARE(storage.choice(), FallbackSecureStore::Choice::Memory);

        SessionStore sameRun(&storage);
        QVERIFY(!waitForFailure(sameRun.load()));
        QCOMPARE(sameRun.token(), std::optional<QString>(QStringLiteral("tok-memory")));
    }

    // Decided once: a keychain that reads but cannot write is not chosen, and operations that arrive
    // while the probe runs all wait for it.
    void fallbackProbesOnceWithAWrite()
    {
        auto writeless = std::make_unique<WritelessKeychain>();
        WritelessKeychain *keychain = writeless.get();
        FallbackSecureStore storage(std::move(writeless));
        QCOMPARE(storage.choice(), FallbackSecureStore::Choice::Undecided);

        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("no keychain works on this machine")));
        auto first = storage.write(QStringLiteral("a"), QStringLiteral("1"));
        auto second = storage.write(QStringLiteral("b"), QStringLiteral("2"));
        auto third = storage.read(QStringLiteral("a"));
        QVERIFY(!waitForFailure(std::move(first)));
        QVERIFY(!waitForFailure(std::move(second)));
        QCOMPARE(QCoro::waitFor(std::move(third)), std::optional<QString>(QStringLiteral("1")));
        QCOMPARE(QCoro::waitFor(storage.read(QStringLiteral("b"))), std::optional<QString>(QStringLiteral("2")));

        QCOMPARE(storage.choice(), FallbackSecureStore::Choice::Memory);
        QCOMPARE(keychain->writes, 1); // the probe only; nothing of the session went to it
    }
};

QTEST_GUILESS_MAIN(KeychainStoreTest)
#include "tst_keychain_store.moc"
