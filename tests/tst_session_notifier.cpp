// The session holder against the fake back-end: restore, sign-in and its failures, the sub-shop
// auto-selection, switching, overlapping operations and the end of a session.

#include "core/registry/registry.h"
#include "data/models/model_read_error.h"
#include "state/session.h"

#include "account_paths.h"
#include "client_rig.h"
#include "scripted_keychain.h"
#include "task_wait.h"

#include "core/platform/fallback_secure_store.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

namespace {
using namespace AccountPaths;
// A path of the tests' own, read by OrdersHolder as an example of a request made within a session.
const QString kOrders = QStringLiteral("/api/test/orders");

// Builds the answer of a profile read. The shop's name follows from its id, so shop 2 is called
// 门店2, and it always has the canteen module.
QJsonObject profile(const QString &name, qint64 shopId, std::optional<qint64> subShopId = std::nullopt)
{
    QJsonObject json{{"id", 1},
                     {"name", name},
                     {"current_shop", QJsonObject{{"id", shopId},
                                                  {"name", QString("门店%1").arg(shopId)},
                                                  {"business_modules", QJsonArray{"canteen"}}}},
                     {"permissions", QJsonArray{"dish_order.create"}}};
    // Without a sub-shop the key is still there and holds null, which is what a default QJsonValue
    // stands for: profile("王芳", 3) has "current_sub_shop": null.
    json.insert("current_sub_shop", subShopId ? QJsonValue(QJsonObject{{"id", *subShopId}}) : QJsonValue());
    return json;
}

// One canteen and one retail shop, so shops has 2 entries while canteenShops() keeps only shop 2.
FakeAnswer shopList()
{
    return FakeAnswer::ok(
        QJsonArray{QJsonObject{{"id", 2}, {"name", "一食堂"}, {"business_modules", QJsonArray{"canteen"}}},
                   QJsonObject{{"id", 3}, {"name", "便利店"}, {"business_modules", QJsonArray{"retail"}}}});
}

// The number of ids steers a sign-in whose profile names no sub-shop: a single one is chosen
// automatically, two are left to the cashier. The entries lie under "list" here, whereas
// shopList() answers with a bare array.
FakeAnswer subShopList(QList<qint64> ids)
{
    QJsonArray list;
    for (qint64 id : ids)
        list.append(QJsonObject{{"id", id}, {"name", QString("窗口%1").arg(id)}});
    return FakeAnswer::ok(QJsonObject{{"list", list}});
}

// Refuses in both forms at once, by HTTP status and by envelope code. Other rows below use the
// envelope code alone.
const FakeAnswer kUnauthorized = FakeAnswer::json(QJsonObject{{"code", 401}, {"msg", "未登录"}}, 401);

// A session-scoped holder like the workbench: it loads rows and keeps them. Its write after a
// wait goes nowhere once the registry dropped it.
class OrdersHolder : public QObject
{
    Q_OBJECT
public:
    // Written by load() alone, so rows of an earlier user could appear here only if their holder
    // had lived on into the next session or been written to late.
    QStringList rows;

    // A refused read leaves through the co_await as an exception, so rows keeps its content and
    // the caller sees the error.
    QCoro::Task<> load(ApiClient *api)
    {
        // Taken before the wait, because this may be gone after it. The guard itself lives in the
        // coroutine's frame, which does not end with the holder.
        QPointer<OrdersHolder> self(this);
        const QJsonValue data = co_await api->getData(kOrders);
        // The registry deletes the holder when its session ends, while the answer may still be on
        // its way. Touching rows after that would write into a deleted object.
        if (!self)
            co_return;
        // Cleared after the wait, so the old rows stay until the new ones are there.
        rows.clear();
        for (const QJsonValue &row : data.toArray())
            rows.append(row.toString());
    }
};

// The desk's storage over a keychain that never answers (a locked keyring whose password prompt
// nobody answers), its answer limit on the given clock.
struct UnansweringKeychainStorage : FallbackSecureStore
{
    // The keychain hangs, so only the clock can end the wait. A test moves that clock by hand and
    // thereby decides when the limit is reached.
    explicit UnansweringKeychainStorage(Clock *clock)
        : FallbackSecureStore(std::make_unique<ScriptedKeychain>(ScriptedKeychain::Behaviour::Hangs), clock)
    {
    }
};

// Store chooses what lies under the session: memory by default, FailingSecureStore for writes that
// fail, UnansweringKeychainStorage for a keychain that hangs. The base class depends on this
// parameter, so its members are found only through this->.
template<typename Store = MemorySecureStore> struct SessionRig : BasicClientRig<Store>
{
    // Must stay above the notifier, which keeps its address: it is built before the notifier and
    // destroyed after it.
    Registry registry;
    SessionNotifier notifier{&this->api, &this->session, &registry};

    // Signs in as name in shop 2 with sub-shop 21 chosen, lists answered.
    void signIn(const QString &name, const QString &token)
    {
        // A sign-in asks for the token, the profile, the shops and the sub-shops, in this order.
        // The profile already names sub-shop 21, so no automatic choice follows.
        this->backend.enqueue("POST", kSessions, FakeAnswer::ok(QJsonObject{{"token", token}}));
        this->backend.enqueue("GET", kProfile, FakeAnswer::ok(profile(name, 2, 21)));
        this->backend.enqueue("GET", kShops, shopList());
        this->backend.enqueue("GET", kSubShops, subShopList({21, 22}));
        // startTask() lets the operation run up to its first wait and records how it ends, so a
        // test can look at the state in between. settle() then brings it to its end.
        auto out = startTask(notifier.login(name, "secret"));
        // A failing QVERIFY returns from this helper only; the calling test goes on with its next
        // line.
        QVERIFY(this->settle(*out));
        QVERIFY(!out->error);
    }

    OrdersHolder *orders()
    {
        // The holder belongs to the registry under session scope. The end of a session deletes it,
        // so tests that outlast one keep it in a QPointer, and the next call here makes a new one.
        return registry.get<OrdersHolder>("ordersProvider", Registry::Scope::Session, [] { return new OrdersHolder; });
    }

    // Gives entries such as "GET /api/test/orders" in the order of arrival, so one comparison
    // covers which requests went out, how often and in what order.
    QStringList paths() const
    {
        QStringList list;
        for (const FakeRequest &request : this->backend.requests())
            list.append(QString::fromLatin1(request.method) + ' ' + request.path);
        return list;
    }
};
} // namespace

