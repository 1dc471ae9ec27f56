#include "core/platform/connectivity_source.h"
#include "core/platform/fallback_secure_store.h"
#include "core/platform/keychain_secure_store.h"
#include "core/platform/system_connectivity_source.h"

SecureStore *defaultSecureStore()
{
    static FallbackSecureStore *store = new FallbackSecureStore(std::make_unique<KeychainSecureStore>());
    return store;
}

ConnectivitySource *defaultConnectivitySource()
{
    static SystemConnectivitySource *source = new SystemConnectivitySource();
    return source;
}
