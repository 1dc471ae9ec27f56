/*
 * Takes, polls, revokes and refunds payments on orders, and sets whole-order discounts and
 * rounding. Plain writes hold a Guard, call the back end and read the order again before their
 * toast. Scan payments are answered to a sheet that polls, so those answers pass through
 * `_paymentAnswer`, which refreshes the order only once the money is in. Results are recorded
 * apart from the refresh in the payment and refund paths, so a failed re-read does not make a
 * completed payment look like a failure.
 */
#include "state/pos_amounts.h"
#include "state/pos_notifier.h"

#include "core/api/api_exception.h"
#include "data/repositories/canteen_order_repository.h"
#include "data/repositories/canteen_settlement_repository.h"

#include <QStringList>

namespace {

QString yuanText(double amount)
{
    return JsonRead::twoDecimals(amount);
}

// The order takes money in its present status; otherwise why not.
std::optional<QString> payRefusal(const DishOrder &order)
{
    // Payment relies on the same status test as a manual discount; an empty result means that the
    // order may be paid.
    if (order.canManualDiscount())
        return std::nullopt;
    return order.statusZh() + QStringLiteral("的订单不能收款");
}

// Builds an answer locally for when the back end gave none, so the sheet can treat it like any
// other; only the status and message are filled in.
ScanPayResult scanPayStatusOnly(const QString &status, const QString &message = QString())
{
    ScanPayResult result;
    result.payRecordStatus = status;
    result.message = message;
    return result;
}

WechatScanPayStatus wechatStatusOnly(const QString &status)
{
    WechatScanPayStatus result;
    result.payRecordStatus = status;
    return result;
}

} // namespace

// The money is in once the answer says so: a failed re-read must not turn the payment's answer
// into an error, so its message is shown and the sheet still gets the success.
template<typename Answer> QCoro::Task<Answer> PosNotifier::_paymentAnswer(qint64 orderId, QCoro::Task<Answer> request)
{
    // Taken before the wait, so that it can tell afterwards whether the answer still belongs to
    // what is on screen.
    const Context context(this);
    Answer answer = co_await std::move(request);
    // A pending or failed answer goes straight back, which keeps repeated polls from reading the
    // order each time.
    if (!context.current() || !answer.isSuccess())
        co_return answer;
    std::optional<QString> failure;
    try {
        if (co_await _showOrderAgain(orderId))
            co_await refreshHolds();
    } catch (const ApiException &e) {
        failure = e.message();
    }
    // Tested again because the re-read was another wait, and its error should not appear over a
    // different context.
    if (context.current() && failure)
        _toast(*failure);
    co_return answer;
}

QCoro::Task<> PosNotifier::pay(QString methodKey, double amount)
{
    if (!m_state.order)
        co_return;
    // Refused before the request, with the order's status named in the toast.
    if (const auto refusal = payRefusal(*m_state.order)) {
        _toast(*refusal);
        co_return;
    }
    const qint64 orderId = m_state.order->id;
    const Guard guard(this);
    try {
        co_await m_repositories.orders->pay(orderId, methodKey, amount);
        if (!guard.current())
            co_return;
        const QString text = QStringLiteral("收款 %1 元成功").arg(yuanText(amount));
        // The held orders are refreshed only if the order was shown again.
        if (co_await _showOrderAgain(orderId, text))
            co_await refreshHolds();
    } catch (const ApiException &e) {
        guard.failed(e);
    }
}

QCoro::Task<ScanPayAttempt> PosNotifier::scanPay(QString authCode, double amount)
{
    // Problems are returned as a failed attempt instead of a toast, so the scan sheet can present
    // them itself.
    if (!m_state.order)
        co_return ScanPayAttempt::failed(QStringLiteral("当前没有选中的订单"));
    const qint64 orderId = m_state.order->id;
    ScanPayResult answer;
    try {
        answer = co_await _paymentAnswer(orderId, m_repositories.orders->scanPay(orderId, authCode, amount));
    } catch (const ApiException &e) {
        // A refusal carries the back-end's business code; without one (a time-out, a dropped
        // connection, a server fault, an answer that cannot be read) nobody knows whether the
        // code was charged.
        const bool serverFault = e.statusCode() && *e.statusCode() >= 500 && e.statusCode() != e.code();
        // The second argument marks an unknown outcome. Status 400 with code 1001 is a definite
        // refusal; no code at all is unknown; status 502 with code 1001 is unknown too, while
        // status 500 with code 500 counts as a refusal, because the two figures are equal.
        co_return ScanPayAttempt::failed(e.message(), !e.code() || serverFault);
    }
    co_return ScanPayAttempt::answered(answer);
}

