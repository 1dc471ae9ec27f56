/*
 * Checks how SessionStore keeps the sign-in and a few desk settings, both in memory and as text in
 * a SecureStore. Most tests put a store over a storage double, await each task with
 * QCoro::waitFor(), and then compare the getters with the raw stored texts. A restart is played by
 * building a second SessionStore over the same storage and calling load(). One double holds its
 * writes back so that a test can look at the state between memory and storage, and another fails
 * each operation.
 */
#include "core/api/api_exception.h"
#include "core/platform/clock.h"
#include "core/platform/fallback_secure_store.h"
#include "core/platform/file_note_store.h"
#include "core/platform/memory_secure_store.h"
#include "core/storage/session_store.h"
#include "task_wait.h"

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTask>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

namespace {

// Turns the store's key constants into the QString that the storage map is looked up with.
QString k(const char *key)
{
    return QString::fromLatin1(key);
}

// Memory storage whose writes and removals wait while it is held.
class HeldSecureStore : public QObject, public MemorySecureStore
{
    Q_OBJECT
public:
    // Key and value are taken by value, so the coroutine owns them while it is suspended;
    // references could dangle once the caller has moved on.
    QCoro::Task<> write(QString key, QString value) override
    {
        // The flag is checked again after each wake-up, so a hold() that comes before the
        // coroutine resumes keeps the write waiting.
        while (m_held)
            co_await qCoro(this, &HeldSecureStore::released);
        co_await MemorySecureStore::write(key, value);
    }
    QCoro::Task<> remove(QString key) override
    {
        while (m_held)
            co_await qCoro(this, &HeldSecureStore::released);
        co_await MemorySecureStore::remove(key);
    }
    void hold() { m_held = true; }
    void release()
    {
        // The flag has to drop before the signal goes out: a waiter resumed while it was still
        // true would go round the loop and wait for a second release.
        m_held = false;
        emit released();
    }
signals:
    void released();

private:
    // Starts held, so the first save in a test waits without a call to hold().
    bool m_held = true;
};

// Storage that fails every operation, as a broken keychain would.
class BrokenSecureStore : public SecureStore
{
public:
    // These bodies contain no co_await or co_return, so they are plain functions: the exception
    // leaves the call itself, before there is a task to await.
    QCoro::Task<std::optional<QString>> read(QString) override { throw SecureStoreError("keychain locked"); }
    QCoro::Task<> write(QString, QString) override { throw SecureStoreError("keychain locked"); }
    QCoro::Task<> remove(QString) override { throw SecureStoreError("keychain locked"); }
};

} // namespace

