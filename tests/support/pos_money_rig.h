/*
 * Starts a workbench whose notifier also has the settlement repository, and names the paths those
 * tests request.
 */
#pragma once

#include "data/repositories/canteen_settlement_repository.h"

#include "pos_rig.h"

// The workbench rig with the settlement repository (refunds, shifts, the daily report).
struct PosMoneyRig : PosRig
{
    CanteenSettlementRepository settlement{&client};

    PosNotifier &startedWithSettlement()
    {
        // The answers must be queued before the notifier is built, because building it starts the
        // load that consumes them.
        queueBoot();
        pos = std::make_unique<PosNotifier>(PosRepositories{&catalog, &orders, &settlement, &features, nullptr});
        waitBooted();
        // Forgets the start-up requests, so that a test sees just its own.
        backend.clear();
        return *pos;
    }
};

namespace PosPaths {
inline const QString payRecords = base + QStringLiteral("/dish_order_pay_records");
inline const QString currentShift = base + QStringLiteral("/shift_records/current");
inline const QString shiftRecords = base + QStringLiteral("/shift_records");
inline const QString dailyReport = base + QStringLiteral("/reports/daily");
} // namespace PosPaths
