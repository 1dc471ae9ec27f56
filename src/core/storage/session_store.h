#pragma once

#include "core/platform/secure_store.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

// What must survive a restart: the bearer token, the current shop and sub-shop, and the update
// prompt's bookkeeping, all as text in secure storage. The token and the sub-shop id are also kept
// in memory, where the HTTP client and the repositories read them for every request; memory changes
// before the storage writes, so the next request already carries the new values.
//
// Storage failures are not caught here: they reach the caller as SecureStoreError.
class SessionStore : public QObject
{
    Q_OBJECT
public:
    // Storage keys (the whole stored format).
    static constexpr auto kAuthToken = "auth_token";
    static constexpr auto kAdminId = "admin_id";
    static constexpr auto kShopId = "shop_id";
    static constexpr auto kSubShopId = "sub_shop_id";
    static constexpr auto kUpdatePromptAt = "update_prompt_at";
    static constexpr auto kIgnoredUpdateCode = "ignored_update_code";
    static constexpr auto kKdsVoiceEnabled = "kds_voice_enabled";

    explicit SessionStore(SecureStore *storage, QObject *parent = nullptr);

    // The process-wide store over defaultSecureStore().
    static SessionStore *instance();

    SecureStore *storage() const { return m_storage; }

    const std::optional<QString> &token() const { return m_token; }
    const std::optional<qint64> &subShopId() const { return m_subShopId; }
    bool isLoggedIn() const;

    QCoro::Task<> load();
    QCoro::Task<> save(QString token);
    QCoro::Task<> saveShopId(qint64 id);
    QCoro::Task<> saveSubShopId(std::optional<qint64> id);
    QCoro::Task<> clear();

    QCoro::Task<std::optional<QDateTime>> lastUpdatePromptAt();
    QCoro::Task<> saveLastUpdatePromptAt(QDateTime time);
    QCoro::Task<std::optional<qint64>> ignoredUpdateCode();
    QCoro::Task<> saveIgnoredUpdateCode(qint64 code);

private:
    SecureStore *m_storage;
    std::optional<QString> m_token;
    std::optional<qint64> m_subShopId;
};