// Each slot builds its own storage, so the slots do not see each other's values. The exception to
// local state is pendingPaymentsOutliveARestartWithoutAKeychain(), which sets the process-wide
// default store and uses the shared instance.
class SessionStoreTest : public QObject
{
    Q_OBJECT
private slots:
    void valuesSurviveARestart()
    {
        MemorySecureStore storage;
        {
            // The inner scope destroys this store before the next one is built, so what the second
            // one knows can only have come from storage.
            SessionStore store(&storage);
            QCoro::waitFor(store.save(QStringLiteral("tok-abc")));
            QCoro::waitFor(store.saveShopId(12));
            QCoro::waitFor(store.saveSubShopId(34));
            QCoro::waitFor(store.saveIgnoredUpdateCode(207));
            QCoro::waitFor(store.saveLastUpdatePromptAt(QDateTime(QDate(2026, 12, 15), QTime(9, 30))));
        }
        SessionStore restarted(&storage);
        // Building a store reads nothing yet; the stored token counts only after load().
        QVERIFY(!restarted.isLoggedIn());
        QCoro::waitFor(restarted.load());
        QVERIFY(restarted.isLoggedIn());
        QCOMPARE(restarted.token(), std::optional<QString>(QStringLiteral("tok-abc")));
        QCOMPARE(restarted.subShopId(), std::optional<qint64>(34));
        QCOMPARE(QCoro::waitFor(restarted.ignoredUpdateCode()), std::optional<qint64>(207));
        QCOMPARE(QCoro::waitFor(restarted.lastUpdatePromptAt()),
                 std::optional<QDateTime>(QDateTime(QDate(2026, 12, 15), QTime(9, 30))));

        // The whole stored format, as text.
        QCOMPARE(storage.values().value(k(SessionStore::kAuthToken)), QStringLiteral("tok-abc"));
        // No call above passes an admin id. The "0" is written along with the sign-in, as
        // adminIdIsAlwaysZero() shows with save() alone.
        QCOMPARE(storage.values().value(k(SessionStore::kAdminId)), QStringLiteral("0"));
        QCOMPARE(storage.values().value(k(SessionStore::kShopId)), QStringLiteral("12"));
        QCOMPARE(storage.values().value(k(SessionStore::kSubShopId)), QStringLiteral("34"));
        QCOMPARE(storage.values().value(k(SessionStore::kIgnoredUpdateCode)), QStringLiteral("207"));
        // Written in ISO form with milliseconds and without a zone, so it is read back as local
        // time, the same as the QDateTime built above.
        QCOMPARE(storage.values().value(k(SessionStore::kUpdatePromptAt)), QStringLiteral("2026-12-15T09:30:00.000"));
    }

    void adminIdIsAlwaysZero()
    {
        MemorySecureStore storage;
        // A leftover id from before must be overwritten: with an empty storage the test could not
        // tell a replaced value from a newly written one.
        storage.setValue(k(SessionStore::kAdminId), QStringLiteral("5821"));
        SessionStore store(&storage);
        QCoro::waitFor(store.save(QStringLiteral("another-account")));
        QCOMPARE(storage.values().value(k(SessionStore::kAdminId)), QStringLiteral("0"));
    }

