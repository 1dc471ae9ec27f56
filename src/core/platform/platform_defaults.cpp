#include "core/platform/connectivity_source.h"
#include "core/platform/memory_secure_store.h"

// Placeholder platform defaults: memory storage and an always-online source.
SecureStore *defaultSecureStore()
{
    static MemorySecureStore store;
    return &store;
}

namespace {
class AlwaysOnlineSource : public ConnectivitySource
{
public:
    QCoro::Task<std::optional<bool>> current() override { co_return true; }
};
} // namespace

ConnectivitySource *defaultConnectivitySource()
{
    static AlwaysOnlineSource source;
    return &source;
}