// Each test builds its own rig, so storage, registry and queued answers start fresh. Most
// operations are started first and settled later, which leaves room to check what holds while they
// wait.
class SessionNotifierTest : public QObject
{
    Q_OBJECT
private slots:
    void restoreDecidesOnTheStoredSession_data()
    {
        // stored puts a token into the storage first, and kept tells whether it is still there
        // afterwards. Only a 401 removes it; failures that say nothing about the token keep it for
        // the next start, although nobody is signed in now.
        QTest::addColumn<bool>("stored");
        QTest::addColumn<QList<FakeAnswer>>("answers"); // of the profile read, one per attempt
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<bool>("kept");

        const QList<FakeAnswer> none;
        QTest::newRow("no token") << false << none << false << false;
        QTest::newRow("HTTP 401") << true << QList<FakeAnswer>{kUnauthorized} << false << false;
        QTest::newRow("envelope 401") << true << QList<FakeAnswer>{FakeAnswer::envelope(401, "登录已过期")} << false
                                      << false;
        // Three drops, one for each attempt: only after the third does the back-end count as
        // unreachable.
        QTest::newRow("unreachable") << true
                                     << QList<FakeAnswer>{FakeAnswer::drop(), FakeAnswer::drop(), FakeAnswer::drop()}
                                     << false << true;
        QTest::newRow("server error") << true << QList<FakeAnswer>{FakeAnswer::envelope(500, "服务繁忙")} << false
                                      << true;
        // This object cannot be read as a profile, but that is no refusal of the token, which
        // therefore stays.
        QTest::newRow("unreadable profile")
            << true << QList<FakeAnswer>{FakeAnswer::ok(QJsonObject{{"id", "7"}})} << false << true;
        QTest::newRow("restored") << true << QList<FakeAnswer>{FakeAnswer::ok(profile("王芳", 2, 21))} << true << true;
    }

    void restoreDecidesOnTheStoredSession()
    {
        QFETCH(bool, stored);
        QFETCH(QList<FakeAnswer>, answers);
        QFETCH(bool, signedIn);
        QFETCH(bool, kept);

        SessionRig<> rig;
        // This setting does not belong to the session and must survive every row, including those
        // that forget the token.
        rig.storage.setValue(SessionStore::kIgnoredUpdateCode, "40");
        if (stored) {
            rig.storage.setValue(SessionStore::kAuthToken, "t-old");
            rig.storage.setValue(SessionStore::kAdminId, "0");
            rig.storage.setValue(SessionStore::kShopId, "2");
            rig.storage.setValue(SessionStore::kSubShopId, "21");
        }
        for (const FakeAnswer &answer : answers)
            rig.backend.enqueue("GET", kProfile, answer);
        rig.backend.enqueue("GET", kShops, shopList());
        rig.backend.enqueue("GET", kSubShops, subShopList({21, 22}));

        auto out = startTask(rig.notifier.bootstrap());
        QVERIFY(rig.settle(*out));
        QVERIFY(!out->error); // the restore passes nothing on

        const SessionState &state = rig.notifier.state();
        // Set however the restore ends, since the desk waits for it before it shows a page.
        QVERIFY(state.ready);
        QVERIFY(!state.busy);
        QCOMPARE(state.admin.has_value(), signedIn);
        // (Qt itself may send a read once more on a dropped keep-alive connection.)
        QVERIFY(rig.backend.count("GET", kProfile) >= answers.size());
        // With three drops queued this allows 3 or 4 reads. Without a token it would allow 1, so
        // the next check demands that nothing was sent at all.
        QVERIFY(rig.backend.count("GET", kProfile) <= answers.size() + 1);
        if (!stored)
            QCOMPARE(rig.backend.requests().size(), 0);
        if (signedIn) {
            QCOMPARE(state.admin->currentSubShopId, 21);
            QCOMPARE(state.shops.size(), 2);
            QCOMPARE(state.canteenShops().size(), 1);
            QCOMPARE(state.subShops.size(), 2);
        } else {
            QCOMPARE(state, SessionState::signedOut());
        }
        // A key that is not there gives an empty string, which equals the QString() expected when
        // the token was dropped.
        QCOMPARE(rig.storage.values().value(SessionStore::kAuthToken), kept ? "t-old" : QString());
        QCOMPARE(rig.storage.values().contains(SessionStore::kSubShopId), kept);
        // Follows kept, not signedIn: after an unreachable back-end the store still holds its
        // token and counts as logged in, while the state names no admin.
        QCOMPARE(rig.session.isLoggedIn(), kept);
        QCOMPARE(rig.storage.values().value(SessionStore::kIgnoredUpdateCode), "40");
    }

