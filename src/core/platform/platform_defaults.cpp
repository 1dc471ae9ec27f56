/*
 * Creates the secure store and the connectivity source of the process on first request and does
 * not delete them.
 */
#include "core/platform/connectivity_source.h"
#include "core/platform/fallback_secure_store.h"
#include "core/platform/keychain_secure_store.h"
#include "core/platform/system_connectivity_source.h"

namespace {
SecureStore *g_secureStore = nullptr;
}

SecureStore *defaultSecureStore()
{
    if (!g_secureStore)
        g_secureStore = new FallbackSecureStore(std::make_unique<KeychainSecureStore>());
    return g_secureStore;
}

bool setDefaultSecureStore(SecureStore *store)
{
    // A swap after the first hand-out would leave two stores in use, so the one in place stays.
    if (g_secureStore)
        return false;
    g_secureStore = store;
    return true;
}

ConnectivitySource *defaultConnectivitySource()
{
    static SystemConnectivitySource *source = new SystemConnectivitySource();
    return source;
}
