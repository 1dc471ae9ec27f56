/*
 * Registers the network monitor for the whole process, using the object from
 * NetworkMonitor::instance() instead of creating one here.
 */
#include "state/network.h"

#include "core/network/network_monitor.h"
#include "core/registry/registry.h"

NetworkMonitor *networkMonitorProvider()
{
    return Registry::instance().get<NetworkMonitor>(QStringLiteral("networkMonitorProvider"), Registry::Scope::Process,
                                                    [] { return NetworkMonitor::instance(); });
}
