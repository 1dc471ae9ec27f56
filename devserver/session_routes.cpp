// Sign-in, sign-out, the account profile and switching shop and sub-shop. Accounts, roles and
// shops come from the seed file; each sign-in gets a random token that every route here checks.
// The current shop and sub-shop are kept per account, as the merchant back-end does.

#include "dev_server.h"

#include <QRandomGenerator>

namespace {

// Gives the first row whose key equals value, or an empty object, which callers test with isEmpty.
// JSON values compare with their type, so the number 3 does not match the text "3".
QJsonObject findIn(const QJsonArray &rows, const QString &key, const QJsonValue &value)
{
    for (const QJsonValue &row : rows)
        if (row.toObject().value(key) == value)
            return row.toObject();
    return {};
}

QJsonObject shopOf(DevServer &server, qint64 id)
{
    // Id 0 means no shop: toInteger turns a null or missing current_shop_id into 0, and the empty
    // object that results carries on as "none chosen".
    return id ? findIn(server.seed().value("shops").toArray(), "id", id) : QJsonObject();
}

// Cuts a seed shop down to what the shop lists need; its sub_shops are left out and have their own
// route.
QJsonObject shopJson(const QJsonObject &shop)
{
    return {
        {"id", shop.value("id")}, {"name", shop.value("name")}, {"business_modules", shop.value("business_modules")}};
}

// The live record of an account: the seed's, with the current shop and sub-shop as switched.
QJsonObject &liveAccount(DevServer &server, const QString &username)
{
    // The area outlives the request and is handed out by reference, so what the switch routes
    // insert is still there for the next request. The seed is copied in on first use only; copying
    // it again later would undo the switches.
    QJsonObject &account = server.area(QStringLiteral("account:") + username);
    if (account.isEmpty())
        account = findIn(server.seed().value("accounts").toArray(), "username", username);
    return account;
}

QByteArray newToken()
{
    // The bytes need no initial value because generate fills the whole range. In hex, 24 bytes
    // make a token of 48 plain ASCII characters, so login can turn it into a QString without loss.
    QByteArray bytes(24, Qt::Uninitialized);
    QRandomGenerator::system()->generate(bytes.begin(), bytes.end());
    return bytes.toHex();
}

// Runs handler for a signed-in request only.
DevHandler signedIn(std::function<DevResponse(DevServer &, const DevRequest &, QJsonObject &)> handler)
{
    // The handler is captured by copy because the returned function is called long after signedIn
    // has ended. The account is passed on as the live record, so a handler changes it simply by
    // inserting.
    return [handler](DevServer &server, const DevRequest &request) {
        const QString username = server.accountOf(request);
        if (username.isEmpty())
            return DevResponse::unauthorized();
        return handler(server, request, liveAccount(server, username));
    };
}

DevResponse login(DevServer &server, const DevRequest &request)
{
    const QJsonObject body = request.bodyObject();
    const QString username = body.value("username").toString();
    const QString password = body.value("password").toString();
    if (username.isEmpty() || password.isEmpty())
        return DevResponse::fail(10002, QStringLiteral("请输入账号和密码"));
    QJsonObject account;
    // Either the username or the phone number may be typed in the one username field.
    for (const QJsonValue &row : server.seed().value("accounts").toArray()) {
        const QJsonObject candidate = row.toObject();
        if (candidate.value("username").toString() == username || candidate.value("phone").toString() == username)
            account = candidate;
    }
    // An unknown account and a wrong password get the same answer, which does not tell the two
    // apart.
    if (account.isEmpty() || account.value("password").toString() != password)
        return DevResponse::fail(10001, QStringLiteral("账号或密码错误"));
    const QByteArray token = newToken();
    // The session keeps the account's username, not what was typed. Signing in by phone therefore
    // leads to the same live record as signing in by username.
    server.sessions().insert(token, account.value("username").toString());
    return DevResponse::ok(QJsonObject{{"token", QString::fromLatin1(token)}});
}

DevResponse profile(DevServer &server, const DevRequest &, QJsonObject &account)
{
    const QJsonObject role = findIn(server.seed().value("roles").toArray(), "id", account.value("role_id"));
    const QJsonObject shop = shopOf(server, account.value("current_shop_id").toInteger());
    const qint64 subShopId = account.value("current_sub_shop_id").toInteger();
    // The sub-shop is sought within the current shop only, so an id that belongs to another shop
    // counts as none. Below, a shop or sub-shop that was not found is answered as null, not as an
    // empty object.
    const QJsonObject subShop = findIn(shop.value("sub_shops").toArray(), "id", subShopId);
    return DevResponse::ok(QJsonObject{
        {"id", account.value("id")},
        {"nickname", account.value("nickname")},
        {"name", account.value("name")},
        {"is_super_admin", account.value("is_super_admin").toBool()},
        {"role", QJsonObject{{"id", role.value("id")}, {"name", role.value("name")}}},
        {"permissions", role.value("permissions").toArray()},
        {"current_shop", shop.isEmpty() ? QJsonValue() : QJsonValue(shopJson(shop))},
        {"current_sub_shop", subShop.isEmpty() ? QJsonValue() : QJsonValue(subShop)},
    });
}

DevResponse shops(DevServer &server, const DevRequest &, QJsonObject &account)
{
    QJsonArray rows;
    for (const QJsonValue &id : account.value("shop_ids").toArray())
        rows.append(shopJson(shopOf(server, id.toInteger())));
    return DevResponse::list(rows);
}

DevResponse subShops(DevServer &server, const DevRequest &, QJsonObject &account)
{
    const QJsonObject shop = shopOf(server, account.value("current_shop_id").toInteger());
    // Before the first switch the key may be missing altogether, and inserting an undefined value
    // into a JSON object leaves the key out. Testing for a number turns missing and null alike
    // into an explicit null, so the reply keeps the key.
    const QJsonValue current = account.value("current_sub_shop_id");
    return DevResponse::ok(QJsonObject{{"list", shop.value("sub_shops").toArray()},
                                       {"current_sub_shop_id", current.isDouble() ? current : QJsonValue()}});
}

DevResponse switchSubShop(DevServer &server, const DevRequest &request, QJsonObject &account)
{
    const QJsonValue wanted = request.bodyObject().value("sub_shop_id");
    // Only an explicit null clears the choice. A body without sub_shop_id gives an undefined
    // value, which is not null, and is refused further down as not being a number.
    if (wanted.isNull()) {
        account.insert("current_sub_shop_id", QJsonValue());
        return DevResponse::ok();
    }
    const QJsonObject shop = shopOf(server, account.value("current_shop_id").toInteger());
    // The id has to be among the sub-shops of the shop that is current now, so a client changing
    // both must switch the shop first.
    if (!wanted.isDouble() || findIn(shop.value("sub_shops").toArray(), "id", wanted).isEmpty())
        return DevResponse::fail(40004, QStringLiteral("该分店不属于当前门店"));
    account.insert("current_sub_shop_id", wanted);
    return DevResponse::ok();
}

DevResponse switchShop(DevServer &, const DevRequest &request, QJsonObject &account)
{
    const QJsonValue wanted = request.bodyObject().value("shop_id");
    // The choice is limited to the account's own shop_ids, the same list that the shops route
    // answers from.
    if (!wanted.isDouble() || !account.value("shop_ids").toArray().contains(wanted))
        return DevResponse::fail(40003, QStringLiteral("无权切换到该门店"));
    account.insert("current_shop_id", wanted);
    // A new shop starts without a chosen sub-shop.
    account.insert("current_sub_shop_id", QJsonValue());
    return DevResponse::ok();
}

DevResponse logout(DevServer &server, const DevRequest &request)
{
    // logout is registered without signedIn, as it has no use for the account record, and so makes
    // the token check itself.
    if (server.accountOf(request).isEmpty())
        return DevResponse::unauthorized();
    // Sessions are keyed by token, so this ends just the one sign-in; other tokens of the same
    // account stay valid.
    server.sessions().remove(request.bearer);
    return DevResponse::ok();
}

} // namespace

// A route registered through signedIn gets its account looked up and answers unauthorized without
// one. login cannot be wrapped, since it is what hands out the token.
static DevRoutes sessionRoutes([](DevServer &server) {
    server.route("POST", QStringLiteral("/api/merchant/v1/sessions"), login);
    server.route("POST", QStringLiteral("/api/merchant/v1/sessions/logout"), logout);
    server.route("GET", QStringLiteral("/api/merchant/common/v1/admins/info"), signedIn(profile));
    server.route("GET", QStringLiteral("/api/merchant/common/v1/shops"), signedIn(shops));
    server.route("GET", QStringLiteral("/api/merchant/canteen/v1/sub_shops"), signedIn(subShops));
    server.route("POST", QStringLiteral("/api/merchant/canteen/v1/sub_shops/switch"), signedIn(switchSubShop));
    server.route("POST", QStringLiteral("/api/merchant/common/v1/sessions/switch_shop"), signedIn(switchShop));
});
