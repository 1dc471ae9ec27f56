// The dev back-end's sign-in and shop routes, driven by the real session holder over HTTP. The
// demo accounts are read from the seed file the server runs with.

#include "core/registry/registry.h"
#include "data/repositories/auth_repository.h"
#include "data/repositories/shop_repository.h"
#include "state/session.h"

#include "client_rig.h"
#include "dev_server_process.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTest>

#include <memory>

namespace {

// Sign-in data copied out of the seed: the tests below pass either the phone number or the
// username to login, with the same password.
struct DemoAccount
{
    QString username;
    QString phone;
    QString password;
};

// Accounts of the seed by the number of shops they may work in.
DemoAccount accountWithShops(const QJsonObject &seed, int shops)
{
    // The count must match exactly and the first match in seed order wins, so asking for 1 passes
    // over an account with two shops.
    for (const QJsonValue &row : seed.value("accounts").toArray()) {
        const QJsonObject account = row.toObject();
        if (account.value("shop_ids").toArray().size() == shops)
            return {account.value("username").toString(), account.value("phone").toString(),
                    account.value("password").toString()};
    }
    // No match gives three empty strings, which a test can catch with isEmpty() before it signs
    // in.
    return {};
}

// A desk of its own against the dev server.
struct Desk
{
    // The order of these members matters: they are built top to bottom and destroyed in reverse,
    // and the later ones hold pointers to earlier ones. The session points to the storage, the api
    // to the session, monitor and clock, and the notifier to the api, session and registry.
    ManualClock clock;
    MemorySecureStore storage;
    SessionStore session{&storage};
    ScriptedConnectivitySource connectivity;
    NetworkMonitor monitor{&connectivity};
    ApiClient api;
    Registry registry;
    SessionNotifier notifier{&api, &session, &registry};

    explicit Desk(const QString &baseUrl)
        : api(ApiTransportSettings{baseUrl}, &session, &monitor, &clock)
    {
    }

    // Starts the task and turns the event loop until it is done or 10 seconds pass, then hands
    // back the holder from which the tests read value and error.
    template<typename T> auto run(QCoro::Task<T> task)
    {
        auto out = startTask(std::move(task));
        // A failing QVERIFY does a bare return, which a function returning a value can't contain,
        // so it sits in a lambda. After a timeout the failure is recorded, but run() still returns
        // the unfinished holder.
        [&] { QVERIFY(QTest::qWaitFor([&] { return out->done; }, 10000)); }();
        return out;
    }
};

} // namespace

class DevServerSessionTest : public QObject
{
    Q_OBJECT
private:
    // One process serves all the tests. Each test builds its own Desk, but what the server
    // remembers carries over to the next test.
    DevServerProcess m_server;

private slots:
    // If the server doesn't start, Qt Test runs none of the test functions.
    void initTestCase() { QVERIFY2(m_server.start(), qPrintable(m_server.error())); }

    void singleShopAccountGetsItsOnlySubShop()
    {
        const DemoAccount account = accountWithShops(m_server.seed(), 1);
        QVERIFY(!account.phone.isEmpty());
        Desk desk(m_server.baseUrl());
        auto out = desk.run(desk.notifier.login(account.phone, account.password)); // by phone number
        QVERIFY(!out->error);

        const SessionState &state = desk.notifier.state();
        QVERIFY(state.admin);
        QVERIFY(state.admin->hasCanteen());
        QCOMPARE(state.shops.size(), 1);
        QCOMPARE(state.subShops.size(), 1);
        QCOMPARE(state.admin->currentSubShopId, state.subShops.first().id); // chosen automatically
        QCOMPARE(desk.session.subShopId(), state.subShops.first().id);
        // Checked first so that the two lookups below are answered from a list that was really
        // loaded.
        QVERIFY(state.admin->permissions && !state.admin->permissions->isEmpty());
        QVERIFY(!state.admin->hasPermission("report.read"));
        QVERIFY(state.admin->hasPermission("dish_order.create"));
    }