    void clearKeepsUpdateAndVoiceKeys()
    {
        MemorySecureStore storage;
        // Set directly in storage, because the point is only that clear() leaves a key alone that
        // this store was not asked to write.
        storage.setValue(k(SessionStore::kKdsVoiceEnabled), QStringLiteral("0"));
        SessionStore store(&storage);
        QCoro::waitFor(store.save(QStringLiteral("tok")));
        QCoro::waitFor(store.saveShopId(1));
        QCoro::waitFor(store.saveSubShopId(2));
        QCoro::waitFor(store.saveIgnoredUpdateCode(9));
        QCoro::waitFor(store.saveLastUpdatePromptAt(QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5))));

        QCoro::waitFor(store.clear());
        QVERIFY(!store.isLoggedIn());
        QCOMPARE(store.subShopId(), std::nullopt);

        const QStringList kept{k(SessionStore::kUpdatePromptAt), k(SessionStore::kIgnoredUpdateCode),
                               k(SessionStore::kKdsVoiceEnabled)};
        // The whole key list is compared, not single keys, so a session key that clear() forgets
        // makes the test fail as well. Both lists are sorted so that the storage's key order does
        // not matter.
        auto remaining = storage.values().keys();
        std::sort(remaining.begin(), remaining.end());
        auto expected = kept;
        std::sort(expected.begin(), expected.end());
        QCOMPARE(remaining, expected);

        // Checks storage through a second store: the getters above would also look signed out if
        // clear() had emptied memory alone.
        SessionStore restarted(&storage);
        QCoro::waitFor(restarted.load());
        QVERIFY(!restarted.isLoggedIn());
        QCOMPARE(restarted.subShopId(), std::nullopt);
    }

    // The HTTP client reads token and sub-shop from memory on every request: they must change before
    // the slower storage writes have completed.
    void memoryChangesBeforeStorage()
    {
        HeldSecureStore storage;
        SessionStore store(&storage);

        // A QCoro task starts running when it is called and goes on to its first real suspension,
        // here the held write. Whatever save() does before that write is therefore visible as soon
        // as the call returns.
        auto saving = store.save(QStringLiteral("fresh"));
        QVERIFY(store.isLoggedIn());
        QVERIFY(!storage.values().contains(k(SessionStore::kAuthToken)));
        // The storage stays open after this, so the further write that save() makes for the admin
        // id passes without another release.
        storage.release();
        QCoro::waitFor(std::move(saving));
        QCOMPARE(storage.values().value(k(SessionStore::kAuthToken)), QStringLiteral("fresh"));

        // Held again before the next call; otherwise the write would finish at once and there
        // would be no moment in between to look at.
        storage.hold();
        auto choosing = store.saveSubShopId(7);
        QCOMPARE(store.subShopId(), std::optional<qint64>(7));
        storage.release();
        QCoro::waitFor(std::move(choosing));

        storage.hold();
        // Choosing no sub-shop removes the key instead of storing an empty text. While the removal
        // waits, memory already says none and the old "7" is still stored.
        auto unchoosing = store.saveSubShopId(std::nullopt);
        QCOMPARE(store.subShopId(), std::nullopt);
        QVERIFY(storage.values().contains(k(SessionStore::kSubShopId)));
        storage.release();
        QCoro::waitFor(std::move(unchoosing));
        QVERIFY(!storage.values().contains(k(SessionStore::kSubShopId)));

        storage.hold();
        auto clearing = store.clear();
        QVERIFY(!store.isLoggedIn());
        QVERIFY(!storage.values().isEmpty());
        storage.release();
        QCoro::waitFor(std::move(clearing));
        // Nothing but session keys was written in this test, so a complete clear() leaves the
        // storage empty, the admin id included.
        QVERIFY(storage.values().isEmpty());
    }

    // QTest calls the function with the _data suffix first, then runs the slot of the same name
    // once for each row.
    void isLoggedIn_data()
    {
        QTest::addColumn<std::optional<QString>>("stored");
        QTest::addColumn<bool>("loggedIn");
        QTest::newRow("missing") << std::optional<QString>() << false;
        QTest::newRow("empty token") << std::optional<QString>(QString()) << false;
        QTest::newRow("token") << std::optional<QString>(QStringLiteral("t")) << true;
        // The equals signs stand at the end, the one place they are accepted; "a=b" is refused in
        // savesOnlyABearerToken_data().
        QTest::newRow("every character a bearer token may hold")
            << std::optional<QString>(QStringLiteral("AZaz09-._~+/==")) << true;
        // A tampered store: the token would add headers of its own to every request.
        QTest::newRow("token with a line break")
            << std::optional<QString>(QStringLiteral("t\r\nX-Injected: yes")) << false;
        QTest::newRow("token with a blank") << std::optional<QString>(QStringLiteral("t X")) << false;
        QTest::newRow("token with a letter outside ASCII") << std::optional<QString>(QStringLiteral("tö")) << false;
    }
    void isLoggedIn()
    {
        QFETCH(std::optional<QString>, stored);
        QFETCH(bool, loggedIn);
        MemorySecureStore storage;
        // The "missing" row leaves the key out altogether, which is a different case from a key
        // with an empty text.
        if (stored)
            storage.setValue(k(SessionStore::kAuthToken), *stored);
        SessionStore store(&storage);
        // The token was put into storage without save(), so the rows test the check made on
        // reading. It has to exist apart from the one in save(), since stored text can change
        // between runs.
        QCoro::waitFor(store.load());
        QCOMPARE(store.isLoggedIn(), loggedIn);
    }

    // A token that is no bearer token is refused before anything is kept: nothing is stored, and
    // the desk is signed out (a token signed in before is gone from memory as well).
    void savesOnlyABearerToken_data()
    {
        QTest::addColumn<QString>("token");
        QTest::addColumn<bool>("kept");
        QTest::newRow("bearer token") << QStringLiteral("eyJh.bGc-_~+/=") << true;
        QTest::newRow("line break and a header") << QStringLiteral("t\r\nX-Injected: yes") << false;
        QTest::newRow("line feed") << QStringLiteral("t\nX") << false;
        QTest::newRow("equals sign inside") << QStringLiteral("a=b") << false;
    }
    void savesOnlyABearerToken()
    {
        QFETCH(QString, token);
        QFETCH(bool, kept);
        MemorySecureStore storage;
        SessionStore store(&storage);
        QCoro::waitFor(store.save(QStringLiteral("earlier")));
        // Takes the earlier token out of storage but not out of memory. With that, a key found at
        // the end can only come from the refused save, while isLoggedIn() still shows whether
        // memory was reset.
        QCoro::waitFor(storage.remove(k(SessionStore::kAuthToken)));
        if (kept) {
            QCoro::waitFor(store.save(token));
            QCOMPARE(store.token(), std::optional<QString>(token));
            QCOMPARE(storage.values().value(k(SessionStore::kAuthToken)), token);
            return;
        }
        // Awaits the task and hands back its exception, so that both type and message can be
        // checked below; a save that succeeded would fail the QVERIFY.
        const std::exception_ptr failure = waitForFailure(store.save(token));
        QVERIFY(failure);
        try {
            std::rethrow_exception(failure);
        } catch (const ApiException &e) {
            // The text is compared exactly because it is the message of the refusal; a changed
            // wording has to be changed here too.
            QCOMPARE(e.message(), QStringLiteral("登录失败：服务端返回的登录凭证无效"));
        } catch (...) {
            QFAIL("not the sign-in's refusal");
        }
        QVERIFY(!store.isLoggedIn());
        QVERIFY(!storage.values().contains(k(SessionStore::kAuthToken)));
    }

    // Stored numbers: "sub_shop_id" and "ignored_update_code" read as whole decimal numbers or none.
    void storedNumbers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<qint64>>("value");
        QTest::newRow("whole") << QStringLiteral("42") << std::optional<qint64>(42);
        QTest::newRow("leading zeros") << QStringLiteral("007") << std::optional<qint64>(7);
        // Only the form of the number is checked, not its sense: a negative id is read as it
        // stands.
        QTest::newRow("negative") << QStringLiteral("-3") << std::optional<qint64>(-3);
        QTest::newRow("empty") << QString() << std::optional<qint64>();
        QTest::newRow("fraction") << QStringLiteral("12.5") << std::optional<qint64>();
        // QString::toLongLong() alone skips blanks around a number and would give 12, so the
        // reader has to be stricter than that call.
        QTest::newRow("blanks") << QStringLiteral(" 12 ") << std::optional<qint64>();
        QTest::newRow("letters") << QStringLiteral("12a") << std::optional<qint64>();
        QTest::newRow("sign only") << QStringLiteral("-") << std::optional<qint64>();
        QTest::newRow("full-width digits") << QStringLiteral("１２") << std::optional<qint64>();
        // Twenty digits, above the qint64 maximum of 9223372036854775807: the result is none, not
        // a clipped or wrapped number.
        QTest::newRow("too large") << QStringLiteral("99999999999999999999") << std::optional<qint64>();
    }
    void storedNumbers()
    {
        QFETCH(QString, text);
        QFETCH(std::optional<qint64>, value);
        MemorySecureStore storage;
        storage.setValue(k(SessionStore::kSubShopId), text);
        storage.setValue(k(SessionStore::kIgnoredUpdateCode), text);
        SessionStore store(&storage);
        QCoro::waitFor(store.load());
        // The sub-shop id is answered from memory and so needs the load() above, while the update
        // code comes through a task. Both must follow the same number rule.
        QCOMPARE(store.subShopId(), value);
        QCOMPARE(QCoro::waitFor(store.ignoredUpdateCode()), value);
    }

    void storedPromptTimes_data()
    {
        QTest::addColumn<std::optional<QString>>("text");
        QTest::addColumn<std::optional<QDateTime>>("time");
        const QDateTime nineThirty(QDate(2026, 12, 15), QTime(9, 30));
        QTest::newRow("missing: never prompted") << std::optional<QString>() << std::optional<QDateTime>();
        QTest::newRow("empty: never prompted") << std::optional<QString>(QString()) << std::optional<QDateTime>();
        QTest::newRow("garbage") << std::optional<QString>(QStringLiteral("yesterday")) << std::optional<QDateTime>();
        // Has the right shape but is no calendar date, so it reads as none and does not roll over
        // into January.
        QTest::newRow("month 13") << std::optional<QString>(QStringLiteral("2026-13-01T09:30:00"))
                                  << std::optional<QDateTime>();
        QTest::newRow("with milliseconds") << std::optional<QString>(QStringLiteral("2026-12-15T09:30:00.000"))
                                           << std::optional<QDateTime>(nineThirty);
        QTest::newRow("without milliseconds")
            << std::optional<QString>(QStringLiteral("2026-12-15T09:30:00")) << std::optional<QDateTime>(nineThirty);
    }
    void storedPromptTimes()
    {
        QFETCH(std::optional<QString>, text);
        QFETCH(std::optional<QDateTime>, time);
        MemorySecureStore storage;
        if (text)
            storage.setValue(k(SessionStore::kUpdatePromptAt), *text);
        SessionStore store(&storage);
        // There is no load() before this: the prompt time can be asked for on its own.
        QCOMPARE(QCoro::waitFor(store.lastUpdatePromptAt()), time);
    }

    // WeChat payments whose outcome is unknown survive a restart and a sign-out; a record id
    // replaces the order's entry without one; unreadable entries are dropped; the oldest go first.
    void pendingPayments()
    {
        MemorySecureStore storage;
        {
            SessionStore store(&storage);
            QCoro::waitFor(store.rememberPayment(PendingPayment{40, 0, PendingPayment::Kind::Scan, 5}));
            // Same order, now with a record id: the entry 40:0:scan:5 becomes 40:77:scan:6 in
            // place, and no second entry for order 40 appears.
            QCoro::waitFor(store.rememberPayment(PendingPayment{40, 77, PendingPayment::Kind::Scan, 6}));
            QCoro::waitFor(store.rememberPayment(PendingPayment{41, 80, PendingPayment::Kind::Qrcode, 7}));
            QCoro::waitFor(store.clear());
        }
        QCOMPARE(storage.values().value("pending_payments"), QStringLiteral("40:77:scan:6;41:80:qrcode:7"));
        // Adds two entries that cannot be read, one with "x" for the order id and one with the
        // unknown kind "cash". The two good entries before them must still be returned.
        storage.setValue("pending_payments", storage.values().value("pending_payments") + ";x:1:scan:2;42:9:cash:1");
        SessionStore restarted(&storage);
        const QList<PendingPayment> read = QCoro::waitFor(restarted.pendingPayments());
        QCOMPARE(read, (QList<PendingPayment>{{40, 77, PendingPayment::Kind::Scan, 6},
                                              {41, 80, PendingPayment::Kind::Qrcode, 7}}));
        // Forgetting writes the list back from the entries that could be read, so the two bad ones
        // disappear from storage as well.
        QCoro::waitFor(restarted.forgetPayment(40, 77));
        QCOMPARE(storage.values().value("pending_payments"), QStringLiteral("41:80:qrcode:7"));
        QCoro::waitFor(restarted.forgetPayment(41, 80));
        // With the last payment gone the key itself is removed, not left with an empty list.
        QVERIFY(!storage.values().contains("pending_payments"));

        // Stores one more than the limit, with order ids from 1 upwards. The last one pushes out
        // order 1, so the list read back starts at order 2.
        for (int i = 1; i <= SessionStore::kMaxPendingPayments + 1; ++i)
            QCoro::waitFor(restarted.rememberPayment(PendingPayment{i, i, PendingPayment::Kind::Scan, i}));
        const QList<PendingPayment> capped = QCoro::waitFor(SessionStore(&storage).pendingPayments());
        QCOMPARE(capped.size(), SessionStore::kMaxPendingPayments);
        QCOMPARE(capped.first().orderId, 2);
    }

    // The desk's own store where no keychain works: the session lives in memory for the run, and a
    // WeChat payment whose outcome is not known is in an ordinary file of the data folder, where
    // the desk started again finds it; it goes from the file once its outcome is known.
    void pendingPaymentsOutliveARestartWithoutAKeychain()
    {
        // Comes before the path is asked for, so that standard locations point to Qt's test
        // folders and not to the user's own data.
        QStandardPaths::setTestModeEnabled(true);
        const QString file = FileNoteStore::defaultPath();
        // A file left by an earlier run would bring its payments into this one.
        QFile::remove(file);
        // Static because the default store is registered by pointer and used by the shared
        // instance, which both outlast this function.
        static FallbackSecureStore noKeychain(std::make_unique<BrokenSecureStore>(), Clock::system());
        // Has to come before SessionStore::instance(), which is to work on this store.
        QVERIFY(setDefaultSecureStore(&noKeychain));
        // Announced before the call that triggers it. QTest also fails the test if the expected
        // warning never appears, so this line checks the warning as well.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("no keychain works on this machine")));
        SessionStore *desk = SessionStore::instance();
        QCoro::waitFor(desk->save(QStringLiteral("tok")));
        QCoro::waitFor(desk->rememberPayment(PendingPayment{40, 77, PendingPayment::Kind::Scan, 6}));
        // A second reader on the same path shows that the payment reached the file and is not
        // merely held by the desk's own objects.
        FileNoteStore reader(file);
        QCOMPARE(QCoro::waitFor(reader.read(k(SessionStore::kPendingPayments))), QStringLiteral("40:77:scan:6"));

        // The next run: memory again for the session, the same file for the notes.
        FallbackSecureStore nextRun(std::make_unique<BrokenSecureStore>(), Clock::system());
        // This run is given its notes store explicitly, on the file the first run wrote; the
        // fallback store next to it starts with empty memory.
        FileNoteStore notes(file);
        SessionStore restarted(&nextRun, &notes);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("no keychain works on this machine")));
        QCoro::waitFor(restarted.load());
        // "tok" lived only in the memory of the first fallback store, so the sign-in is gone while
        // the payment is still found.
        QVERIFY(!restarted.isLoggedIn());
        QCOMPARE(QCoro::waitFor(restarted.pendingPayments()),
                 (QList<PendingPayment>{{40, 77, PendingPayment::Kind::Scan, 6}}));
        QCoro::waitFor(restarted.forgetPayment(40, 77));
        QVERIFY(!QCoro::waitFor(reader.read(k(SessionStore::kPendingPayments))));
    }

    void storageFailuresReachTheCaller()
    {
        BrokenSecureStore storage;
        SessionStore store(&storage);
        QVERIFY(raises<SecureStoreError>(store.load()));
        QVERIFY(raises<SecureStoreError>(store.save(QStringLiteral("t"))));
        QVERIFY(store.isLoggedIn()); // memory was set before the write failed
        // clear() also changes memory before storage, so the desk is signed out for this run even
        // though the removal failed and the caller is told.
        QVERIFY(raises<SecureStoreError>(store.clear()));
        QVERIFY(!store.isLoggedIn());
    }
};

// Runs with a QCoreApplication, whose event loop is enough for the awaited tasks. The .moc include
// after it is needed because classes with Q_OBJECT are defined in this .cpp file.
QTEST_GUILESS_MAIN(SessionStoreTest)
#include "tst_session_store.moc"
