/*
 * Signs the account in and out and reads its profile over the API client. login only returns the
 * token and stores nothing, so the caller must put it in the session store before a request can
 * use it from there. logout clears that store itself, after the request.
 */
#include "data/repositories/auth_repository.h"

#include "core/api/api_client.h"
#include "core/storage/session_store.h"
#include "data/models/json_read.h"
#include "data/repositories/repository_support.h"

#include <exception>

AuthRepository::AuthRepository(ApiClient *api, SessionStore *session)
    : m_api(api ? api : ApiClient::instance())
    , m_session(session ? session : SessionStore::instance())
{
}

QCoro::Task<QString> AuthRepository::login(QString username, QString password)
{
    JsonBody body;
    body.set(QStringLiteral("username"), username).set(QStringLiteral("password"), password);
    const QJsonValue data = co_await m_api->postData(QStringLiteral("/api/merchant/v1/sessions"), std::move(body));
    // toObject gives an empty object for data of another kind, so this lookup is harmless before
    // the kind is tested.
    const QJsonValue token = data.toObject().value(QStringLiteral("token"));
    const QString text = data.isObject() ? JsonRead::toText(token) : QString();
    if (text.isEmpty())
        throw ApiException(QStringLiteral("登录失败：未获取到凭证"));
    co_return text;
}

QCoro::Task<> AuthRepository::logout()
{
    try {
        co_await m_api->postData(QStringLiteral("/api/merchant/v1/sessions/logout"));
    } catch (const std::exception &) {
        // Signing out never fails on the back-end's account: the terminal forgets the session anyway.
    }
    // m_session is read after a suspension, so this repository object must stay alive until the
    // task has finished.
    co_await m_session->clear();
}

QCoro::Task<AdminSession> AuthRepository::fetchProfile()
{
    const QJsonValue data =
        co_await m_api->getData(QLatin1String(RepositorySupport::kCommonBase) + QStringLiteral("/admins/info"));
    if (!data.isObject())
        throw ApiException(QStringLiteral("获取账号信息失败"));
    co_return AdminSession::fromJson(data.toObject());
}