    void switchingChangesTheProfile()
    {
        const DemoAccount account = accountWithShops(m_server.seed(), 2);
        QVERIFY(!account.username.isEmpty());
        Desk desk(m_server.baseUrl());
        QVERIFY(!desk.run(desk.notifier.login(account.username, account.password))->error);

        const SessionState &state = desk.notifier.state();
        QCOMPARE(state.shops.size(), 2);
        QCOMPARE(state.canteenShops().size(), 1);
        QCOMPARE(state.subShops.size(), 2);
        QCOMPARE(state.admin->currentSubShopId, std::nullopt); // two: the cashier chooses
        QVERIFY(state.admin->hasPermission("report.read"));

        // The id is copied out before the switch, which may replace the state it came from.
        const qint64 second = state.subShops.at(1).id;
        QVERIFY(!desk.run(desk.notifier.switchSubShop(second))->error);
        QCOMPARE(desk.notifier.state().admin->currentSubShopId, second);
        QCOMPARE(desk.session.subShopId(), second);

        QVERIFY(!desk.run(desk.notifier.switchSubShop(std::nullopt))->error);
        QCOMPARE(desk.notifier.state().admin->currentSubShopId, std::nullopt);

        // Of the two shops only one has a canteen, so the loop ends with the other.
        ShopOption other;
        for (const ShopOption &shop : state.shops)
            if (!shop.hasCanteen())
                other = shop;
        QVERIFY(!desk.run(desk.notifier.switchShop(other.id))->error);
        QCOMPARE(desk.notifier.state().admin->currentShopId, other.id);
        QVERIFY(!desk.notifier.state().admin->hasCanteen());
        QVERIFY(desk.notifier.state().subShops.isEmpty());

        // A refused switch must leave the current shop as it was and must not leave the notifier
        // busy.
        auto refused = desk.run(desk.notifier.switchShop(999));
        QCOMPARE(refused->apiError()->message(), QStringLiteral("无权切换到该门店"));
        QCOMPARE(desk.notifier.state().admin->currentShopId, other.id);
        QVERIFY(!desk.notifier.busy());

        // Back to the canteen shop for the other tests of this server.
        QVERIFY(!desk.run(desk.notifier.switchShop(desk.notifier.state().canteenShops().first().id))->error);
    }

    void wrongPasswordIsRefused()
    {
        const DemoAccount account = accountWithShops(m_server.seed(), 1);
        Desk desk(m_server.baseUrl());
        auto out = desk.run(desk.notifier.login(account.username, account.password + "x"));
        QCOMPARE(out->apiError()->message(), QStringLiteral("账号或密码错误"));
        QVERIFY(!desk.notifier.signedIn());
        // A refused sign-in leaves nothing in the store, so no token could be picked up later.
        QVERIFY(desk.storage.values().isEmpty());
    }

    void everyRouteChecksTheToken()
    {
        const DemoAccount account = accountWithShops(m_server.seed(), 1);
        Desk desk(m_server.baseUrl());
        // The repository is used without the notifier, so that the test holds both tokens and
        // decides which one the session carries.
        AuthRepository auth(&desk.api, &desk.session);
        auto first = desk.run(auth.login(account.username, account.password));
        auto second = desk.run(auth.login(account.username, account.password));
        QVERIFY(!first->error && !second->error);
        QVERIFY(*first->value != *second->value); // random per sign-in
        QVERIFY(first->value->size() >= 32);

        // Plain requests bypass ApiClient, so the header is just what the loop sets: three paths,
        // each without a token and with an unknown one, make six requests.
        QNetworkAccessManager network;
        const QStringList reads{"/api/merchant/common/v1/admins/info", "/api/merchant/common/v1/shops",
                                "/api/merchant/canteen/v1/sub_shops"};
        for (const QString &path : reads) {
            for (const QByteArray &authorization : {QByteArray(), QByteArray("Bearer unknown")}) {
                QNetworkRequest request(QUrl(m_server.baseUrl() + path));
                if (!authorization.isEmpty())
                    request.setRawHeader("Authorization", authorization);
                std::unique_ptr<QNetworkReply> reply(network.get(request));
                QVERIFY(QTest::qWaitFor([&] { return reply->isFinished(); }, 5000));
                QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 401);
                QCOMPARE(QJsonDocument::fromJson(reply->readAll()).object().value("code").toInt(), 401);
            }
        }

        // Signed out, the token is void: the profile read is refused with 401.
        QVERIFY(!desk.run(desk.session.save(*first->value))->error);
        QVERIFY(!desk.run(auth.logout())->error);
        // Saved again so that the profile read carries the voided token, whatever logout left in
        // the session.
        QVERIFY(!desk.run(desk.session.save(*first->value))->error);
        auto profile = desk.run(auth.fetchProfile());
        QCOMPARE(profile->apiError()->statusCode(), 401);

        // Signing out voids only the token it was sent with: the second sign-in of the same
        // account still works.
        QVERIFY(!desk.run(desk.session.save(*second->value))->error);
        QVERIFY(!desk.run(auth.fetchProfile())->error);
    }
};

QTEST_GUILESS_MAIN(DevServerSessionTest)
#include "tst_devserver_session.moc"
