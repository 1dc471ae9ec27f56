#pragma once

#include "core/platform/memory_secure_store.h"
#include "core/platform/secure_store.h"

#include <QObject>

#include <memory>

// The desk's secure storage: the system keychain where one works on this machine, otherwise memory
// for this run only, so the cashier can still sign in (and signs in again after a restart).
//
// The choice is made once, at first use, by writing and removing a probe entry in the keychain. A
// write is the only sound probe: a Secret Service without a keyring answers reads ("not found") but
// fails every write. Operations that arrive while the probe runs wait for its outcome. Once the
// keychain is chosen, its later failures reach the caller as SecureStoreError.
class FallbackSecureStore : public QObject, public SecureStore
{
    Q_OBJECT
public:
    static constexpr auto kProbeKey = "keychain_probe";

    explicit FallbackSecureStore(std::unique_ptr<SecureStore> keychain, QObject *parent = nullptr);
    ~FallbackSecureStore() override;

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;

    enum class Choice {
        Undecided,
        Keychain,
        Memory
    };
    Choice choice() const { return m_choice; }

signals:
    void decided();

private:
    QCoro::Task<SecureStore *> _chosen();

    std::unique_ptr<SecureStore> m_keychain;
    MemorySecureStore m_memory;
    Choice m_choice = Choice::Undecided;
    bool m_probing = false;
};
