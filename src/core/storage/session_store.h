#pragma once

#include "core/platform/secure_store.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

// What must survive a restart: the bearer token, the current shop and sub-shop, and the update
// prompt's bookkeeping, all as text in secure storage. The token and the sub-shop id are also kept
// in memory, where the HTTP client and the repositories read them for every request; memory changes
// before the storage writes, so the next request already carries the new values.
//
// A WeChat payment on an order whose outcome the desk does not know yet: the customer may still be
// confirming on the phone, a QR code may still be payable, or the answer to the payment never came
// (payRecordId 0). Kept until its outcome is known, across restarts and sign-ins. It is no secret
// (an order id and a record id), so it is kept in the note store, which outlives the run with or
// without a keychain.
struct PendingPayment
{
    enum class Kind {
        Scan,
        Qrcode,
    };
    qint64 orderId = 0;
    qint64 payRecordId = 0;
    Kind kind = Kind::Scan;
    // When it was noted, in milliseconds since the epoch.
    qint64 notedAtMs = 0;

    friend bool operator==(const PendingPayment &, const PendingPayment &) = default;
};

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
    // In the note store: "<order id>:<record id>:<scan|qrcode>:<noted at ms>" entries joined by
    // ";". Survives clear(): the back-end still holds the payment after a sign-out.
    static constexpr auto kPendingPayments = "pending_payments";
    // The oldest entries go beyond this many.
    static constexpr int kMaxPendingPayments = 20;

    // notes: where the pending payments are kept; the secure storage itself when none is given.
    explicit SessionStore(SecureStore *storage, QObject *parent = nullptr);
    SessionStore(SecureStore *storage, SecureStore *notes, QObject *parent = nullptr);

    // The process-wide store over defaultSecureStore(), with the pending payments in
    // defaultNoteStore().
    static SessionStore *instance();

    SecureStore *storage() const { return m_storage; }

    const std::optional<QString> &token() const { return m_token; }
    const std::optional<qint64> &subShopId() const { return m_subShopId; }
    bool isLoggedIn() const;

    // A stored token that is no bearer token (isBearerToken) loads as none: signed out.
    QCoro::Task<> load();
    // A token that is no bearer token is refused with ApiException (the sign-in's text); nothing is
    // stored and the desk is signed out.
    QCoro::Task<> save(QString token);
    QCoro::Task<> saveShopId(qint64 id);
    QCoro::Task<> saveSubShopId(std::optional<qint64> id);
    QCoro::Task<> clear();

    QCoro::Task<std::optional<QDateTime>> lastUpdatePromptAt();
    QCoro::Task<> saveLastUpdatePromptAt(QDateTime time);
    QCoro::Task<std::optional<qint64>> ignoredUpdateCode();
    QCoro::Task<> saveIgnoredUpdateCode(qint64 code);

    // The WeChat payments whose outcome is not known yet, oldest first. Read from the note store
    // each time: another desk of this machine may have changed them.
    QCoro::Task<QList<PendingPayment>> pendingPayments();
    // Notes a payment, replacing an entry of the same order and record (and the order's entry
    // without a record id once the record is known). The notes are read, changed and written as
    // one step of the note store, so another desk's notes stay.
    QCoro::Task<> rememberPayment(PendingPayment payment);
    // Drops the order's entry for the record (0: the one without a record id).
    QCoro::Task<> forgetPayment(qint64 orderId, qint64 payRecordId);
    // The notes were lost (a note file that could not be read was set aside) and nobody has
    // checked with the customer since: what is pending is not known.
    QCoro::Task<bool> notesLost();
    // The cashier has checked: lost notes hold up no further payment.
    QCoro::Task<> notesChecked();

private:
    SecureStore *m_storage;
    SecureStore *m_notes;
    std::optional<QString> m_token;
    std::optional<qint64> m_subShopId;
};
