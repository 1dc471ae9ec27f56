#include "core/storage/session_store.h"

#include "core/utils/number_text.h"

namespace {
QString key(const char *name)
{
    return QString::fromLatin1(name);
}
} // namespace

SessionStore::SessionStore(SecureStore *storage, QObject *parent)
    : QObject(parent)
    , m_storage(storage)
{
}

SessionStore *SessionStore::instance()
{
    static SessionStore *store = new SessionStore(defaultSecureStore());
    return store;
}

bool SessionStore::isLoggedIn() const
{
    return m_token.has_value() && !m_token->isEmpty();
}

QCoro::Task<> SessionStore::load()
{
    auto token = co_await m_storage->read(key(kAuthToken));
    m_token = token.value_or(QString());
    // Written for compatibility with stored sessions; the desk does not use them.
    co_await m_storage->read(key(kAdminId));
    co_await m_storage->read(key(kShopId));
    auto subShop = co_await m_storage->read(key(kSubShopId));
    m_subShopId = subShop ? parseWholeNumber(*subShop) : std::nullopt;
}

QCoro::Task<> SessionStore::save(QString token)
{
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
    if (id)
        co_await m_storage->write(key(kSubShopId), QString::number(*id));
    else
        co_await m_storage->remove(key(kSubShopId));
}

QCoro::Task<> SessionStore::clear()
{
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
