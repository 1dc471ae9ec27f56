/*
 * Builds the update service from its transport, session, clock and installer channel, and keeps a
 * single instance of it in the registry for the whole process.
 */
#include "features/update/update_service_provider.h"

#include "core/api/api_client.h"
#include "core/platform/app_clock.h"
#include "core/platform/host_channel.h"
#include "core/registry/registry.h"
#include "core/storage/session_store.h"
#include "core/update/update_service.h"
#include "ui/desktop_package_opener.h"

UpdateService *createUpdateService(ApiTransport *transport, SessionStore *session, Clock *clock)
{
    // Static because the service is handed only its address and lives on after this function
    // returns; later services share it.
    static DesktopPackageOpener opener;
    return new UpdateService(transport, session, clock, hostChannel(QStringLiteral("vantok/installer")), &opener);
}

UpdateService *updateServiceProvider(Registry &registry)
{
    return registry.get<UpdateService>(QStringLiteral("updateServiceProvider"), Registry::Scope::Process, [] {
        return createUpdateService(ApiClient::instance()->transport(), SessionStore::instance(), appClock());
    });
}

UpdateService *updateServiceProvider()
{
    return updateServiceProvider(Registry::instance());
}
