// The sign-in and shop endpoints against the fake back-end: each request's method, path, query and
// body as the back-end receives it, and how each answer is read.

#include "data/models/model_read_error.h"
#include "data/repositories/auth_repository.h"
#include "data/repositories/shop_repository.h"

#include "account_paths.h"
#include "client_rig.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

namespace {
using namespace AccountPaths;
} // namespace

// Each test queues the answer first, then starts the call, since a QCoro task runs as soon as it
// is created. The outcome's value and error stay empty until the task ends, so they are read only
// after settle() has succeeded. The requests recorded by the back-end are then checked beside the
// outcome.
class AccountRepositoriesTest : public QObject
{
    Q_OBJECT
private slots:
    void loginReadsTheToken_data()
    {
        QTest::addColumn<FakeAnswer>("answer");
        QTest::addColumn<QString>("token"); // empty: the sign-in fails
        QTest::addColumn<QString>("message");
        // A QVariant, so that an invalid one can say "no code" without reserving a number for it.
        QTest::addColumn<QVariant>("code"); // of the failure; invalid: none

        // One message covers every successful answer without a usable token: empty, null, missing,
        // or data of the wrong shape. Such a failure carries no code, because the back-end
        // reported none.
        const QString noToken = QStringLiteral("登录失败：未获取到凭证");
        QTest::newRow("text token") << FakeAnswer::ok(QJsonObject{{"token", "t-123"}}) << "t-123"
                                    << "" << QVariant();
        // The number 987654 is accepted and becomes the text "987654".
        QTest::newRow("numeric token as text") << FakeAnswer::ok(QJsonObject{{"token", 987654}}) << "987654"
                                               << "" << QVariant();
        QTest::newRow("empty token") << FakeAnswer::ok(QJsonObject{{"token", ""}}) << "" << noToken << QVariant();
        QTest::newRow("null token") << FakeAnswer::ok(QJsonObject{{"token", QJsonValue::Null}}) << "" << noToken
                                    << QVariant();
        QTest::newRow("no token") << FakeAnswer::ok(QJsonObject{{"admin", 1}}) << "" << noToken << QVariant();
        // The list does hold an object with a token, but the reader does not look inside it.
        QTest::newRow("data is a list") << FakeAnswer::ok(QJsonArray{QJsonObject{{"token", "t"}}}) << "" << noToken
                                        << QVariant();
        QTest::newRow("no data") << FakeAnswer::noContent() << "" << noToken << QVariant();
        // A refusal keeps the back-end's own message and code instead of the message about the
        // missing token.
        QTest::newRow("refused by the back-end") << FakeAnswer::envelope(10001, "账号或密码错误") << ""
                                                 << "账号或密码错误" << QVariant(10001);
    }

    void loginReadsTheToken()
    {
        QFETCH(FakeAnswer, answer);
        QFETCH(QString, token);
        QFETCH(QString, message);
        QFETCH(QVariant, code);

        ClientRig rig;
        rig.backend.enqueue("POST", kSessions, answer);
        AuthRepository auth(&rig.api, &rig.session);
        // The password has a plus, a space and quotes, characters that would change if the body
        // were form-encoded or wrongly escaped.
        auto out = startTask(auth.login("13800000001", "pa+ss \"word\""));
        QVERIFY(rig.settle(*out));

        QCOMPARE(rig.backend.requests().size(), 1); // a write is sent once
        const FakeRequest request = rig.backend.last();
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.path, kSessions);
        QCOMPARE(request.rawQuery, QByteArray());
        // Bytes are compared, so the order of the keys counts: username comes first, although a
        // QJsonObject would write its keys sorted, with password first. Only the quotes are
        // escaped; the plus and the space go out unchanged.
        QCOMPARE(request.body, QByteArray("{\"username\":\"13800000001\",\"password\":\"pa+ss \\\"word\\\"\"}"));
        QVERIFY(!request.hasHeader("Authorization"));