    // A keychain that never answers holds the restore for its limit on the clock and no longer:
    // the desk then counts as signed out (the sign-in page shows), and the cashier signs in with
    // the session kept in memory for this run.
    void aKeychainThatNeverAnswersDelaysTheRestoreByItsLimit()
    {
        SessionRig<UnansweringKeychainStorage> rig;
        auto restore = startTask(rig.notifier.bootstrap());
        // Real time lets the restore get as far as the keychain. It does not bring the limit
        // nearer, because that is measured on the rig's clock.
        QTest::qWait(20);
        // Stops one step short of the limit, where the restore must still be waiting. The advance
        // by 1 further down reaches it exactly.
        rig.clock.advance(FallbackSecureStore::answerLimit.count() - 1);
        QTest::qWait(20);
        QVERIFY(!restore->done);
        QVERIFY(!rig.notifier.state().ready);

        // The two calls work together: the next line lets one such warning pass and demands that
        // it comes, and this one fails the test if the sign-in brings another.
        QTest::failOnWarning(QRegularExpression("no keychain works on this machine"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("no keychain works on this machine.*did not answer"));
        rig.clock.advance(1);
        QTRY_VERIFY(restore->done);
        QVERIFY(!restore->error);
        QCOMPARE(rig.notifier.state(), SessionState::signedOut());
        // No token could be read, so there was nothing to ask the back-end about.
        QCOMPARE(rig.backend.requests().size(), 0);

        rig.signIn("王芳", "tok-memory");
        QVERIFY(rig.notifier.state().admin);
        QCOMPARE(rig.storage.choice(), FallbackSecureStore::Choice::Memory);
        // A second store over the same storage shows that the sign-in wrote its values there and
        // did not just keep them in the rig's session object. load() has to run before they can be
        // asked for.
        SessionStore sameRun(&rig.storage);
        QVERIFY(!waitForFailure(sameRun.load()));
        QCOMPARE(sameRun.token(), std::optional<QString>("tok-memory"));
        QCOMPARE(sameRun.subShopId(), std::optional<qint64>(21));
    }

    void signInStoresTheSessionAndLoadsTheLists()
    {
        SessionRig<> rig;
        // Takes down busy at each change of state. Only the first and last values are checked, so
        // the number of changes in between may vary.
        QList<bool> busySeen;
        connect(&rig.notifier, &SessionNotifier::stateChanged, &rig.notifier,
                [&] { busySeen.append(rig.notifier.busy()); });
        rig.backend.enqueue("POST", kSessions, FakeAnswer::ok(QJsonObject{{"token", "t-new"}}));
        rig.backend.enqueue("GET", kProfile, FakeAnswer::ok(profile("王芳", 2, 21)));
        rig.backend.enqueue("GET", kShops, shopList());
        rig.backend.enqueue("GET", kSubShops, subShopList({21, 22}));

        auto out = startTask(rig.notifier.login("wangfang", "secret"));
        QVERIFY(rig.settle(*out));
        QVERIFY(!out->error);

        QCOMPARE(rig.paths(),
                 (QStringList{"POST " + kSessions, "GET " + kProfile, "GET " + kShops, "GET " + kSubShops}));
        // Request 1 is the profile read, the first after the token was given out. The token must
        // therefore be in place before the profile is asked for.
        QCOMPARE(rig.backend.requests().at(1).header("Authorization"), QByteArray("Bearer t-new"));
        QCOMPARE(rig.storage.values().value(SessionStore::kAuthToken), "t-new");
        QCOMPARE(rig.storage.values().value(SessionStore::kShopId), "2");
        QCOMPARE(rig.storage.values().value(SessionStore::kSubShopId), "21");
        QCOMPARE(rig.session.subShopId(), 21);

        QVERIFY(rig.notifier.signedIn());
        QVERIFY(!rig.notifier.busy());
        QVERIFY(rig.notifier.ready());
        // The name comes from the profile, not from the login name typed, which was wangfang. The
        // accessors hand out QVariant values, hence the conversions here and below.
        QCOMPARE(rig.notifier.adminValue().value<AdminSession>().displayName(), QStringLiteral("王芳"));
        QCOMPARE(rig.notifier.shopsValue().size(), 2);
        QCOMPARE(rig.notifier.canteenShopsValue().size(), 1);
        QCOMPARE(rig.notifier.canteenShopsValue().first().value<ShopOption>().id, 2);
        QCOMPARE(rig.notifier.subShopsValue().size(), 2);
        QCOMPARE(busySeen.first(), true);
        QCOMPARE(busySeen.last(), false);
    }

    // A stored token that is no bearer token (a tampered store) is no session: the sign-in page
    // shows, and nothing is sent with it.
    void tamperedStoredTokenIsNoSession()
    {
        SessionRig<> rig;
        // Sent as it stands, the line break would end the Authorization header and start a second
        // one named X-Injected.
        rig.storage.setValue(SessionStore::kAuthToken, "t-old\r\nX-Injected: yes");
        rig.storage.setValue(SessionStore::kShopId, "2");
        // A good profile is ready, so a restore that used this token would sign in and fail the
        // test. Without it, the missing answer alone could keep the desk signed out.
        rig.backend.enqueue("GET", kProfile, FakeAnswer::ok(profile("王芳", 2, 21)));
        // This is a check as well: Qt Test fails a test whose announced message does not appear.
        QTest::ignoreMessage(QtWarningMsg, "the stored session token is not a bearer token; signing in again");
        auto out = startTask(rig.notifier.bootstrap());
        QVERIFY(rig.settle(*out));
        QVERIFY(!out->error);
        QVERIFY(rig.notifier.state().ready);
        QVERIFY(!rig.notifier.state().admin);
        QVERIFY(!rig.session.isLoggedIn());
        // Gives a request that was sent late the time to arrive before the list is compared.
        QTest::qWait(20);
        QCOMPARE(rig.paths(), QStringList());

        // The next sign-in replaces it.
        rig.signIn("王芳", "t-new");
        QCOMPARE(rig.storage.values().value(SessionStore::kAuthToken), QStringLiteral("t-new"));
        QCOMPARE(rig.backend.last().header("Authorization"), QByteArray("Bearer t-new"));
    }

    void failedSignInLeavesTheStoredSessionAsItWas_data()
    {
        QTest::addColumn<FakeAnswer>("login");
        QTest::addColumn<QList<FakeAnswer>>("profile");
        // The storage key whose write fails; empty when storage works.
        QTest::addColumn<QString>("failingKey");
        QTest::addColumn<QString>("error"); // "api:<message>", "read" or "storage"

        QTest::newRow("wrong password") << FakeAnswer::envelope(10001, "账号或密码错误") << QList<FakeAnswer>{} << ""
                                        << "api:账号或密码错误";
        // The answer reports success but brings no token, so the message is the desk's own and not
        // one from the back-end.
        QTest::newRow("no token") << FakeAnswer::ok(QJsonObject{{"token", ""}}) << QList<FakeAnswer>{} << ""
                                  << "api:登录失败：未获取到凭证";
        // The token is stored before the profile is read, so this failure ends the sign-in early
        // and no profile answer is needed.
        QTest::newRow("token cannot be stored") << FakeAnswer::ok(QJsonObject{{"token", "t-new"}})
                                                << QList<FakeAnswer>{} << SessionStore::kAuthToken << "storage";
        // From this row on the token may already be stored when the failure comes. The sign-in
        // then has to take it out again, or the next start would try to restore a session that
        // never came about.
        QTest::newRow("profile refused") << FakeAnswer::ok(QJsonObject{{"token", "t-new"}})
                                         << QList<FakeAnswer>{FakeAnswer::envelope(403, "账号已停用")} << ""
                                         << "api:账号已停用";
        QTest::newRow("profile unreachable")
            << FakeAnswer::ok(QJsonObject{{"token", "t-new"}})
            << QList<FakeAnswer>{FakeAnswer::drop(), FakeAnswer::drop(), FakeAnswer::drop()} << ""
            << "api";
        // The profile has a text where the object of the shop belongs.
        QTest::newRow("profile unreadable")
            << FakeAnswer::ok(QJsonObject{{"token", "t-new"}})
            << QList<FakeAnswer>{FakeAnswer::ok(QJsonObject{{"current_shop", "一食堂"}})} << ""
            << "read";
        // The latest point of failure: the token is stored and the profile read, and only the shop
        // id cannot be written. Even then the token must not stay behind.
        QTest::newRow("shop id cannot be saved")
            << FakeAnswer::ok(QJsonObject{{"token", "t-new"}})
            << QList<FakeAnswer>{FakeAnswer::ok(profile("王芳", 2, 21))} << SessionStore::kShopId << "storage";
        // A hostile answer: the token would add a header of its own to every later request.
        QTest::newRow("token with a line break") << FakeAnswer::ok(QJsonObject{{"token", "t-new\r\nX-Injected: yes"}})
                                                 << QList<FakeAnswer>{FakeAnswer::ok(profile("王芳", 2, 21))} << ""
                                                 << "api:登录失败：服务端返回的登录凭证无效";
        // A blank has no place in a bearer token either. Both token rows queue a good profile, so
        // a sign-in that went on regardless would succeed and fail the test.
        QTest::newRow("token with a blank") << FakeAnswer::ok(QJsonObject{{"token", "t new"}})
                                            << QList<FakeAnswer>{FakeAnswer::ok(profile("王芳", 2, 21))} << ""
                                            << "api:登录失败：服务端返回的登录凭证无效";
    }

    void failedSignInLeavesTheStoredSessionAsItWas()
    {
        QFETCH(FakeAnswer, login);
        QFETCH(QList<FakeAnswer>, profile);
        QFETCH(QString, failingKey);
        QFETCH(QString, error);

        SessionRig<FailingSecureStore> rig;
        // These two settings are not part of the session. They are there so that the comparison of
        // the whole storage shows if undoing a sign-in takes too much away.
        rig.storage.setValue(SessionStore::kUpdatePromptAt, "2026-12-01T08:00:00.000");
        rig.storage.setValue(SessionStore::kKdsVoiceEnabled, "0");
        if (!failingKey.isEmpty())
            rig.storage.failingWrites.insert(failingKey);
        QCoro::waitFor(rig.notifier.bootstrap()); // nothing stored: signed out, ready
        // Taken after the restore, so that only what the sign-in changes can make a difference.
        const auto before = rig.storage.values();
        const SessionState stateBefore = rig.notifier.state();

        rig.backend.enqueue("POST", kSessions, login);
        for (const FakeAnswer &answer : profile)
            rig.backend.enqueue("GET", kProfile, answer);
        auto out = startTask(rig.notifier.login("wangfang", "secret"));
        QVERIFY(rig.settle(*out));

        QVERIFY(out->error);
        // "api:" is followed by the exact message, and mid(4) cuts off those four characters to
        // get it. Plain "api" accepts any message, as for the dropped connection.
        if (error.startsWith("api")) {
            QVERIFY(out->apiError());
            if (error.startsWith("api:"))
                QCOMPARE(out->apiError()->message(), error.mid(4));
        } else if (error == "read") {
            QVERIFY(out->errorAs<ModelReadError>());
        } else {
            QVERIFY(out->errorAs<SecureStoreError>());
        }
        // The lists are read only once the session stands, so a failed sign-in does not get that
        // far.
        QCOMPARE(rig.backend.count("GET", kShops), 0);
        // Looks through all requests, since a line break let through would reach the back-end as a
        // header of its own.
        for (const FakeRequest &request : rig.backend.requests())
            QVERIFY2(!request.hasHeader("X-Injected"), request.target.constData());
        QCOMPARE(rig.notifier.state(), stateBefore); // busy cleared, nobody signed in
        // Compares every key, so a token left behind would show just as a lost setting would.
        QCOMPARE(rig.storage.values(), before);
        QVERIFY(!rig.session.isLoggedIn()); // later requests carry no token
    }

    // A profile the desk cannot read reaches the cashier as a Chinese sentence naming the account's
    // record; what was wrong with it, in English, goes to the log.
    void unreadableProfileIsToldInChinese_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::newRow("sign-in") << "sign-in";
        QTest::newRow("restore") << "restore";
        QTest::newRow("shop switch") << "switch";
    }

