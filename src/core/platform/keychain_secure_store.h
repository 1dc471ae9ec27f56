#pragma once

#include "core/platform/secure_store.h"

#include <QString>

// Secure storage in the system keychain through QtKeychain: the Windows credential store, the
// Android keystore, the Secret Service (libsecret) on Linux. Every entry lives under one service
// name. A missing entry reads as none and removing one succeeds; every other failure raises
// SecureStoreError. Nothing is ever written in clear: QtKeychain's plain-text fallback stays off.
//
// Every keychain QtKeychain reaches on a Linux desktop (the Secret Service, KWallet) lives on the
// session bus. Where no session bus can be found, a call fails at once, before the keychain
// libraries (libsecret and GLib's GIO, some 3 MB) are loaded to find that out.
class KeychainSecureStore : public SecureStore
{
public:
    static constexpr auto kDefaultService = "canteen-desk";

    explicit KeychainSecureStore(QString service = QString::fromLatin1(kDefaultService));

    QString service() const { return m_service; }

    // False only where no session bus can be reached: no address is set, none waits in the
    // runtime folder, and none can be started for an X display (no display, or no dbus-launch).
    static bool sessionBusReachable();

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;

private:
    QString m_service;
};
