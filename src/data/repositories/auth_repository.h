#pragma once

#include "data/models/admin_session.h"

#include <QString>

#include <QCoro/QCoroTask>

class ApiClient;
class SessionStore;

// The account's conversation with the back-end: sign-in, sign-out and the profile. A plain value
// that the session holder makes for each use; it keeps no state of its own. No request here carries
// "sub_shop_id".
class AuthRepository
{
public:
    // The process-wide client and store unless others are given (tests).
    explicit AuthRepository(ApiClient *api = nullptr, SessionStore *session = nullptr);

    // Sends the credentials once and gives the token as text. An answer without a usable token
    // (data not an object; token missing, null or empty) raises ApiException "登录失败：未获取到凭证".
    QCoro::Task<QString> login(QString username, QString password);

    // Tells the back-end, ignoring every failure of that request (offline included), then always
    // clears the stored session; only a failure of clearing reaches the caller.
    QCoro::Task<> logout();

    // The signed-in account's profile (a read: retried). Data that is not an object raises
    // ApiException "获取账号信息失败"; a profile with ids of the wrong kind raises ModelReadError.
    QCoro::Task<AdminSession> fetchProfile();

private:
    ApiClient *m_api;
    SessionStore *m_session;
};
