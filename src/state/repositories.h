#pragma once

class CanteenFeatureRepository;
class CanteenOrderRepository;
class CanteenRepository;
class CanteenSettlementRepository;
class ConsumptionCardRepository;
class SeckillEventRepository;

// Registry entries of the repositories: one instance each for the whole run, over
// ApiClient::instance(). Tests put their own under the same names (Registry::put).
CanteenRepository *canteenRepositoryProvider();
CanteenOrderRepository *canteenOrderRepositoryProvider();
CanteenSettlementRepository *canteenSettlementRepositoryProvider();
CanteenFeatureRepository *canteenFeatureRepositoryProvider();
ConsumptionCardRepository *consumptionCardRepositoryProvider();
SeckillEventRepository *seckillEventRepositoryProvider();