    void unreadableProfileIsToldInChinese()
    {
        QFETCH(QString, operation);
        SessionRig<> rig;
        // Each operation needs its own start before it reads a profile: an answer with a token, a
        // stored token, or a finished sign-in and an accepted switch. The unreadable profile
        // queued afterwards is then the next one read.
        if (operation == "sign-in") {
            rig.backend.enqueue("POST", kSessions, FakeAnswer::ok(QJsonObject{{"token", "t-new"}}));
        } else if (operation == "restore") {
            rig.storage.setValue(SessionStore::kAuthToken, "t-old");
        } else {
            rig.signIn("王芳", "t-1");
            rig.backend.enqueue("POST", kSwitchShop, FakeAnswer::ok());
        }
        rig.backend.enqueue("GET", kProfile, FakeAnswer::ok(QJsonObject{{"current_shop", "一食堂"}}));
        // The log names the field and the kind of value found. The test fails if this line is
        // missing for any of the three operations.
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(R"(profile.*"current_shop" must be an object or null, got text)"));

        auto out = startTask(operation == "sign-in"   ? rig.notifier.login("wangfang", "secret")
                             : operation == "restore" ? rig.notifier.bootstrap()
                                                      : rig.notifier.switchShop(3));
        QVERIFY(rig.settle(*out));
        // A restore passes no error on, so there is no message to compare: the log has the reason
        // and the desk is signed out.
        if (operation == "restore") {
            QVERIFY(!out->error);
            QCOMPARE(rig.notifier.state(), SessionState::signedOut());
            return;
        }
        const std::optional<ModelReadError> error = out->errorAs<ModelReadError>();
        QVERIFY2(error, qPrintable(out->errorText()));
        QCOMPARE(error->userMessage(), QStringLiteral("服务端返回的账号资料无法识别"));
    }

    void aFailedShopListStillSignsIn()
    {
        SessionRig<> rig;
        rig.backend.enqueue("POST", kSessions, FakeAnswer::ok(QJsonObject{{"token", "t-new"}}));
        rig.backend.enqueue("GET", kProfile, FakeAnswer::ok(profile("王芳", 2, 21)));
        // The lists are not needed for a session. When both are refused they stay empty and the
        // sign-in stands, unlike after a failed profile read.
        rig.backend.enqueue("GET", kShops, FakeAnswer::envelope(403, "无权查看门店"));
        rig.backend.enqueue("GET", kSubShops, FakeAnswer::envelope(403, "无权查看分店"));
        auto out = startTask(rig.notifier.login("wangfang", "secret"));
        QVERIFY(rig.settle(*out));
        QVERIFY(!out->error);
        QVERIFY(rig.notifier.signedIn());
        QVERIFY(!rig.notifier.busy());
        QVERIFY(rig.notifier.state().shops.isEmpty());
        QVERIFY(rig.notifier.state().subShops.isEmpty());
    }

    void theOnlySubShopIsChosen_data()
    {
        QTest::addColumn<QList<qint64>>("subShops");
        QTest::addColumn<FakeAnswer>("switchAnswer");
        // An invalid QVariant means that no sub-shop is chosen.
        QTest::addColumn<QVariant>("chosen"); // the admin's sub-shop afterwards

        QTest::newRow("one sub-shop") << QList<qint64>{21} << FakeAnswer::ok() << QVariant(21);
        QTest::newRow("two sub-shops") << QList<qint64>{21, 22} << FakeAnswer::ok() << QVariant();
        // The automatic choice is tried and refused. The sign-in still succeeds and leaves the
        // cashier without a sub-shop.
        QTest::newRow("choice refused") << QList<qint64>{21} << FakeAnswer::envelope(1, "分店已停业") << QVariant();
    }

    void theOnlySubShopIsChosen()
    {
        QFETCH(QList<qint64>, subShops);
        QFETCH(FakeAnswer, switchAnswer);
        QFETCH(QVariant, chosen);

        SessionRig<> rig;
        rig.backend.enqueue("POST", kSessions, FakeAnswer::ok(QJsonObject{{"token", "t-new"}}));
        // This profile names no sub-shop, which is what makes room for the automatic choice.
        rig.backend.enqueue("GET", kProfile, FakeAnswer::ok(profile("王芳", 2)));
        rig.backend.enqueue("GET", kShops, shopList());
        rig.backend.enqueue("GET", kSubShops, subShopList(subShops));
        // Used only when there is a single sub-shop. The profile queued after it is read next and
        // confirms the choice of 21.
        rig.backend.enqueue("POST", kSwitchSubShop, switchAnswer);
        rig.backend.enqueue("GET", kProfile, FakeAnswer::ok(profile("王芳", 2, 21)));
        auto out = startTask(rig.notifier.login("wangfang", "secret"));
        QVERIFY(rig.settle(*out));
        QVERIFY(!out->error);

        const bool one = subShops.size() == 1;
        QCOMPARE(rig.backend.count("POST", kSwitchSubShop), one ? 1 : 0);
        // Index 4 is the fifth request: the sign-in, the profile, the shops and the sub-shops come
        // before the switch.
        if (one)
            QCOMPARE(rig.backend.requests().at(4).body, QByteArray("{\"sub_shop_id\":21}"));
        // State, session store and storage must agree. After a refused choice none of them may
        // name 21, although the list still offers it.
        const std::optional<qint64> expected = chosen.isValid() ? std::optional<qint64>(21) : std::nullopt;
        QCOMPARE(rig.notifier.state().admin->currentSubShopId, expected);
        QCOMPARE(rig.session.subShopId(), expected);
        QCOMPARE(rig.storage.values().contains(SessionStore::kSubShopId), expected.has_value());
        QCOMPARE(rig.notifier.state().subShops.size(), subShops.size());
        QVERIFY(!rig.notifier.busy());
    }

    void switchingReReadsTheProfile_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<FakeAnswer>("answer");
        QTest::addColumn<QJsonObject>("newProfile");
        QTest::addColumn<QByteArray>("body");

        // Choosing no sub-shop is sent as an explicit null and not by leaving the key out; the
        // body is compared byte for byte.
        QTest::newRow("no sub-shop") << "noSubShop" << FakeAnswer::ok() << profile("王芳", 2)
                                     << QByteArray("{\"sub_shop_id\":null}");
        QTest::newRow("sub-shop") << "subShop" << FakeAnswer::ok() << profile("王芳", 2, 22)
                                  << QByteArray("{\"sub_shop_id\":22}");
        QTest::newRow("shop") << "shop" << FakeAnswer::ok() << profile("王芳", 3) << QByteArray("{\"shop_id\":3}");
        // The empty profile marks this row as the one where the switch fails, and the test ends
        // early for it.
        QTest::newRow("refused") << "shop" << FakeAnswer::envelope(40003, "无权切换到该门店") << QJsonObject()
                                 << QByteArray("{\"shop_id\":3}");
    }

    void switchingReReadsTheProfile()
    {
        QFETCH(QString, operation);
        QFETCH(FakeAnswer, answer);
        QFETCH(QJsonObject, newProfile);
        QFETCH(QByteArray, body);

        SessionRig<> rig;
        rig.signIn("王芳", "t-1");
        const SessionState before = rig.notifier.state();
        // Forgets the four requests of the sign-in, so that the first one found below is the
        // switch.
        rig.backend.clear();
        const QString path = operation == "shop" ? kSwitchShop : kSwitchSubShop;
        rig.backend.enqueue("POST", path, answer);
        rig.backend.enqueue("GET", kProfile, FakeAnswer::ok(newProfile));
        // A switch of shop reads both lists again, because the sub-shops depend on the shop.
        rig.backend.enqueue("GET", kShops, shopList());
        rig.backend.enqueue("GET", kSubShops, subShopList({21, 22}));

        auto out = startTask(operation == "shop"      ? rig.notifier.switchShop(3)
                             : operation == "subShop" ? rig.notifier.switchSubShop(22)
                                                      : rig.notifier.switchSubShop(std::nullopt));
        // Already true when startTask() returns, because busy is set before the first wait.
        QVERIFY(rig.notifier.busy());
        QVERIFY(rig.settle(*out));
        QVERIFY(!rig.notifier.busy());
        QCOMPARE(rig.backend.requests().first().body, body);

        if (newProfile.isEmpty()) {
            QCOMPARE(out->apiError()->message(), QStringLiteral("无权切换到该门店"));
            // Nothing is changed ahead of the answer, so a refusal leaves the state as it was. The
            // single request shows that no profile is read after it.
            QCOMPARE(rig.notifier.state(), before);
            QCOMPARE(rig.backend.requests().size(), 1);
            return;
        }
        QVERIFY(!out->error);
        // Read from the same JSON as the answer: state, storage and session store follow the
        // profile that came back, not the id that was asked for.
        const AdminSession expected = AdminSession::fromJson(newProfile);
        QCOMPARE(*rig.notifier.state().admin, expected);
        QCOMPARE(rig.storage.values().value(SessionStore::kShopId), QString::number(*expected.currentShopId));
        QCOMPARE(rig.session.subShopId(), expected.currentSubShopId);
        // A switch to shop 3 brings a profile without a sub-shop. The stored key must go then, or
        // the 21 of shop 2 would remain beside the new shop.
        QCOMPARE(rig.storage.values().contains(SessionStore::kSubShopId), expected.currentSubShopId.has_value());
    }

    void overlappingOperationsKeepEachOthersFields()
    {
        SessionRig<> rig;
        rig.signIn("王芳", "t-1");
        rig.backend.clear();

        // The refresh starts first and gets its profile while the switch still waits.
        rig.backend.enqueue("GET", kProfile, FakeAnswer::ok(profile("王芳（刷新）", 2, 21)).after(50));
        // The two operations can be told apart by their lists: the refresh gets 1 shop and
        // sub-shops from 21, the switch gets 2 shops and sub-shops from 31.
        rig.backend.enqueue("GET", kShops, FakeAnswer::ok(QJsonArray{QJsonObject{{"id", 2}}}));
        rig.backend.enqueue("GET", kSubShops, subShopList({21, 22}));
        // With 400 against 50 the switch is still waiting for this answer when the refresh reads
        // its profile and lists. The answers queued after it are thus left for the switch.
        rig.backend.enqueue("POST", kSwitchShop, FakeAnswer::ok().after(400));
        rig.backend.enqueue("GET", kProfile, FakeAnswer::ok(profile("王芳", 3)));
        rig.backend.enqueue("GET", kShops, shopList());
        rig.backend.enqueue("GET", kSubShops, subShopList({31, 32}));

        auto refresh = startTask(rig.notifier.refreshProfile());
        auto change = startTask(rig.notifier.switchShop(3));
        QVERIFY(rig.notifier.busy());

        QVERIFY(rig.settle(*refresh));
        QVERIFY(!refresh->error);
        QVERIFY(!change->done);
        QVERIFY(rig.notifier.busy()); // the refresh did not write back a state from before the switch
        QCOMPARE(rig.notifier.state().admin->name, QStringLiteral("王芳（刷新）"));
        QCOMPARE(rig.notifier.state().shops.size(), 1);

        QVERIFY(rig.settle(*change));
        QVERIFY(!change->error);
        QVERIFY(!rig.notifier.busy());
        // The switch ends last, so its profile and lists replace those of the refresh.
        QCOMPARE(rig.notifier.state().admin->currentShopId, 3);
        QCOMPARE(rig.notifier.state().shops.size(), 2);
        QCOMPARE(rig.notifier.state().subShops.first().id, 31);
    }

    // A 401 to any request of a signed-in session voids it: the sign-in page comes back with the
    // reason, the stored session is forgotten and the session's holders end. Other refusals keep it.
    void aRefusalOfTheSessionSignsOut_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("voided");
        QTest::newRow("HTTP 401") << 401 << 401 << true;
        // The transport reports success here, and only the code inside the envelope says that the
        // session is void.
        QTest::newRow("envelope code 401 in a 200") << 200 << 401 << true;
        QTest::newRow("403 keeps the session") << 403 << 403 << false;
        QTest::newRow("a refusal with another code") << 200 << 2 << false;
    }
    void aRefusalOfTheSessionSignsOut()
    {
        QFETCH(int, status);
        QFETCH(int, code);
        QFETCH(bool, voided);
        SessionRig<> rig;
        rig.signIn("王芳", "t-1");
        // A QPointer turns null when the registry deletes the holder, which the check at the end
        // of this branch waits for.
        QPointer<OrdersHolder> holder = rig.orders();
        rig.backend.enqueue("GET", kOrders, FakeAnswer::json(QJsonObject{{"code", code}, {"msg", "拒绝"}}, status));
        auto load = startTask(holder->load(&rig.api));
        QVERIFY(rig.settle(*load));
        // The caller gets its error in every row; ending the session does not swallow it.
        QVERIFY(load->error);
        // The holder's own refusal lands first; the session ends on the next turn of the loop.
        QCoreApplication::processEvents();
        // Where the session should be kept, these turns give a mistaken sign-out the chance to
        // happen before the checks.
        QCoreApplication::processEvents();
        if (voided) {
            QTRY_VERIFY(!rig.notifier.signedIn());
            QCOMPARE(rig.notifier.state().notice, SessionNotifier::sessionLostNotice());
            QVERIFY(!rig.storage.values().contains(SessionStore::kAuthToken));
            // Counts the sessions that have ended: 0 during the first, 1 after it. Ending the same
            // session twice would show as 2.
            QCOMPARE(rig.registry.sessionGeneration(), quint64(1));
            // The deletion may come some turns later than the count, so the check waits for it.
            QTRY_VERIFY(holder.isNull());
            // The next sign-in clears the notice.
            rig.signIn("王芳", "t-2");
            QCOMPARE(rig.notifier.state().notice, QString());
        } else {
            QVERIFY(rig.notifier.signedIn());
            QCOMPARE(rig.storage.values().value(SessionStore::kAuthToken), "t-1");
            QCOMPARE(rig.registry.sessionGeneration(), quint64(0));
        }
    }

    // Signing out with a token the back-end already refuses is a plain sign-out.
    void aRefusedSignOutSaysNothingMore()
    {
        SessionRig<> rig;
        rig.signIn("王芳", "t-1");
        // The 401 answers the sign-out itself. The state compared below is the plain signed-out
        // one, so the notice of a lost session must not appear when the cashier asked for the end.
        rig.backend.enqueue("POST", kLogout, kUnauthorized);
        auto out = startTask(rig.notifier.logout());
        QVERIFY(rig.settle(*out));
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QCOMPARE(rig.notifier.state(), SessionState::signedOut());
        // Exactly 1: the sign-out and the refusal of its request together end the session once.
        QCOMPARE(rig.registry.sessionGeneration(), quint64(1));
    }

    void aNewSessionStartsAfresh()
    {
        SessionRig<> rig;
        rig.signIn("王芳", "t-1");

        // Session one: the holder and the session holder each wait for an answer that comes late.
        QPointer<OrdersHolder> first = rig.orders();
        rig.backend.enqueue("GET", kOrders, FakeAnswer::ok(QJsonArray{"王芳的单"}).after(300));
        auto firstLoad = startTask(first->load(&rig.api));
        // Sub-shop 22 differs from the 21 of both sign-ins, so a late write by this refresh could
        // not go unnoticed.
        rig.backend.enqueue("GET", kProfile, FakeAnswer::ok(profile("王芳", 2, 22)).after(300));
        auto lateRefresh = startTask(rig.notifier.refreshProfile());
        // Four requests of the sign-in and these two make 6. Both must have taken their slow
        // answers before session two queues its own for the same paths.
        QVERIFY(rig.backend.waitForRequests(6));

        rig.backend.enqueue("POST", kLogout, FakeAnswer::ok());
        auto out = startTask(rig.notifier.logout());
        QVERIFY(rig.settle(*out));
        QVERIFY(!out->error);
        QCOMPARE(rig.notifier.state(), SessionState::signedOut());
        QCOMPARE(rig.registry.sessionGeneration(), quint64(1));
        // The holder is deleted although its load() is still waiting; the guard in load() keeps
        // the late answer from writing.
        QTRY_VERIFY(first.isNull());

        // Session two, in the same run.
        rig.signIn("李雷", "t-2");
        OrdersHolder *second = rig.orders();
        // Same key, new object: nothing of the first user's rows is carried over.
        QVERIFY(second->rows.isEmpty());
        rig.backend.enqueue("GET", kOrders, FakeAnswer::ok(QJsonArray{"李雷的单"}));
        auto secondLoad = startTask(second->load(&rig.api));
        QVERIFY(rig.settle(*secondLoad));

        // Both late operations are brought to their end before the checks below, so whatever they
        // might write would be there to see.
        QVERIFY(rig.settle(*firstLoad));
        QVERIFY(rig.settle(*lateRefresh));
        // The refresh of an ended session drops its answer without reporting an error.
        QVERIFY(!lateRefresh->error);
        QCOMPARE(second->rows, QStringList{"李雷的单"});
        QCOMPARE(rig.notifier.state().admin->name, QStringLiteral("李雷"));
        QCOMPARE(rig.notifier.state().admin->currentSubShopId, 21);
        QCOMPARE(rig.session.subShopId(), 21);
        QCOMPARE(rig.storage.values().value(SessionStore::kAuthToken), "t-2");
        // One read for each of the two sign-ins; a third would come from the refresh.
        QCOMPARE(rig.backend.count("GET", kShops), 2); // the late profile loaded no lists
    }
};

// The coroutines, timers and fake back-end need a running event loop but no window. The moc file
// below covers both Q_OBJECT classes declared in this source, OrdersHolder and the test itself.
QTEST_GUILESS_MAIN(SessionNotifierTest)
#include "tst_session_notifier.moc"
