/*
 * Turns taps on the order pane's feature buttons into sheets: a table pairs a key and a title with
 * a coroutine, and the base class receives that table at construction. A flow starts by making a
 * FlowRun, gives up quietly when it has no workbench, and otherwise awaits its sheet. Four of the
 * flows also need a current order and hand the sheet a copy of it. Nothing is remembered here
 * between taps.
 */
#include "features/checkout/order_feature_flows.h"

#include "features/checkout/card_charge_sheet_model.h"
#include "features/checkout/coupon_sheet_model.h"
#include "features/checkout/points_sheet_model.h"
#include "features/checkout/room_charge_sheet_model.h"
#include "features/checkout/room_service_sheet_model.h"
#include "features/checkout/voucher_sheet_model.h"

#include "state/pos_notifier.h"

// The table is built on the first call and shared afterwards, so the returned reference stays good
// for callers that keep it.
const QList<PageAction> &OrderFeatureFlows::actions()
{
    static const QList<PageAction> table{
        {QStringLiteral("deductPoints"), QStringLiteral("积分抵扣"), QString(), QStringLiteral("dish_order.update"),
         PageActions::flow<&OrderFeatureFlows::_deductPoints>},
        {QStringLiteral("redeemCoupon"), QStringLiteral("优惠券"), QString(), QStringLiteral("dish_order.update"),
         PageActions::flow<&OrderFeatureFlows::_redeemCoupon>},
        {QStringLiteral("chargeCard"), QStringLiteral("消费卡券"), QString(), QStringLiteral("dish_order.update"),
         PageActions::flow<&OrderFeatureFlows::_chargeCard>},
        {QStringLiteral("roomCharge"), QStringLiteral("挂房账"), QString(), QStringLiteral("dish_order.update"),
         PageActions::flow<&OrderFeatureFlows::_roomCharge>},
        {QStringLiteral("redeemVoucher"), QStringLiteral("券码核销"), QString(),
         QStringLiteral("redemption_record.create"), PageActions::flow<&OrderFeatureFlows::_redeemVoucher>},
        {QStringLiteral("roomService"), QStringLiteral("送餐到房"), QString(), QString(),
         PageActions::flow<&OrderFeatureFlows::_roomService>},
    };
    return table;
}

// actions() is static, which is why it can be called here before the base class has been
// constructed.
OrderFeatureFlows::OrderFeatureFlows(PageFlowContext *context, QObject *parent)
    : PageFlows(context, QStringLiteral("order features"), actions(), parent)
{
}

QCoro::Task<> OrderFeatureFlows::_deductPoints()
{
    const FlowRun run(this);
    if (!run.pos || !run.pos->state().order)
        co_return;
    // Copied before the await: the workbench's current order can change or go away while the sheet
    // is open, and a reference into its state could then dangle.
    const DishOrder order = *run.pos->state().order;
    co_await showPointsDeductionSheet(run.pos, order);
}

QCoro::Task<> OrderFeatureFlows::_redeemCoupon()
{
    const FlowRun run(this);
    if (!run.pos || !run.pos->state().order)
        co_return;
    const DishOrder order = *run.pos->state().order;
    co_await showCouponSheet(run.pos, order);
}

QCoro::Task<> OrderFeatureFlows::_chargeCard()
{
    const FlowRun run(this);
    if (!run.pos || !run.pos->state().order)
        co_return;
    const DishOrder order = *run.pos->state().order;
    co_await showCardChargeSheet(run.pos, order);
}

QCoro::Task<> OrderFeatureFlows::_roomCharge()
{
    const FlowRun run(this);
    if (!run.pos || !run.pos->state().order)
        co_return;
    const DishOrder order = *run.pos->state().order;
    co_await showRoomChargeSheet(run.pos, order);
}

QCoro::Task<> OrderFeatureFlows::_redeemVoucher()
{
    const FlowRun run(this);
    if (!run.pos)
        co_return;
    co_await showVoucherSheet(run.pos);
}

QCoro::Task<> OrderFeatureFlows::_roomService()
{
    // The sheet is given no order, so a missing one does not stop this flow.
    const FlowRun run(this);
    if (!run.pos)
        co_return;
    co_await showRoomServiceSheet(run.pos);
}
