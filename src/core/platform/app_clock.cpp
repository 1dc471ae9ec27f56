/*
 * Fetches the shared clock from the registry, with the system clock as the entry's factory.
 */
#include "core/platform/app_clock.h"

#include "core/platform/clock.h"
#include "core/registry/registry.h"

Clock *appClock()
{
    return Registry::instance().get<Clock>(QStringLiteral("clockProvider"), Registry::Scope::Process,
                                           [] { return Clock::system(); });
}
