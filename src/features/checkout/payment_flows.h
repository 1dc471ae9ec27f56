#pragma once

#include "features/pos/page_flows.h"

// The flows behind "收款" and the order pane's money features: collecting by hand, by the
// customer's payment code or by a QR code, the payment records, refunds and the whole-order
// discount. They ask no permission themselves: the order pane disables what the account may not do.
class PaymentFlows : public PageFlows
{
    Q_OBJECT
public:
    explicit PaymentFlows(PageFlowContext *context, QObject *parent = nullptr);

    // The actions of this area: key, title, icon, right and flow.
    static const QList<PageAction> &actions();

    // "收款": the pay sheet, then a manual payment, the scanner-gun sheet or the QR loop; after a
    // payment the workbench checks out by itself when the shop wants it and nothing is owed.
    QCoro::Task<> _pay();
    QCoro::Task<> _payByScan(double amount);
    QCoro::Task<> _payByQrCode(double amount);
    QCoro::Task<> _payRecords();
    QCoro::Task<> _refund();
    QCoro::Task<> _orderDiscount();
};
