/*
 * Keeps the session in two places: the token and the sub-shop id in memory for synchronous
 * reading, and the stored text behind them, which load() brings in. Numbers, times and notes that
 * do not parse are treated as absent, so damaged storage does not stop the desk. Payments of
 * unknown outcome go to a note store and have no copy in memory; rememberPayment() and
 * forgetPayment() edit them inside one update of that store.
 */
#include "core/storage/session_store.h"

#include "core/api/api_exception.h"
#include "core/api/api_transport.h"
#include "core/platform/file_note_store.h"
#include "core/utils/number_text.h"

#include <QLoggingCategory>
#include <QStringList>

Q_LOGGING_CATEGORY(lcSessionStore, "canteen.session.store")

namespace {
QString key(const char *name)
{
    return QString::fromLatin1(name);
}

QString kindText(PendingPayment::Kind kind)
{
    return kind == PendingPayment::Kind::Qrcode ? QStringLiteral("qrcode") : QStringLiteral("scan");
}

// Entries that do not read are dropped, never an error.
QList<PendingPayment> parsePending(const QString &text)
{
    QList<PendingPayment> out;
    for (const QString &entry : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        // "12:0:qrcode:1700000000000" reads as order 12 with no record id yet; "12:0:card:5",
        // "0:3:scan:5" and "12:0:scan" are skipped, and the entries around them still count.
        const QStringList parts = entry.split(QLatin1Char(':'));
        if (parts.size() != 4)
            continue;
        const auto orderId = parseWholeNumber(parts.at(0));
        const auto recordId = parseWholeNumber(parts.at(1));
        const auto notedAt = parseWholeNumber(parts.at(3));
        const bool scan = parts.at(2) == QLatin1String("scan");
        if (!orderId || *orderId <= 0 || !recordId || *recordId < 0 || !notedAt
            || (!scan && parts.at(2) != QLatin1String("qrcode")))
            continue;
        out.append(PendingPayment{*orderId, *recordId, scan ? PendingPayment::Kind::Scan : PendingPayment::Kind::Qrcode,
                                  *notedAt});
    }
    return out;
}

// The entries as stored; none for no entry.
std::optional<QString> pendingText(const QList<PendingPayment> &pending)
{
    QStringList entries;
    for (const PendingPayment &p : pending)
        entries
            << QStringLiteral("%1:%2:%3:%4").arg(p.orderId).arg(p.payRecordId).arg(kindText(p.kind)).arg(p.notedAtMs);
    if (entries.isEmpty())
        return std::nullopt;
    return entries.join(QLatin1Char(';'));
}
} // namespace

SessionStore::SessionStore(SecureStore *storage, QObject *parent)
    : SessionStore(storage, storage, parent)
{
}

SessionStore::SessionStore(SecureStore *storage, SecureStore *notes, QObject *parent)
    : QObject(parent)
    , m_storage(storage)
    , m_notes(notes ? notes : storage)
{
}

SessionStore *SessionStore::instance()
{
    static SessionStore *store = new SessionStore(defaultSecureStore(), defaultNoteStore());
    return store;
}

bool SessionStore::isLoggedIn() const
{
    // load() leaves an empty text when no token was stored, so a value alone does not mean signed
    // in.
    return m_token.has_value() && !m_token->isEmpty();
}

QCoro::Task<> SessionStore::load()
{
    auto token = co_await m_storage->read(key(kAuthToken));
    // A stored token that cannot go into a header as it is (a tampered or damaged store) is no
    // session: the cashier signs in again, and the new token replaces it.
    if (token && !token->isEmpty() && !isBearerToken(*token)) {
        qCWarning(lcSessionStore) << "the stored session token is not a bearer token; signing in again";
        token.reset();
    }
    m_token = token.value_or(QString());
    // Written for compatibility with stored sessions; the desk does not use them.
    co_await m_storage->read(key(kAdminId));
    co_await m_storage->read(key(kShopId));
    auto subShop = co_await m_storage->read(key(kSubShopId));
    // A damaged id counts as no sub-shop chosen instead of failing the load.
    m_subShopId = subShop ? parseWholeNumber(*subShop) : std::nullopt;
}

// The token is taken by value because the coroutine still needs it after its first suspension,
// when a caller's temporary may be gone. An empty token passes the check and is stored, but
// isLoggedIn() stays false with it.
QCoro::Task<> SessionStore::save(QString token)
{
    // Only a token that goes into a header as it is: one with a line break in it would add headers
    // of its own to every request.
    if (!token.isEmpty() && !isBearerToken(token)) {
        m_token.reset();
        throw ApiException(QStringLiteral("登录失败：服务端返回的登录凭证无效"));
    }
    m_token = token;
    co_await m_storage->write(key(kAuthToken), token);
    co_await m_storage->write(key(kAdminId), QStringLiteral("0"));
}

