#pragma once

#include <QObject>

#include <QCoro/QCoroTask>

class SecureStore;

// Whether the kitchen board calls pickup numbers aloud, kept across restarts.
class VoicePreference : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // The stored choice; on when nothing was stored.
    virtual QCoro::Task<bool> load() = 0;
    virtual QCoro::Task<> save(bool enabled) = 0;
};

// The choice in the secure storage under "kds_voice_enabled": "1" for on, "0" for off. Anything
// but "0" (nothing, "", "false") reads as on. Storage failures reach the caller.
class SecureVoicePreference : public VoicePreference
{
    Q_OBJECT
public:
    explicit SecureVoicePreference(SecureStore *storage, QObject *parent = nullptr);

    QCoro::Task<bool> load() override;
    QCoro::Task<> save(bool enabled) override;

private:
    SecureStore *m_storage;
};
