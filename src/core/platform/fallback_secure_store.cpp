#include "core/platform/fallback_secure_store.h"

#include <QCoro/QCoroSignal>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcSecureStore, "canteen.storage")

FallbackSecureStore::FallbackSecureStore(std::unique_ptr<SecureStore> keychain, QObject *parent)
    : QObject(parent)
    , m_keychain(std::move(keychain))
{
}

FallbackSecureStore::~FallbackSecureStore() = default;

QCoro::Task<SecureStore *> FallbackSecureStore::_chosen()
{
    if (m_choice == Choice::Undecided && m_probing)
        co_await qCoro(this, &FallbackSecureStore::decided);
    if (m_choice == Choice::Undecided) {
        m_probing = true;
        const QString probe = QString::fromLatin1(kProbeKey);
        try {
            co_await m_keychain->write(probe, QStringLiteral("1"));
            co_await m_keychain->remove(probe);
            m_choice = Choice::Keychain;
        } catch (const SecureStoreError &e) {
            qCWarning(lcSecureStore).noquote()
                << "no keychain works on this machine; the session is kept in memory for this run only:" << e.what();
            m_choice = Choice::Memory;
        }
        m_probing = false;
        emit decided();
    }
    co_return m_choice == Choice::Keychain ? m_keychain.get() : static_cast<SecureStore *>(&m_memory);
}

QCoro::Task<std::optional<QString>> FallbackSecureStore::read(QString key)
{
    SecureStore *store = co_await _chosen();
    co_return co_await store->read(key);
}

QCoro::Task<> FallbackSecureStore::write(QString key, QString value)
{
    SecureStore *store = co_await _chosen();
    co_await store->write(key, value);
}

QCoro::Task<> FallbackSecureStore::remove(QString key)
{
    SecureStore *store = co_await _chosen();
    co_await store->remove(key);
}