QCoro::Task<> SessionStore::saveShopId(qint64 id)
{
    co_await m_storage->write(key(kShopId), QString::number(id));
}

QCoro::Task<> SessionStore::saveSubShopId(std::optional<qint64> id)
{
    m_subShopId = id;
    // No sub-shop is stored as a missing key, which load() reads back as none.
    if (id)
        co_await m_storage->write(key(kSubShopId), QString::number(*id));
    else
        co_await m_storage->remove(key(kSubShopId));
}

QCoro::Task<> SessionStore::clear()
{
    // Memory goes first: if a removal below throws, the remaining keys stay stored, but the
    // running desk is already signed out. The update prompt's keys and the pending payments are
    // left alone.
    m_token.reset();
    m_subShopId.reset();
    co_await m_storage->remove(key(kAuthToken));
    co_await m_storage->remove(key(kAdminId));
    co_await m_storage->remove(key(kShopId));
    co_await m_storage->remove(key(kSubShopId));
}

QCoro::Task<std::optional<QDateTime>> SessionStore::lastUpdatePromptAt()
{
    auto text = co_await m_storage->read(key(kUpdatePromptAt));
    if (!text || text->isEmpty())
        co_return std::nullopt;
    // The text has no zone, so Qt reads it as local time, matching how saveLastUpdatePromptAt()
    // wrote it.
    QDateTime time = QDateTime::fromString(*text, Qt::ISODateWithMs);
    if (!time.isValid())
        co_return std::nullopt;
    co_return time;
}

QCoro::Task<> SessionStore::saveLastUpdatePromptAt(QDateTime time)
{
    // Local date and time without a zone suffix, e.g. 2026-12-15T09:30:00.000
    co_await m_storage->write(key(kUpdatePromptAt),
                              time.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")));
}

QCoro::Task<std::optional<qint64>> SessionStore::ignoredUpdateCode()
{
    auto text = co_await m_storage->read(key(kIgnoredUpdateCode));
    co_return text ? parseWholeNumber(*text) : std::nullopt;
}

QCoro::Task<> SessionStore::saveIgnoredUpdateCode(qint64 code)
{
    co_await m_storage->write(key(kIgnoredUpdateCode), QString::number(code));
}

QCoro::Task<QList<PendingPayment>> SessionStore::pendingPayments()
{
    const std::optional<QString> text = co_await m_notes->read(key(kPendingPayments));
    QList<PendingPayment> pending = parsePending(text.value_or(QString()));
    co_return pending;
}

QCoro::Task<> SessionStore::rememberPayment(PendingPayment payment)
{
    // The payment is copied into the function, which the note store calls with the current text.
    // Remembering order 5 with record 9 removes 5:9 and 5:0; remembering order 5 with record 0
    // removes only 5:0, so an entry with a known record stays.
    const SecureStore::Change change = [payment](const std::optional<QString> &text) {
        QList<PendingPayment> pending = parsePending(text.value_or(QString()));
        pending.removeIf([&](const PendingPayment &p) {
            return p.orderId == payment.orderId && (p.payRecordId == payment.payRecordId || p.payRecordId == 0);
        });
        // A payment noted again moves to the end as the newest, so trimming from the front takes
        // the longest untouched first: with 20 others stored, this one makes 21 and the first
        // goes.
        pending.append(payment);
        while (pending.size() > kMaxPendingPayments)
            pending.removeFirst();
        return pendingText(pending);
    };
    co_await m_notes->update(key(kPendingPayments), change);
}

QCoro::Task<> SessionStore::forgetPayment(qint64 orderId, qint64 payRecordId)
{
    const SecureStore::Change change = [orderId, payRecordId](const std::optional<QString> &text) {
        QList<PendingPayment> pending = parsePending(text.value_or(QString()));
        const qsizetype removed = pending.removeIf(
            [&](const PendingPayment &p) { return p.orderId == orderId && p.payRecordId == payRecordId; });
        // Without a match the original text goes back as it came; rebuilding it would drop entries
        // that parsePending() skips.
        return removed ? pendingText(pending) : text;
    };
    co_await m_notes->update(key(kPendingPayments), change);
}

QCoro::Task<bool> SessionStore::notesLost()
{
    // Only the presence of the mark counts, not its content; notesChecked() removes it.
    const std::optional<QString> setAside = co_await m_notes->read(key(FileNoteStore::kSetAside));
    co_return setAside.has_value();
}

QCoro::Task<> SessionStore::notesChecked()
{
    co_await m_notes->remove(key(FileNoteStore::kSetAside));
}
