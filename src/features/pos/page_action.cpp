/*
 * Gathers the areas' action tables into one list and looks actions up by key.
 */
#include "features/pos/page_action.h"

#include "features/checkout/order_feature_flows.h"
#include "features/checkout/payment_flows.h"
#include "features/kitchen/kitchen_flows.h"
#include "features/members/member_flows.h"
#include "features/orders/orders_flows.h"
#include "features/pos/top_bar/top_bar_flows.h"
#include "features/pos/workbench_flows.h"
#include "features/reports/report_flows.h"

namespace PageActions {

// The result points into the list passed in, so it holds only while that list lives unchanged; of
// two actions with the same key the first wins.
const PageAction *find(const QList<PageAction> &actions, const QString &key)
{
    for (const PageAction &action : actions)
        if (action.key == key)
            return &action;
    return nullptr;
}

const QList<PageAction> &all()
{
    // Built on the first call by copying the areas' tables one after the other; later calls return
    // the same list.
    static const QList<PageAction> every = [] {
        QList<PageAction> list;
        for (const QList<PageAction> *area :
             {&WorkbenchFlows::actions(), &PaymentFlows::actions(), &OrderFeatureFlows::actions(),
              &TopBarFlows::actions(), &MemberFlows::actions(), &KitchenFlows::actions(), &ReportFlows::actions(),
              &OrdersFlows::actions()})
            list += *area;
        return list;
    }();
    return every;
}

} // namespace PageActions