QCoro::Task<ScanPayResult> PosNotifier::queryScanPay(qint64 payRecordId)
{
    // With no order left, "failed" is returned instead of "pending", since there is nothing more
    // to wait for.
    if (!m_state.order)
        co_return scanPayStatusOnly(QStringLiteral("failed"), QStringLiteral("订单已关闭"));
    const qint64 orderId = m_state.order->id;
    try {
        // Awaited inside the try block on purpose: returning the task unawaited would let its
        // errors escape the catch below.
        co_return co_await _paymentAnswer(orderId, m_repositories.orders->scanPayStatus(orderId, payRecordId));
    } catch (const ApiException &) {
        // The sheet keeps asking; a failed poll shows nothing.
        co_return scanPayStatusOnly(QStringLiteral("pending"));
    }
}

QCoro::Task<std::optional<ScanPayResult>> PosNotifier::cancelScanPay(qint64 payRecordId)
{
    if (!m_state.order)
        co_return std::nullopt;
    const Context context(this);
    const qint64 orderId = m_state.order->id;
    try {
        // A cancel can find that the customer has already paid. Passing the answer through
        // `_paymentAnswer` makes the order refresh in that case.
        co_return co_await _paymentAnswer(orderId, m_repositories.orders->cancelScanPay(orderId, payRecordId));
    } catch (const ApiException &e) {
        if (context.current())
            _toast(e.message());
    }
    // Empty stands for no order or a failed cancel, so it does not prove that the payment was
    // stopped.
    co_return std::nullopt;
}

// Opens a WeChat payment for the customer to scan. No money has moved yet, so the order is not
// read again here; that happens when queryWechatScanPay gets a success.
QCoro::Task<std::optional<WechatScanPay>> PosNotifier::startWechatScanPay(double amount)
{
    if (!m_state.order)
        co_return std::nullopt;
    if (const auto refusal = payRefusal(*m_state.order)) {
        _toast(*refusal);
        co_return std::nullopt;
    }
    const qint64 orderId = m_state.order->id;
    std::optional<WechatScanPay> started;
    const Guard guard(this);
    try {
        started = co_await m_repositories.orders->startWechatScanPay(orderId, amount);
    } catch (const ApiException &e) {
        guard.failed(e);
    }
    co_return started;
}

QCoro::Task<WechatScanPayStatus> PosNotifier::queryWechatScanPay(qint64 payRecordId)
{
    if (!m_state.order)
        co_return wechatStatusOnly(QStringLiteral("not_found"));
    const qint64 orderId = m_state.order->id;
    try {
        co_return co_await _paymentAnswer(orderId, m_repositories.orders->wechatScanPayStatus(orderId, payRecordId));
    } catch (const ApiException &) {
        // A failed poll says nothing about the payment, so it is reported as still pending and not
        // as failed.
        co_return wechatStatusOnly(QStringLiteral("pending"));
    }
}

// The back end needs only the payment record's id; the order id serves the re-read afterwards.
QCoro::Task<bool> PosNotifier::deletePayRecord(qint64 orderId, qint64 payRecordId)
{
    bool revoked = false;
    const Guard guard(this);
    try {
        co_await m_repositories.orders->deletePayRecord(payRecordId);
        // Set before the guard check and the re-read, so the caller learns of the revocation even
        // if either of them cuts the rest short.
        revoked = true;
        if (!guard.current())
            co_return revoked;
        co_await _rereadIfCurrent(orderId);
        if (!guard.current())
            co_return revoked;
        _toast(QStringLiteral("已撤销该笔收款"));
        co_await refreshHolds();
    } catch (const ApiException &e) {
        guard.failed(e);
    }
    co_return revoked;
}

