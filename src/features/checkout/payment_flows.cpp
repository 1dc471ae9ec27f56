#include "features/checkout/payment_flows.h"

#include "features/checkout/order_discount_sheet_model.h"
#include "features/checkout/pay_input.h"
#include "features/checkout/pay_records_sheet_model.h"
#include "features/checkout/pay_sheet_model.h"
#include "features/checkout/refund_sheet_model.h"
#include "features/checkout/wechat_qr_sheet_model.h"
#include "features/checkout/wechat_scan_sheet_model.h"

#include "state/pos_amounts.h"
#include "state/pos_notifier.h"
#include "state/pos_orders.h"
#include "state/pos_payments.h"

const QList<PageAction> &PaymentFlows::actions()
{
    static const QList<PageAction> table{
        {QStringLiteral("pay"), QStringLiteral("收款"), QString(), QStringLiteral("dish_order.update"),
         PageActions::flow<&PaymentFlows::_pay>},
        {QStringLiteral("payRecords"), QStringLiteral("收款记录"), QString(), QString(),
         PageActions::flow<&PaymentFlows::_payRecords>},
        {QStringLiteral("refund"), QStringLiteral("退款"), QString(), QStringLiteral("dish_order.refund"),
         PageActions::flow<&PaymentFlows::_refund>},
        {QStringLiteral("orderDiscount"), QStringLiteral("整单折扣"), QString(), QStringLiteral("dish_order.update"),
         PageActions::flow<&PaymentFlows::_orderDiscount>},
    };
    return table;
}

PaymentFlows::PaymentFlows(PageFlowContext *context, QObject *parent)
    : PageFlows(context, QStringLiteral("payments"), actions(), parent)
{
}

QCoro::Task<> PaymentFlows::_pay()
{
    const FlowRun run(this);
    if (!run.pos || !run.pos->state().order)
        co_return;
    // An earlier WeChat payment of this order whose outcome the desk never learnt (a restart, a
    // lost answer) is asked after first, so the same money is not taken twice.
    const std::optional<PendingPaymentCheck> pending = co_await run(run.pos->payments().checkPendingPayments());
    if (!pending || !run.pos->state().order)
        co_return;
    if (pending->askFirst) {
        ConfirmOptions options;
        options.confirmText = QStringLiteral("仍要收款");
        const std::optional<bool> payAnyway = co_await run(_ask(pending->question, pending->said, options));
        if (!payAnyway || !*payAnyway || !run.pos->state().order)
            co_return;
        if (!co_await run(run.pos->payments().pendingChecked(*pending)))
            co_return;
        if (!run.pos->state().order)
            co_return;
    } else if (!pending->proceed) {
        co_return;
    }
    // What was found may have settled the order (the customer paid the earlier payment after all):
    // there is nothing left to take, and the shop's automatic check-out follows as after a payment.
    if (!pending->said.isEmpty() && !PosAmounts::atLeastOneFen(run.pos->state().order->notPay)) {
        co_await run.pos->orders().autoCheckoutIfSettled();
        co_return;
    }
    const DishOrder order = *run.pos->state().order;
    const std::optional<std::optional<PayInput>> answer = co_await run(showPaySheet(run.pos, order));
    if (!answer || !*answer)
        co_return;
    const PayInput &input = **answer;
    switch (input.route()) {
    case WxPayMode::Scan: co_await _payByScan(input.amount); break;
    case WxPayMode::Qrcode: co_await _payByQrCode(input.amount); break;
    case WxPayMode::Manual: {
        // Whatever the payment's result and whatever the page does: the order may be settled
        // already, and is checked out while the workbench lives.
        const Guard workbench(run.pos);
        if (co_await workbench(run.pos->payments().pay(input.method, input.amount)))
            co_await run.pos->orders().autoCheckoutIfSettled();
        break;
    }
    }
}

QCoro::Task<> PaymentFlows::_payByScan(double amount)
{
    const FlowRun run(this);
    if (!run.pos)
        co_return;
    // Money taken is checked out whatever the page does, while the workbench lives.
    const Guard workbench(run.pos);
    const std::optional<WechatScanOutcome> outcome = co_await workbench(showWechatScanSheet(run.pos, amount));
    if (outcome && *outcome == WechatScanOutcome::Success)
        co_await run.pos->orders().autoCheckoutIfSettled();
}

QCoro::Task<> PaymentFlows::_payByQrCode(double amount)
{
    const FlowRun run(this);
    // Money taken is checked out whatever the page does, while the workbench lives; a new code
    // needs the page too. Each "换一张码" starts a new payment for the same amount; the one it
    // replaces is left as it is.
    const Guard workbench(run.pos);
    while (run.holds()) {
        const std::optional<std::optional<WechatScanPay>> started =
            co_await run(run.pos->payments().startWechatScanPay(amount));
        if (!started || !*started)
            co_return;
        const std::optional<WechatQrResult> result = co_await workbench(showWechatQrSheet(run.pos, **started));
        if (!result)
            co_return;
        if (*result == WechatQrResult::Success) {
            co_await run.pos->orders().autoCheckoutIfSettled();
            co_return;
        }
        if (*result != WechatQrResult::Refresh)
            co_return;
    }
}

QCoro::Task<> PaymentFlows::_payRecords()
{
    const FlowRun run(this);
    if (!run.pos || !run.pos->state().order)
        co_return;
    const DishOrder order = *run.pos->state().order;
    const QString subtitle = PayRecordsSheetModel::subtitleFor(order);
    co_await showPayRecordsSheet(run.pos, order.id, subtitle);
}

QCoro::Task<> PaymentFlows::_refund()
{
    const FlowRun run(this);
    if (!run.pos || !run.pos->state().order)
        co_return;
    const DishOrder order = *run.pos->state().order;
    co_await showRefundSheet(run.pos, order);
}

QCoro::Task<> PaymentFlows::_orderDiscount()
{
    const FlowRun run(this);
    if (!run.pos || !run.pos->state().order)
        co_return;
    const DishOrder order = *run.pos->state().order;
    co_await showOrderDiscountSheet(run.pos, order);
}
