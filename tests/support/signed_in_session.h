#pragma once

// A session holder signed in against a fake back-end with the profile, shops and sub-shops a test
// names, for the screens that show or switch the shop context.

#include "core/registry/registry.h"
#include "state/session.h"

#include "account_paths.h"
#include "fake_backend.h"
#include "task_outcome.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>
#include <QTest>

#include <optional>

namespace SessionJson {

// The profile answer: the shop with its modules, the sub-shop when one is chosen, the permissions
// (none: every key allowed).
inline QJsonObject profile(const QString &name, qint64 shopId, const QString &shopName,
                           const QStringList &modules = {QStringLiteral("canteen")},
                           std::optional<qint64> subShopId = std::nullopt, const QString &subShopName = QString(),
                           std::optional<QStringList> permissions = std::nullopt)
{
    QJsonObject json{
        {"id", 1},
        {"name", name},
        {"current_shop",
         QJsonObject{{"id", shopId}, {"name", shopName}, {"business_modules", QJsonArray::fromStringList(modules)}}}};
    json.insert("current_sub_shop",
                subShopId ? QJsonValue(QJsonObject{{"id", *subShopId}, {"name", subShopName}}) : QJsonValue());
    if (permissions)
        json.insert("permissions", QJsonArray::fromStringList(*permissions));
    return json;
}

inline QJsonObject shop(qint64 id, const QString &name, bool canteen = true)
{
    return {{"id", id}, {"name", name}, {"business_modules", canteen ? QJsonArray{"canteen"} : QJsonArray{"retail"}}};
}

inline QJsonObject subShops(const QJsonArray &list)
{
    return {{"list", list}};
}

inline QJsonObject subShop(qint64 id, const QString &name)
{
    return {{"id", id}, {"name", name}};
}

} // namespace SessionJson

struct SignedInSession
{
    Registry registry;
    SessionNotifier notifier;
    FakeBackend &backend;

    SignedInSession(FakeBackend &backend, ApiClient *api, SessionStore *store)
        : notifier(api, store, &registry)
        , backend(backend)
    {
    }

    // The answers of one profile read with its switch lists.
    void queueProfile(const QJsonObject &profile, const QJsonArray &shops, const QJsonArray &subShops)
    {
        backend.enqueue("GET", AccountPaths::kProfile, FakeAnswer::ok(profile));
        backend.enqueue("GET", AccountPaths::kShops, FakeAnswer::ok(shops));
        backend.enqueue("GET", AccountPaths::kSubShops, FakeAnswer::ok(SessionJson::subShops(subShops)));
    }

    // Signs in and waits; the back-end's log is cleared afterwards. Give a profile with a chosen
    // sub-shop when the shop has exactly one (or queue the automatic choice's answers yourself).
    void signIn(const QJsonObject &profile, const QJsonArray &shops = {}, const QJsonArray &subShops = {})
    {
        backend.enqueue("POST", AccountPaths::kSessions, FakeAnswer::ok(QJsonObject{{"token", "t-1"}}));
        queueProfile(profile, shops, subShops);
        auto out = startTask(notifier.login(QStringLiteral("cashier"), QStringLiteral("secret")));
        QTRY_VERIFY_WITH_TIMEOUT(out->done, 5000);
        QVERIFY2(!out->error, qPrintable(out->errorText()));
        backend.clear();
    }
};
