// The flows behind "收款" and the order pane's money features: collecting by hand, by the
// customer's payment code or by a QR code, the payment records, refunds and the whole-order
// discount. They ask no permission themselves: the order pane disables what the account may not do.

#include "features/checkout/order_discount_sheet_model.h"
#include "features/checkout/pay_input.h"
#include "features/checkout/pay_records_sheet_model.h"
#include "features/checkout/pay_sheet_model.h"
#include "features/checkout/refund_sheet_model.h"
#include "features/checkout/wechat_qr_sheet_model.h"
#include "features/checkout/wechat_scan_sheet_model.h"
#include "features/pos/pos_page_controller.h"

#include "core/async/launch.h"
#include "state/pos_notifier.h"

#include <QHash>

namespace {

QString paymentFlowName(const QString &key)
{
    return QStringLiteral("workbench: ") + key;
}

} // namespace

bool PosPageController::_triggerPayment(const QString &key)
{
    using Flow = QCoro::Task<> (PosPageController::*)();
    static const QHash<QString, Flow> flows{
        {QStringLiteral("pay"), &PosPageController::_pay},
        {QStringLiteral("payRecords"), &PosPageController::_payRecords},
        {QStringLiteral("refund"), &PosPageController::_refund},
        {QStringLiteral("orderDiscount"), &PosPageController::_orderDiscount},
    };
    const Flow flow = flows.value(key);
    if (!flow)
        return false;
    launchTask((this->*flow)(), paymentFlowName(key));
    return true;
}

QCoro::Task<> PosPageController::_pay()
{
    QPointer<PosPageController> self(this);
    QPointer<PosNotifier> pos = m_pos;
    if (!pos || !pos->state().order)
        co_return;
    const DishOrder order = *pos->state().order;
    const std::optional<PayInput> input = co_await showPaySheet(pos, order);
    if (!input || !_still(self) || !pos)
        co_return;
    switch (input->route()) {
    case WxPayMode::Scan: co_await _payByScan(input->amount); break;
    case WxPayMode::Qrcode: co_await _payByQrCode(input->amount); break;
    case WxPayMode::Manual:
        co_await pos->pay(input->method, input->amount);
        // Whatever the payment's result: the order may be settled already.
        if (pos)
            co_await pos->autoCheckoutIfSettled();
        break;
    }
}

QCoro::Task<> PosPageController::_payByScan(double amount)
{
    QPointer<PosNotifier> pos = m_pos;
    if (!pos)
        co_return;
    const WechatScanOutcome outcome = co_await showWechatScanSheet(pos, amount);
    if (outcome == WechatScanOutcome::Success && pos)
        co_await pos->autoCheckoutIfSettled();
}

QCoro::Task<> PosPageController::_payByQrCode(double amount)
{
    QPointer<PosPageController> self(this);
    QPointer<PosNotifier> pos = m_pos;
    // Each "换一张码" starts a new payment for the same amount; the one it replaces is left as it is.
    while (_still(self) && pos) {
        const std::optional<WechatScanPay> started = co_await pos->startWechatScanPay(amount);
        if (!started || !_still(self) || !pos)
            co_return;
        const WechatQrResult result = co_await showWechatQrSheet(pos, *started);
        if (result == WechatQrResult::Success) {
            if (pos)
                co_await pos->autoCheckoutIfSettled();
            co_return;
        }
        if (result != WechatQrResult::Refresh)
            co_return;
    }
}

QCoro::Task<> PosPageController::_payRecords()
{
    QPointer<PosNotifier> pos = m_pos;
    if (!pos || !pos->state().order)
        co_return;
    const DishOrder order = *pos->state().order;
    const QString subtitle = PayRecordsSheetModel::subtitleFor(order);
    co_await showPayRecordsSheet(pos, order.id, subtitle);
}

QCoro::Task<> PosPageController::_refund()
{
    QPointer<PosNotifier> pos = m_pos;
    if (!pos || !pos->state().order)
        co_return;
    const DishOrder order = *pos->state().order;
    co_await showRefundSheet(pos, order);
}

QCoro::Task<> PosPageController::_orderDiscount()
{
    QPointer<PosNotifier> pos = m_pos;
    if (!pos || !pos->state().order)
        co_return;
    const DishOrder order = *pos->state().order;
    co_await showOrderDiscountSheet(pos, order);
}
