#pragma once

#include "features/pos/page_flows.h"

// The flows behind the order pane's member and room features: points, coupons, consumption
// cards, room charges, vouchers and room service. Each opens its sheet (with the order current
// when tapped, where the sheet works on one) and leaves the rest to it; the sheet's result is not
// needed here. They ask no permission themselves: the order pane disables what the account may not do.
class OrderFeatureFlows : public PageFlows
{
    Q_OBJECT
public:
    explicit OrderFeatureFlows(PageFlowContext *context, QObject *parent = nullptr);

    // The actions of this area: key, title, icon, right and flow.
    static const QList<PageAction> &actions();

    QCoro::Task<> _deductPoints();
    QCoro::Task<> _redeemCoupon();
    QCoro::Task<> _chargeCard();
    QCoro::Task<> _roomCharge();
    // Without a current order too.
    QCoro::Task<> _redeemVoucher();
    QCoro::Task<> _roomService();
};
