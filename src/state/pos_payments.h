#pragma once

#include "data/models/payment_results.h"
#include "state/pos_area.h"

#include <QList>
#include <QString>
#include <QtGlobal>

#include <QCoro/QCoroTask>

#include <optional>

struct PendingPayment;

// What the desk found of the current order's earlier WeChat payments before a new payment.
struct PendingPaymentCheck
{
    // A new payment may be taken at once.
    bool proceed = true;
    // A QR code of the order may still be paid: take a new payment only once the cashier says so.
    bool askFirst = false;
    // What was found, in the cashier's words ("" when nothing was pending); also the toast,
    // except where the cashier is asked.
    QString said;
    // Where the cashier is asked: the question's title.
    QString question;
    // What the cashier's "go on" settles (see PosPayments::pendingChecked): the order's payments
    // whose answer never came, and notes the desk lost.
    QList<qint64> unansweredOrders;
    bool notesLost = false;
};

// The money of an order: manual, scanner-gun and QR payments, revoked payments, discounts and
// round-off, refunds, and the WeChat payments whose outcome the desk has not learnt yet.
class PosPayments : public PosArea
{
public:
    explicit PosPayments(PosNotifier &pos);

    // A manual payment on the current order (amount in yuan). Refused with a message when the
    // order's status takes no money.
    QCoro::Task<> pay(QString methodKey, double amount);
    // The scanner-gun WeChat payment; the attempt holds the answer or the reason there is none.
    // Not guarded, shows nothing.
    QCoro::Task<ScanPayAttempt> scanPay(QString authCode, double amount);
    // The scanner-gun payment's status; a back-end error reads as "pending". Not guarded.
    QCoro::Task<ScanPayResult> queryScanPay(qint64 payRecordId);
    // The back-end's answer to the cancel, none when it was not sent or failed (its message is the
    // toast). The answer can still say "success": the customer paid before the cancel, and the
    // order and held orders are then read again. Not guarded.
    QCoro::Task<std::optional<ScanPayResult>> cancelScanPay(qint64 payRecordId);
    // After a scanner-gun payment whose outcome is unknown (owedBefore: what the order owed when
    // it was sent): the current order read again. True when it owes nothing or at least the
    // payment's amount less, and the payment is then no longer noted; false while it still owes
    // that; none without a current order or when the read failed. Not guarded, shows nothing.
    QCoro::Task<std::optional<bool>> lostScanPayArrived(double owedBefore, double amount);
    // Starts a QR payment; none when refused or after a back-end error.
    QCoro::Task<std::optional<WechatScanPay>> startWechatScanPay(double amount);
    // The QR payment's status; a back-end error reads as "pending". Not guarded.
    QCoro::Task<WechatScanPayStatus> queryWechatScanPay(qint64 payRecordId);
    // The same read, none when it failed (nothing is known of the payment then). Not guarded.
    QCoro::Task<std::optional<WechatScanPayStatus>> readWechatScanPay(qint64 payRecordId);
    // Revokes one payment record of an order (current or not); true when revoked.
    QCoro::Task<bool> deletePayRecord(qint64 orderId, qint64 payRecordId);
    // Whole-order discount "amount" or "percent" with its value; none for both removes it.
    QCoro::Task<bool> applyOrderDiscount(std::optional<QString> type = std::nullopt,
                                         std::optional<double> value = std::nullopt);
    // Round-off "yuan" or "jiao"; none removes it.
    QCoro::Task<bool> applyRoundOff(std::optional<QString> mode);
    // Refunds an amount of an order (current or not); none when refused or after an error.
    QCoro::Task<std::optional<RefundResult>> refundOrder(qint64 orderId, double amount);
    // The message that says where a refund went.
    static QString refundToast(const RefundResult &result);
    // Before a new payment on the current order: asks after each of its WeChat payments whose
    // outcome the desk has not learnt (one still waiting is cancelled), reads the order again when
    // one was paid or cannot be read, and says what it found. Guarded.
    QCoro::Task<PendingPaymentCheck> checkPendingPayments();
    // The cashier was asked after a check and has made sure with the customer that nothing was
    // taken: what the check held up for that reason holds up no further payment. Storage failures
    // are logged, and what is left once the workbench is gone stays noted (the check then asks
    // again).
    QCoro::Task<> pendingChecked(PendingPaymentCheck check);

private:
    // Charges of other areas end as a failed money write does (PosArea::_afterFailedCharge).
    friend class PosArea;

    // The answer to a WeChat payment request on the order, whatever happened meanwhile; once it
    // says paid, the order and the held orders are read again while the run noted at the start
    // holds (a failed re-read's message is the toast). An ApiException of the request passes on.
    template<typename Answer> QCoro::Task<Answer> _paymentAnswer(qint64 orderId, QCoro::Task<Answer> request);
    // After a money write failed: nothing more when it was never sent; otherwise the order is read
    // again (when it is still current) and shown with the refusal's message, or with unknownText
    // when no business answer came back.
    QCoro::Task<> _afterFailedWrite(qint64 orderId, ApiException failure, QString unknownText);
    // A refund or a revoked payment sent in the caller's run (a copy: the caller's busy part stays
    // with the caller): once it went through, the order is read again when it is still the current
    // one, doneText's message for the answer is shown and the held orders are read again, each
    // while the run holds; after a failure see _afterFailedWrite(). The answer when the write went
    // through (even when the run went stale meanwhile: the money moved), none when it failed.
    template<typename T>
    QCoro::Task<std::optional<T>> _moneyWrite(Run run, qint64 orderId, QCoro::Task<T> request, QString unknownText,
                                              std::function<QString(const T &)> doneText);
    // An order setting (discount, round-off) sent in the caller's run, waited through it; once it
    // went through the order is read again and shown with said's message. False after a back-end
    // error (its message is the toast) or when the answer may not be written.
    QCoro::Task<bool> _orderSetting(Run run, qint64 orderId, QCoro::Task<> request, ToastOf said);
    // The order read again when it is the current one, with the message either way, both written
    // while the run noted at the start holds; true once done. A failed read raises, and the
    // message is then not shown: the callers say what they know without it.
    QCoro::Task<bool> _rereadWithMessage(qint64 orderId, std::optional<QString> toast);
    // Notes and drops WeChat payments whose outcome is not known (storage failures are logged);
    // false when the note did not reach storage.
    QCoro::Task<bool> _rememberPayment(PendingPayment payment);
    QCoro::Task<> _forgetPayment(qint64 orderId, qint64 payRecordId);
    // A payment status read by a poll: a paid or free payment is no longer noted; one the desk
    // cannot read is logged (under what).
    QCoro::Task<> _noteStatus(qint64 orderId, qint64 payRecordId, QString status, const char *what);
    // One noted payment of the current order looked after; see checkPendingPayments().
    QCoro::Task<PendingPaymentCheck> _settlePending(PendingPayment payment);
};
