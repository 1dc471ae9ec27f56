/*
 * Hands out the repositories as registry entries, so that every caller shares one instance per
 * name. Each provider passes its type and its own name to repositoryEntry, which asks the registry
 * and supplies a factory for building the repository over ApiClient::instance().
 */
#include "state/repositories.h"

#include "core/api/api_client.h"
#include "core/registry/registry.h"
#include "data/repositories/canteen_feature_repository.h"
#include "data/repositories/canteen_order_repository.h"
#include "data/repositories/canteen_repository.h"
#include "data/repositories/canteen_settlement_repository.h"
#include "data/repositories/consumption_card_repository.h"
#include "data/repositories/seckill_event_repository.h"

namespace {

// A repository holds no state, so one lives for the whole run, owned by the registry.
template<typename Repository> Repository *repositoryEntry(const char *name)
{
    // The factory captures this by reference, which stays valid because the registry is a
    // singleton and not a local object.
    Registry &registry = Registry::instance();
    return registry.get<Repository>(QString::fromLatin1(name), Registry::Scope::Process,
                                    [&registry] { return new Repository(ApiClient::instance(), &registry); });
}

} // namespace

// The string is the entry's key. It must match the name under which tests put their replacement,
// and must differ from the other providers' names.
CanteenRepository *canteenRepositoryProvider()
{
    return repositoryEntry<CanteenRepository>("canteenRepositoryProvider");
}

CanteenOrderRepository *canteenOrderRepositoryProvider()
{
    return repositoryEntry<CanteenOrderRepository>("canteenOrderRepositoryProvider");
}

CanteenSettlementRepository *canteenSettlementRepositoryProvider()
{
    return repositoryEntry<CanteenSettlementRepository>("canteenSettlementRepositoryProvider");
}

CanteenFeatureRepository *canteenFeatureRepositoryProvider()
{
    return repositoryEntry<CanteenFeatureRepository>("canteenFeatureRepositoryProvider");
}

ConsumptionCardRepository *consumptionCardRepositoryProvider()
{
    return repositoryEntry<ConsumptionCardRepository>("consumptionCardRepositoryProvider");
}

SeckillEventRepository *seckillEventRepositoryProvider()
{
    return repositoryEntry<SeckillEventRepository>("seckillEventRepositoryProvider");
}