// Sets or removes the whole-order discount. The result comes from _showOrderAgain, so false can
// also mean that the discount was saved but the order was not shown again.
QCoro::Task<bool> PosNotifier::applyOrderDiscount(std::optional<QString> type, std::optional<double> value)
{
    if (!m_state.order)
        co_return false;
    const qint64 orderId = m_state.order->id;
    bool applied = false;
    const Guard guard(this);
    try {
        co_await m_repositories.orders->setOrderDiscount(orderId, type, value);
        if (!guard.current())
            co_return applied;
        // The wording follows the order as just read: a discount type on it means that a discount
        // is in force, and none means it was removed. The total shown is therefore the back end's.
        const ToastOf said = [](const DishOrder &fresh) -> std::optional<QString> {
            return fresh.orderDiscountType ? QStringLiteral("已打折，应收 ¥") + yuanText(fresh.totalFee)
                                           : QStringLiteral("已取消整单折扣");
        };
        applied = co_await _showOrderAgain(orderId, said);
    } catch (const ApiException &e) {
        guard.failed(e);
    }
    co_return applied;
}

// Follows applyOrderDiscount step by step for rounding off, with the same meaning of the result;
// the toast takes both the amount dropped and the new total from the fresh order.
QCoro::Task<bool> PosNotifier::applyRoundOff(std::optional<QString> mode)
{
    if (!m_state.order)
        co_return false;
    const qint64 orderId = m_state.order->id;
    bool applied = false;
    const Guard guard(this);
    try {
        co_await m_repositories.orders->setRoundOff(orderId, mode);
        if (!guard.current())
            co_return applied;
        const ToastOf said = [](const DishOrder &fresh) -> std::optional<QString> {
            return fresh.roundOffMode ? QStringLiteral("已抹零 ¥%1，应收 ¥%2")
                                            .arg(yuanText(fresh.roundOffFee), yuanText(fresh.totalFee))
                                      : QStringLiteral("已取消抹零");
        };
        applied = co_await _showOrderAgain(orderId, said);
    } catch (const ApiException &e) {
        guard.failed(e);
    }
    co_return applied;
}

QCoro::Task<std::optional<RefundResult>> PosNotifier::refundOrder(qint64 orderId, double amount)
{
    // An unusable amount is stopped before the guard is taken and anything is sent.
    if (!PosAmounts::enteredAmountOk(amount)) {
        _toast(QStringLiteral("退款金额需大于 0"));
        co_return std::nullopt;
    }
    std::optional<RefundResult> refunded;
    const Guard guard(this);
    try {
        RefundResult result = co_await m_repositories.settlement->refund(orderId, amount);
        // Kept before the re-read, so a refund that went through is still returned if the refresh
        // fails or the run is outdated.
        refunded = result;
        if (!guard.current())
            co_return refunded;
        co_await _rereadIfCurrent(orderId);
        if (!guard.current())
            co_return refunded;
        _toast(refundToast(result));
        co_await refreshHolds();
    } catch (const ApiException &e) {
        guard.failed(e);
    }
    co_return refunded;
}

// Builds the refund toast as a head, optional notes in brackets, and the amount still owed. A
// refund of 50 with 30 returned through WeChat and 20 offline gives two notes; the offline one
// tells the cashier to hand over 20.
QString PosNotifier::refundToast(const RefundResult &result)
{
    const QString head = QStringLiteral("已退款 %1 元").arg(yuanText(result.refundAmount));
    QStringList notes;
    // A part of zero gets no note. While WeChat has only accepted the refund, the text says so and
    // does not claim that the money has arrived.
    if (result.wxRefund > 0) {
        notes << (result.wxRefundDone()
                      ? QStringLiteral("微信原路退回 %1 元").arg(yuanText(result.wxRefund))
                      : QStringLiteral("微信退款已受理 %1 元，到账以微信为准").arg(yuanText(result.wxRefund)));
    }
    if (result.offlineRefund > 0)
        notes << QStringLiteral("需线下退给顾客 %1 元").arg(yuanText(result.offlineRefund));
    const QString tail = QStringLiteral("待收 %1 元").arg(yuanText(result.notPay));
    // Without notes the brackets are left out, so the toast does not show an empty pair.
    if (notes.isEmpty())
        return head + QStringLiteral("，") + tail;
    return head + QStringLiteral("（") + notes.join(QStringLiteral("，")) + QStringLiteral("），") + tail;
}
