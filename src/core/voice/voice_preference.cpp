/*
 * Keeps the choice as text under one key of the secure store. load() compares only with "0", so a
 * missing value, replaced by an empty string, reads as on, and save() has to keep writing exactly
 * "0" for off.
 */
#include "core/voice/voice_preference.h"

#include "core/platform/secure_store.h"
#include "core/storage/session_store.h"

SecureVoicePreference::SecureVoicePreference(SecureStore *storage, QObject *parent)
    : VoicePreference(parent)
    , m_storage(storage)
{
}

QCoro::Task<bool> SecureVoicePreference::load()
{
    const QString key = QString::fromLatin1(SessionStore::kKdsVoiceEnabled);
    const std::optional<QString> stored = co_await m_storage->read(key);
    co_return stored.value_or(QString()) != QLatin1String("0");
}

QCoro::Task<> SecureVoicePreference::save(bool enabled)
{
    const QString key = QString::fromLatin1(SessionStore::kKdsVoiceEnabled);
    const QString value = enabled ? QStringLiteral("1") : QStringLiteral("0");
    co_await m_storage->write(key, value);
}