        // Rows with a token end here; the checks below are for the failing rows.
        if (!token.isEmpty()) {
            QVERIFY(!out->error);
            QCOMPARE(*out->value, token);
            return;
        }
        const auto error = out->apiError();
        QVERIFY(error);
        QCOMPARE(error->message(), message);
        // Both sides must be the same type for QCOMPARE, so the column is turned into an optional
        // int: 10001 stays 10001, an invalid variant becomes nullopt.
        QCOMPARE(error->code(), code.isValid() ? std::optional<int>(code.toInt()) : std::nullopt);
    }

    // Whatever becomes of the request, the local sign-out must succeed. The sent column counts
    // requests that reach the back-end: none when offline, and exactly one when it refuses or
    // drops the connection, so a logout is not repeated.
    void logoutAlwaysClearsTheStoredSession_data()
    {
        QTest::addColumn<FakeAnswer>("answer");
        QTest::addColumn<bool>("offline");
        QTest::addColumn<int>("sent");

        QTest::newRow("accepted") << FakeAnswer::ok() << false << 1;
        QTest::newRow("server error") << FakeAnswer::envelope(500, "服务繁忙") << false << 1;
        QTest::newRow("HTTP 401") << FakeAnswer::json(QJsonObject{{"code", 401}, {"msg", "未登录"}}, 401) << false << 1;
        QTest::newRow("connection dropped") << FakeAnswer::drop() << false << 1;
        QTest::newRow("offline") << FakeAnswer::ok() << true << 0;
    }

    void logoutAlwaysClearsTheStoredSession()
    {
        QFETCH(FakeAnswer, answer);
        QFETCH(bool, offline);
        QFETCH(int, sent);

        ClientRig rig;
        // This value does not belong to the session and must outlive the logout; the last check of
        // the test relies on it.
        rig.storage.setValue(SessionStore::kUpdatePromptAt, "2026-12-01T08:00:00.000");
        QCoro::waitFor(rig.session.save("t-1"));
        QCoro::waitFor(rig.session.saveShopId(3));
        QCoro::waitFor(rig.session.saveSubShopId(31));
        // The connection goes after the session is saved and before the logout starts, so the
        // stored token is in place in every row.
        if (offline)
            rig.goOffline();
        rig.backend.enqueue("POST", kLogout, answer);

        AuthRepository auth(&rig.api, &rig.session);
        auto out = startTask(auth.logout());
        QVERIFY(rig.settle(*out));
        // A refused, dropped or unsent request is not passed on to the caller.
        QVERIFY(!out->error);

        QCOMPARE(rig.backend.requests().size(), sent);
        if (sent) {
            const FakeRequest request = rig.backend.last();
            QCOMPARE(request.method, QByteArray("POST"));
            QCOMPARE(request.path, kLogout);
            QCOMPARE(request.body, QByteArray());
            // The request still carries the token, so it has to be built before the stored session
            // is cleared. Clearing first would send a logout without credentials.
            QCOMPARE(request.header("Authorization"), QByteArray("Bearer t-1"));
        }
        QVERIFY(!rig.session.isLoggedIn());
        QCOMPARE(rig.session.subShopId(), std::nullopt);
        // Comparing all remaining keys covers the token, the shop id and the sub-shop id at once,
        // and shows that the unrelated value was kept.
        QCOMPARE(rig.storage.values().keys(), QStringList{SessionStore::kUpdatePromptAt});
    }

    // Two things go wrong here: the back-end refuses the logout and the store refuses to remove.
    // Only the second may reach the caller, since the session is then still stored.
    void logoutPassesOnOnlyAStorageFailure()
    {
        struct RefusingStore : MemorySecureStore
        {
            QCoro::Task<> remove(QString) override
            {
                throw SecureStoreError("keychain locked");
                // Never reached, but it makes the function a coroutine: the exception is then kept
                // in the task and raised where the task is awaited. Without it the throw would
                // leave at the call itself.
                co_return;
            }
        };
        BasicClientRig<RefusingStore> rig;
        rig.backend.enqueue("POST", kLogout, FakeAnswer::envelope(1, "x"));
        AuthRepository auth(&rig.api, &rig.session);
        auto out = startTask(auth.logout());
        QVERIFY(rig.settle(*out));
        QVERIFY(out->errorAs<SecureStoreError>());
    }

    void fetchProfileReadsTheAccount_data()
    {
        QTest::addColumn<FakeAnswer>("answer");
        // Separates two kinds of failure: "api" when the data is not an object at all, "read" when
        // it is an object with a field of the wrong type.
        QTest::addColumn<QString>("failure"); // "", "api" or "read"

        const QJsonObject profile{{"id", 1},
                                  {"name", "王芳"},
                                  {"current_shop", QJsonObject{{"id", 2}, {"name", "一食堂"}}},
                                  {"current_sub_shop", QJsonObject{{"id", 21}, {"name", "一号窗口"}}}};
        // A copy: replacing the sub-shop here leaves the profile used by the other rows as it is.
        QJsonObject textId = profile;
        textId.insert("current_sub_shop", QJsonObject{{"id", "21"}});
        QTest::newRow("profile") << FakeAnswer::ok(profile) << "";
        QTest::newRow("data is a list") << FakeAnswer::ok(QJsonArray{profile}) << "api";
        QTest::newRow("no data") << FakeAnswer::ok() << "api";
        QTest::newRow("sub-shop id as text") << FakeAnswer::ok(textId) << "read";
    }

    void fetchProfileReadsTheAccount()
    {
        QFETCH(FakeAnswer, answer);
        QFETCH(QString, failure);

        ClientRig rig;
        QCoro::waitFor(rig.session.save("t-9"));
        // A sub-shop is stored on purpose; without one, the check for an empty query would prove
        // nothing.
        QCoro::waitFor(rig.session.saveSubShopId(77));
        rig.backend.enqueue("GET", kProfile, answer);
        AuthRepository auth(&rig.api, &rig.session);
        auto out = startTask(auth.fetchProfile());
        QVERIFY(rig.settle(*out));

        QCOMPARE(rig.backend.requests().size(), 1);
        const FakeRequest request = rig.backend.last();
        QCOMPARE(request.method, QByteArray("GET"));
        QCOMPARE(request.path, kProfile);
        QCOMPARE(request.rawQuery, QByteArray()); // no "sub_shop_id" on account requests
        QCOMPARE(request.header("Authorization"), QByteArray("Bearer t-9"));

        if (failure.isEmpty()) {
            QVERIFY(!out->error);
            QCOMPARE(out->value->displayName(), QStringLiteral("王芳"));
            QCOMPARE(out->value->currentShopId, 2);
            QCOMPARE(out->value->currentSubShopId, 21);
        } else if (failure == "api") {
            const auto error = out->apiError();
            QVERIFY(error);
            QCOMPARE(error->message(), QStringLiteral("获取账号信息失败"));
            // Neither a status nor a code is set: the answer itself was a success and only its
            // data could not be used.
            QCOMPARE(error->statusCode(), std::nullopt);
            QCOMPARE(error->code(), std::nullopt);
        } else {
            // A field of the wrong type must surface as the model's own error, not wrapped in an
            // ApiException.
            QVERIFY(!out->apiError());
            QVERIFY(out->errorAs<ModelReadError>());
        }
    }

    void shopsKeepTheObjectEntries()
    {
        ClientRig rig;
        QCoro::waitFor(rig.session.saveSubShopId(77));
        // Of four entries the two objects are kept in order, while 7 and "shop" are skipped
        // without an error. The text id "5" is read as 5.
        const QJsonArray list{QJsonObject{{"id", "5"}, {"name", "一食堂"}, {"business_modules", QJsonArray{"canteen"}}},
                              7, "shop", QJsonObject{{"id", 6}, {"name", "便利店"}}};
        // The total of 9 disagrees with the list and has no effect: the result holds 2 shops.
        rig.backend.enqueue("GET", kShops, FakeAnswer::json(QJsonObject{{"code", 0}, {"data", list}, {"total", 9}}));
        ShopRepository shops(&rig.api);
        auto out = startTask(shops.shops());
        QVERIFY(rig.settle(*out));
        QVERIFY(!out->error);

        QCOMPARE(rig.backend.last().method, QByteArray("GET"));
        QCOMPARE(rig.backend.last().target, kShops.toUtf8()); // no paging, no sub-shop, no query at all
        QCOMPARE(out->value->size(), 2);
        QCOMPARE(out->value->at(0).id, 5);
        QVERIFY(out->value->at(0).hasCanteen());
        QCOMPARE(out->value->at(1).name, QStringLiteral("便利店"));
        // A shop without a module list is read as having no canteen.
        QVERIFY(!out->value->at(1).hasCanteen());
    }

    void subShopsReadTheSelection_data()
    {
        QTest::addColumn<FakeAnswer>("answer");
        QTest::addColumn<QList<qint64>>("ids");
        QTest::addColumn<QVariant>("current");

        // The bare 3 is skipped and the text "12" is converted, so the ids are 11 and 12.
        const QJsonArray list{QJsonObject{{"id", 11}, {"name", "一号窗口"}}, 3, QJsonObject{{"id", "12"}}};
        QTest::newRow("list and current") << FakeAnswer::ok(QJsonObject{{"list", list}, {"current_sub_shop_id", 12}})
                                          << QList<qint64>{11, 12} << QVariant(12);
        // The current id is read more strictly than the ids in the list: the text "3" means no
        // current sub-shop, while an entry's "12" becomes 12.
        QTest::newRow("current as text") << FakeAnswer::ok(QJsonObject{{"list", list}, {"current_sub_shop_id", "3"}})
                                         << QList<qint64>{11, 12} << QVariant();
        QTest::newRow("current null") << FakeAnswer::ok(
            QJsonObject{{"list", list}, {"current_sub_shop_id", QJsonValue::Null}})
                                      << QList<qint64>{11, 12} << QVariant();
        // The two fields are read independently. An unusable list gives no entries, yet the
        // current id 4 is kept although no entry has it.
        QTest::newRow("list not an array")
            << FakeAnswer::ok(QJsonObject{{"list", "x"}, {"current_sub_shop_id", 4}}) << QList<qint64>{} << QVariant(4);
        // The entries are looked for only under "list"; an array as the data itself gives an empty
        // selection, not an error.
        QTest::newRow("data is an array") << FakeAnswer::ok(list) << QList<qint64>{} << QVariant();
        QTest::newRow("no data") << FakeAnswer::noContent() << QList<qint64>{} << QVariant();
    }

    void subShopsReadTheSelection()
    {
        QFETCH(FakeAnswer, answer);
        QFETCH(QList<qint64>, ids);
        QFETCH(QVariant, current);

        ClientRig rig;
        rig.backend.enqueue("GET", kSubShops, answer);
        ShopRepository shops(&rig.api);
        auto out = startTask(shops.subShops());
        QVERIFY(rig.settle(*out));
        QVERIFY(!out->error);

        QCOMPARE(rig.backend.last().method, QByteArray("GET"));
        QCOMPARE(rig.backend.last().target, kSubShops.toUtf8());
        // Comparing the collected ids checks number, order and values in one step.
        QList<qint64> got;
        for (const SubShopOption &subShop : out->value->subShops)
            got.append(subShop.id);
        QCOMPARE(got, ids);
        QCOMPARE(out->value->currentSubShopId,
                 current.isValid() ? std::optional<qint64>(current.toLongLong()) : std::nullopt);
    }

    void switchesSendTheChosenIds_data()
    {
        // Names the call to make; the test maps it to switchShop or switchSubShop.
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");

        QTest::newRow("sub-shop") << "subShop" << kSwitchSubShop << QByteArray(R"({"sub_shop_id":12})");
        // Choosing no sub-shop sends the key with an explicit null; the key is not left out.
        QTest::newRow("no sub-shop") << "noSubShop" << kSwitchSubShop << QByteArray(R"({"sub_shop_id":null})");
        QTest::newRow("shop") << "shop" << kSwitchShop << QByteArray(R"({"shop_id":3})");
    }

    void switchesSendTheChosenIds()
    {
        QFETCH(QString, operation);
        QFETCH(QString, path);
        QFETCH(QByteArray, body);

        ClientRig rig;
        // The stored 77 must appear neither in the target nor in the body: a switch sends the id
        // it is given, not the one in use.
        QCoro::waitFor(rig.session.saveSubShopId(77));
        rig.backend.enqueue("POST", path, FakeAnswer::ok(QJsonObject{{"ignored", true}}));
        ShopRepository shops(&rig.api);
        // Only the chosen branch is evaluated. This matters because creating a task already starts
        // it: building all three beforehand would send three requests.
        auto out = startTask(operation == "shop"      ? shops.switchShop(3)
                             : operation == "subShop" ? shops.switchSubShop(12)
                                                      : shops.switchSubShop(std::nullopt));
        QVERIFY(rig.settle(*out));
        QVERIFY(!out->error);

        QCOMPARE(rig.backend.requests().size(), 1);
        QCOMPARE(rig.backend.last().method, QByteArray("POST"));
        QCOMPARE(rig.backend.last().target, path.toUtf8());
        QCOMPARE(rig.backend.last().body, body);
    }

    // The back-end's message and code must arrive unchanged.
    void switchFailuresReachTheCaller()
    {
        ClientRig rig;
        rig.backend.enqueue("POST", kSwitchShop, FakeAnswer::envelope(40003, "无权切换到该门店"));
        ShopRepository shops(&rig.api);
        auto out = startTask(shops.switchShop(9));
        QVERIFY(rig.settle(*out));
        QCOMPARE(out->apiError()->message(), QStringLiteral("无权切换到该门店"));
        QCOMPARE(out->apiError()->code(), 40003);
        // A refused switch is not sent a second time.
        QCOMPARE(rig.backend.requests().size(), 1);
    }
};

// No window is needed, but QCoro and the network classes need the event loop of the application
// object created here.
QTEST_GUILESS_MAIN(AccountRepositoriesTest)
#include "tst_account_repositories.moc"
