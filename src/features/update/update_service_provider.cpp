#include "features/update/update_service_provider.h"

#include "core/api/api_client.h"
#include "core/platform/app_clock.h"
#include "core/platform/host_channel.h"
#include "core/registry/registry.h"
#include "core/storage/session_store.h"
#include "core/update/update_service.h"
#include "ui/desktop_package_opener.h"

UpdateService *updateServiceProvider(Registry &registry)
{
    return registry.get<UpdateService>(QStringLiteral("updateServiceProvider"), Registry::Scope::Process, [] {
        static DesktopPackageOpener opener;
        return new UpdateService(ApiClient::instance()->transport(), SessionStore::instance(), appClock(),
                                 hostChannel(QStringLiteral("vantok/installer")), &opener);
    });
}

UpdateService *updateServiceProvider()
{
    return updateServiceProvider(Registry::instance());
}
