#include "features/checkout/order_feature_flows.h"

#include "features/checkout/card_charge_sheet_model.h"
#include "features/checkout/coupon_sheet_model.h"
#include "features/checkout/points_sheet_model.h"
#include "features/checkout/room_charge_sheet_model.h"
#include "features/checkout/room_service_sheet_model.h"
#include "features/checkout/voucher_sheet_model.h"

#include "state/pos_notifier.h"

#include <QHash>

namespace {

using Flow = QCoro::Task<> (OrderFeatureFlows::*)();

const QHash<QString, Flow> &flowsByKey()
{
    static const QHash<QString, Flow> flows{
        {QStringLiteral("deductPoints"), &OrderFeatureFlows::_deductPoints},
        {QStringLiteral("redeemCoupon"), &OrderFeatureFlows::_redeemCoupon},
        {QStringLiteral("chargeCard"), &OrderFeatureFlows::_chargeCard},
        {QStringLiteral("roomCharge"), &OrderFeatureFlows::_roomCharge},
        {QStringLiteral("redeemVoucher"), &OrderFeatureFlows::_redeemVoucher},
        {QStringLiteral("roomService"), &OrderFeatureFlows::_roomService},
    };
    return flows;
}

} // namespace

OrderFeatureFlows::OrderFeatureFlows(PageFlowContext *context, QObject *parent)
    : PageFlows(context, QStringLiteral("order features"), parent)
{
}

QStringList OrderFeatureFlows::keys() const
{
    return flowsByKey().keys();
}

bool OrderFeatureFlows::trigger(const QString &key)
{
    return _start(this, flowsByKey(), key);
}

QCoro::Task<> OrderFeatureFlows::_deductPoints()
{
    QPointer<PosNotifier> pos = this->pos();
    if (!pos || !pos->state().order)
        co_return;
    const DishOrder order = *pos->state().order;
    co_await showPointsDeductionSheet(pos, order);
}

QCoro::Task<> OrderFeatureFlows::_redeemCoupon()
{
    QPointer<PosNotifier> pos = this->pos();
    if (!pos || !pos->state().order)
        co_return;
    const DishOrder order = *pos->state().order;
    co_await showCouponSheet(pos, order);
}

QCoro::Task<> OrderFeatureFlows::_chargeCard()
{
    QPointer<PosNotifier> pos = this->pos();
    if (!pos || !pos->state().order)
        co_return;
    const DishOrder order = *pos->state().order;
    co_await showCardChargeSheet(pos, order);
}

QCoro::Task<> OrderFeatureFlows::_roomCharge()
{
    QPointer<PosNotifier> pos = this->pos();
    if (!pos || !pos->state().order)
        co_return;
    const DishOrder order = *pos->state().order;
    co_await showRoomChargeSheet(pos, order);
}

QCoro::Task<> OrderFeatureFlows::_redeemVoucher()
{
    QPointer<PosNotifier> pos = this->pos();
    if (!pos)
        co_return;
    co_await showVoucherSheet(pos);
}

QCoro::Task<> OrderFeatureFlows::_roomService()
{
    QPointer<PosNotifier> pos = this->pos();
    if (!pos)
        co_return;
    co_await showRoomServiceSheet(pos);
}
