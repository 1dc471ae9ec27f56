#include "state/pos_payments.h"

#include "state/pos_amounts.h"
#include "state/pos_notifier.h"

#include "core/api/api_exception.h"
#include "core/platform/app_clock.h"
#include "core/platform/clock.h"
#include "core/platform/secure_store.h"
#include "core/storage/session_store.h"
#include "core/utils/money.h"
#include "data/repositories/canteen_order_repository.h"
#include "data/repositories/canteen_settlement_repository.h"

#include <QLoggingCategory>
#include <QStringList>

Q_LOGGING_CATEGORY(lcPayments, "canteen.payments")

namespace {

const QString kUnknownPay = QStringLiteral("没收到收款结果，已重新读取订单，请看「已收」再决定是否重收");
const QString kUnknownPayNoOrder =
    QStringLiteral("没收到收款结果，订单也没能重新读取：请先到收款记录里核对，不要直接重收");
const QString kUnknownQrStart = QStringLiteral("没收到收款码，已重新读取订单，可以重新发起收款");
const QString kUnknownRevoke = QStringLiteral("没收到撤销结果，已重新读取订单，请看「已收」再决定是否重新撤销");
const QString kUnknownRefund = QStringLiteral("没收到退款结果，已重新读取订单，请看「已收」再决定是否重退");
// The scanner-gun sheet puts this in its own words.
const QString kUnknownScanStatus = QStringLiteral("服务端没有说明这笔收款的结果");
// A WeChat payment is sent only once it is noted: otherwise a desk that loses the answer or stops
// would not know to ask after it.
const QString kNotNoted = QStringLiteral("收银机没能记下这笔收款（本机存储写不进去），收款没有发出，没有扣款");
const QString kNotNotedQr =
    QStringLiteral("收银机没能记下这张收款码（本机存储写不进去），收款码没有显示，顾客无法付款，没有扣款");
const QString kNotesUnknown = QStringLiteral("本机记下的微信收款读不出来，查不到上一笔微信收款有没有结果");
const QString kCheckWithCustomer = QStringLiteral("：请先和顾客核对微信里没有多扣的钱，再继续收款");
// A QR code is payable for 300 s from its first poll; a minute more covers the sheet's start.
constexpr qint64 kQrCodeLifeMs = 360'000;

// The order takes money in its present status; otherwise why not.
std::optional<QString> payRefusal(const DishOrder &order)
{
    if (order.canManualDiscount())
        return std::nullopt;
    return order.statusZh() + QStringLiteral("的订单不能收款");
}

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

// What a WeChat payment's status says about the money. Only "failed" and "closed" say that none
// was taken; a status the desk does not know says nothing.
enum class PayStatus {
    Paid,
    NoCharge,
    Waiting,
    Unknown,
};

PayStatus payStatusOf(const QString &status)
{
    if (status == QLatin1String("success"))
        return PayStatus::Paid;
    if (status == QLatin1String("failed") || status == QLatin1String("closed"))
        return PayStatus::NoCharge;
    if (status == QLatin1String("user_paying") || status == QLatin1String("pending"))
        return PayStatus::Waiting;
    return PayStatus::Unknown;
}

void logUnknownStatus(const char *what, qint64 orderId, qint64 payRecordId, const QString &status)
{
    qCInfo(lcPayments).noquote() << what << "on order" << orderId << "record" << payRecordId
                                 << "answered an unknown status" << ('"' + status.left(40) + '"');
}

void logUnknownOutcome(const char *what, qint64 orderId, const ApiException &e)
{
    qCInfo(lcPayments).noquote() << what << "on order" << orderId << "got no business answer:" << e.message()
                                 << "status"
                                 << (e.statusCode() ? QString::number(*e.statusCode()) : QStringLiteral("-")) << "code"
                                 << (e.code() ? QString::number(*e.code()) : QStringLiteral("-"));
}

qint64 nowMs()
{
    return appClock()->now().toMSecsSinceEpoch();
}

QString recordText(qint64 payRecordId)
{
    return QStringLiteral("（收款单号 %1）").arg(payRecordId);
}

} // namespace

PosPayments::PosPayments(PosNotifier &pos)
    : PosArea(pos)
{
}

// The money is in once the answer says so: a failed re-read must not turn the payment's answer
// into an error, so its message is shown and the sheet still gets the success.
template<typename Answer> QCoro::Task<Answer> PosPayments::_paymentAnswer(qint64 orderId, QCoro::Task<Answer> request)
{
    const Run run = _run();
    Answer answer = co_await std::move(request);
    // The answer goes back to the sheet whatever happened meanwhile: the run is asked, not waited
    // through, and decides only the re-reads.
    if (!run.holds() || !answer.isSuccess())
        co_return answer;
    try {
        // The money moved the order on, and with it its table's card.
        if (co_await _showOrderAgain(orderId))
            co_await _syncAfterWrite();
    } catch (...) {
        run.failed();
    }
    co_return answer;
}

// After a failed or unknown write the re-read is the second thing: its own failure (of any kind)
// is caught by the callers, which then say what they know without it.
QCoro::Task<bool> PosPayments::_rereadWithMessage(qint64 orderId, std::optional<QString> toast)
{
    const Run run = _run();
    if (!_state().order || _state().order->id != orderId) {
        if (toast)
            _toast(*toast);
        co_return true;
    }
    std::optional<DishOrder> fresh = co_await run(_readOrder(orderId));
    if (!fresh)
        co_return true;
    _update(
        [&](PosState &s) {
            if (s.order && s.order->id == orderId)
                s.order = std::move(*fresh);
        },
        toast);
    co_return true;
}

QCoro::Task<> PosPayments::_afterFailedWrite(qint64 orderId, ApiException failure, QString unknownText)
{
    const Run run = _run();
    if (failure.delivery() == ApiException::Delivery::NotSent) {
        _toast(failure.message());
        co_return;
    }
    const bool unknown = failure.outcomeUnknown();
    if (unknown) {
        logUnknownOutcome("money write", orderId, failure);
        _unanswered();
    }
    bool shown = false;
    try {
        const std::optional<QString> said = unknown ? unknownText : failure.message();
        shown = co_await _rereadWithMessage(orderId, said);
    } catch (const std::exception &) {
        shown = false;
    }
    // The re-read's error passes through any wait: the run is asked before the cashier is told.
    if (!shown && run.holds())
        _toast(unknown ? kUnknownPayNoOrder : failure.message());
}

QCoro::Task<bool> PosPayments::_rememberPayment(PendingPayment payment)
{
    SessionStore *store = _repositories().session;
    if (!store)
        co_return true;
    try {
        co_await store->rememberPayment(payment);
    } catch (const SecureStoreError &e) {
        qCWarning(lcPayments) << "could not note the payment of order" << payment.orderId << ":" << e.what();
        co_return false;
    }
    co_return true;
}

QCoro::Task<> PosPayments::_noteStatus(qint64 orderId, qint64 payRecordId, QString status, const char *what)
{
    const PayStatus known = payStatusOf(status);
    if (known == PayStatus::Paid || known == PayStatus::NoCharge)
        co_await _forgetPayment(orderId, payRecordId);
    else if (known == PayStatus::Unknown)
        logUnknownStatus(what, orderId, payRecordId, status);
}

QCoro::Task<> PosPayments::_forgetPayment(qint64 orderId, qint64 payRecordId)
{
    SessionStore *store = _repositories().session;
    if (!store)
        co_return;
    try {
        co_await store->forgetPayment(orderId, payRecordId);
    } catch (const SecureStoreError &e) {
        qCWarning(lcPayments) << "could not drop the payment note of order" << orderId << ":" << e.what();
    }
}

QCoro::Task<> PosPayments::pay(QString methodKey, double amount)
{
    if (!_state().order)
        co_return;
    if (const auto refusal = payRefusal(*_state().order)) {
        _toast(*refusal);
        co_return;
    }
    const qint64 orderId = _state().order->id;
    const Run run = _busyRun();
    std::optional<ApiException> failure;
    try {
        co_await _repositories().orders->pay(orderId, methodKey, amount);
    } catch (const ApiException &e) {
        failure = e;
    }
    // Asked once for the payment and its refusal alike: the refusal passes through any wait.
    if (!run.holds())
        co_return;
    if (failure) {
        co_await _afterFailedWrite(orderId, *failure, kUnknownPay);
        co_return;
    }
    try {
        const QString text = QStringLiteral("收款 %1 元成功").arg(Money::text(amount));
        if (co_await _showOrderAgain(orderId, text))
            co_await _syncAfterWrite();
    } catch (...) {
        run.failed();
    }
}

QCoro::Task<ScanPayAttempt> PosPayments::scanPay(QString authCode, double amount)
{
    if (!_state().order)
        co_return ScanPayAttempt::failed(QStringLiteral("当前没有选中的订单"));
    const Run run = _run();
    const qint64 orderId = _state().order->id;
    // Noted before it is sent: a desk that stops before the answer still knows to ask. A failed
    // note is said whatever happened meanwhile, so the run is asked only after it.
    const PendingPayment unanswered{orderId, 0, PendingPayment::Kind::Scan, nowMs()};
    const bool noted = co_await _rememberPayment(unanswered);
    if (!noted)
        co_return ScanPayAttempt::failed(kNotNoted);
    if (!run.holds()) {
        // Nothing was sent after all.
        if (run.lives.holds())
            co_await _forgetPayment(orderId, 0);
        co_return ScanPayAttempt::failed(QStringLiteral("当前没有选中的订单"));
    }
    const Outcome<ScanPayResult> outcome =
        co_await _outcomeOf(_paymentAnswer(orderId, _repositories().orders->scanPay(orderId, authCode, amount)));
    const std::optional<ApiException> &failure = outcome.failure;
    // The sheet gets the answer whatever happened meanwhile; the notes follow it while the holder
    // lives.
    if (!run.lives.holds())
        co_return failure ? ScanPayAttempt::failed(failure->message(), failure->outcomeUnknown())
                          : ScanPayAttempt::answered(*outcome.answer);
    if (failure) {
        const ScanPayAttempt failed = ScanPayAttempt::failed(failure->message(), failure->outcomeUnknown());
        if (failure->outcomeUnknown())
            logUnknownOutcome("scanner-gun payment", orderId, *failure);
        else if (!co_await run.lives(_forgetPayment(orderId, 0)))
            co_return failed;
        // The pane shows what the order holds now, charged or not.
        if (failure->delivery() != ApiException::Delivery::NotSent) {
            try {
                co_await _rereadWithMessage(orderId, std::nullopt);
            } catch (const std::exception &) {
            }
        }
        co_return failed;
    }
    const ScanPayResult &answer = *outcome.answer;
    switch (payStatusOf(answer.payRecordStatus)) {
    case PayStatus::Paid:
    case PayStatus::NoCharge: co_await _forgetPayment(orderId, 0); break;
    case PayStatus::Waiting:
        co_await _rememberPayment(PendingPayment{orderId, answer.payRecordId, PendingPayment::Kind::Scan, nowMs()});
        break;
    case PayStatus::Unknown: {
        logUnknownStatus("scanner-gun payment", orderId, answer.payRecordId, answer.payRecordStatus);
        if (answer.payRecordId > 0) {
            const PendingPayment record{orderId, answer.payRecordId, PendingPayment::Kind::Scan, nowMs()};
            const std::optional<bool> noted = co_await run.lives(_rememberPayment(record));
            if (!noted)
                co_return ScanPayAttempt::failed(kUnknownScanStatus, true);
        }
        try {
            co_await _rereadWithMessage(orderId, std::nullopt);
        } catch (const std::exception &) {
        }
        co_return ScanPayAttempt::failed(kUnknownScanStatus, true);
    }
    }
    co_return ScanPayAttempt::answered(answer);
}

QCoro::Task<std::optional<bool>> PosPayments::lostScanPayArrived(double owedBefore, double amount)
{
    if (!_state().order)
        co_return std::nullopt;
    const qint64 orderId = _state().order->id;
    const Run run = _run();
    const std::optional<DishOrder> fresh = co_await _pos().readOrderAgain(orderId);
    if (!fresh)
        co_return std::nullopt;
    const bool arrived =
        !PosAmounts::atLeastOneFen(fresh->notPay) || !PosAmounts::atLeastOneFen(amount - (owedBefore - fresh->notPay));
    if (!arrived)
        co_return false;
    // The tables are read again while the workbench lives, whatever the shop does.
    if (!co_await run.lives(_forgetPayment(orderId, 0)))
        co_return true;
    try {
        co_await _syncAfterWrite();
    } catch (const std::exception &) {
    }
    co_return true;
}

QCoro::Task<ScanPayResult> PosPayments::queryScanPay(qint64 payRecordId)
{
    if (!_state().order)
        co_return scanPayStatusOnly(QStringLiteral("failed"), QStringLiteral("订单已关闭"));
    const Run run = _run();
    const qint64 orderId = _state().order->id;
    ScanPayResult answer;
    try {
        answer = co_await _paymentAnswer(orderId, _repositories().orders->scanPayStatus(orderId, payRecordId));
    } catch (const ApiException &) {
        // The sheet keeps asking; a failed poll shows nothing.
        co_return scanPayStatusOnly(QStringLiteral("pending"));
    } catch (const ModelReadError &) {
        co_return scanPayStatusOnly(QStringLiteral("pending"));
    }
    // The answer goes back whatever happened meanwhile; it is noted while the holder lives.
    if (!run.lives.holds())
        co_return answer;
    co_await _noteStatus(orderId, payRecordId, answer.payRecordStatus, "scanner-gun payment status");
    co_return answer;
}

QCoro::Task<std::optional<ScanPayResult>> PosPayments::cancelScanPay(qint64 payRecordId)
{
    if (!_state().order)
        co_return std::nullopt;
    const Run run = _run();
    const qint64 orderId = _state().order->id;
    const Outcome<ScanPayResult> outcome =
        co_await _outcomeOf(_paymentAnswer(orderId, _repositories().orders->cancelScanPay(orderId, payRecordId)));
    const std::optional<ApiException> &failure = outcome.failure;
    // Asked once for the answer and the failure alike: the failure passes through any wait.
    if (!run.holds())
        co_return std::nullopt;
    if (!failure) {
        const ScanPayResult &answer = *outcome.answer;
        const PayStatus status = payStatusOf(answer.payRecordStatus);
        if (status == PayStatus::Paid || status == PayStatus::NoCharge) {
            co_await _forgetPayment(orderId, payRecordId);
            co_return answer;
        }
        // Anything but closed, failed or paid: the cancel is not known to have worked.
        if (status == PayStatus::Unknown)
            logUnknownStatus("scanner-gun payment cancel", orderId, payRecordId, answer.payRecordStatus);
    } else if (failure->outcomeUnknown()) {
        logUnknownOutcome("scanner-gun payment cancel", orderId, *failure);
    }
    std::optional<QString> said;
    if (failure)
        said = failure->message();
    try {
        co_await _rereadWithMessage(orderId, said);
    } catch (const std::exception &) {
        // The re-read's error passes through any wait: the run is asked before the cashier is told.
        if (run.holds() && said)
            _toast(*said);
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<WechatScanPay>> PosPayments::startWechatScanPay(double amount)
{
    if (!_state().order)
        co_return std::nullopt;
    if (const auto refusal = payRefusal(*_state().order)) {
        _toast(*refusal);
        co_return std::nullopt;
    }
    const qint64 orderId = _state().order->id;
    const Run run = _busyRun();
    // Noted before it is asked for; the code is shown only once its record is noted as well. A
    // note without a record id is of a code nobody saw.
    const PendingPayment unseen{orderId, 0, PendingPayment::Kind::Qrcode, nowMs()};
    const std::optional<bool> noted = co_await run(_rememberPayment(unseen));
    if (!noted)
        co_return std::nullopt;
    if (!*noted) {
        _toast(kNotNoted);
        co_return std::nullopt;
    }
    const Outcome<WechatScanPay> outcome =
        co_await _outcomeOf(_repositories().orders->startWechatScanPay(orderId, amount));
    const std::optional<WechatScanPay> &started = outcome.answer;
    const std::optional<ApiException> &failure = outcome.failure;
    // The code goes back to the sheet whatever happened meanwhile, unless its note failed: the
    // notes follow it while the holder lives, the rest while the run holds.
    if (!run.lives.holds())
        co_return started;
    if (started) {
        const PendingPayment payment{orderId, started->payRecordId, PendingPayment::Kind::Qrcode, nowMs()};
        if (!co_await _rememberPayment(payment)) {
            if (run.holds())
                _toast(kNotNotedQr);
            co_return std::nullopt;
        }
    } else {
        co_await _forgetPayment(orderId, 0);
    }
    if (!run.holds())
        co_return started;
    if (failure)
        co_await _afterFailedWrite(orderId, *failure, kUnknownQrStart);
    co_return started;
}

QCoro::Task<WechatScanPayStatus> PosPayments::queryWechatScanPay(qint64 payRecordId)
{
    if (!_state().order)
        co_return wechatStatusOnly(QStringLiteral("not_found"));
    const std::optional<WechatScanPayStatus> answer = co_await readWechatScanPay(payRecordId);
    co_return answer.value_or(wechatStatusOnly(QStringLiteral("pending")));
}

QCoro::Task<std::optional<WechatScanPayStatus>> PosPayments::readWechatScanPay(qint64 payRecordId)
{
    if (!_state().order)
        co_return std::nullopt;
    const Run run = _run();
    const qint64 orderId = _state().order->id;
    WechatScanPayStatus answer;
    try {
        answer = co_await _paymentAnswer(orderId, _repositories().orders->wechatScanPayStatus(orderId, payRecordId));
    } catch (const ApiException &) {
        co_return std::nullopt;
    } catch (const ModelReadError &) {
        co_return std::nullopt;
    }
    // The answer goes back whatever happened meanwhile; it is noted while the holder lives.
    if (!run.lives.holds())
        co_return answer;
    co_await _noteStatus(orderId, payRecordId, answer.payRecordStatus, "QR payment status");
    co_return answer;
}

QCoro::Task<PendingPaymentCheck> PosPayments::checkPendingPayments()
{
    PendingPaymentCheck check;
    SessionStore *store = _repositories().session;
    if (!_state().order || !store)
        co_return check;
    const qint64 orderId = _state().order->id;
    const Run run = _busyRun();
    QList<PendingPayment> pending;
    std::optional<bool> lost;
    try {
        pending = co_await store->pendingPayments();
        lost = co_await run(store->notesLost());
    } catch (const SecureStoreError &e) {
        // Whether a payment is pending is not known: the cashier is asked every time, until the
        // notes can be read again. The error passes through the wait: the run is asked here.
        qCWarning(lcPayments) << "could not read the payment notes:" << e.what();
        if (!run.holds())
            co_return PendingPaymentCheck{false, false, QString()};
        co_return PendingPaymentCheck{false, true, kNotesUnknown + kCheckWithCustomer,
                                      QStringLiteral("先和顾客核对上一笔收款")};
    }
    if (!lost)
        co_return PendingPaymentCheck{false, false, QString()};
    QStringList said;
    QStringList questions;
    bool blocked = false;
    bool ask = false;
    if (*lost) {
        qCWarning(lcPayments) << "the payment notes were set aside unreadable: the cashier is asked before a payment";
        ask = true;
        check.notesLost = true;
        said << QStringLiteral("本机记下的微信收款损坏了（已另存一份给维护人员看），查不到上一笔微信收款有没有结果")
                    + kCheckWithCustomer;
        questions << QStringLiteral("先和顾客核对上一笔收款");
    }
    for (const PendingPayment &payment : pending) {
        if (payment.orderId != orderId)
            continue;
        const std::optional<PendingPaymentCheck> found = co_await run(_settlePending(payment));
        if (!found)
            co_return PendingPaymentCheck{false, false, QString()};
        blocked = blocked || (!found->proceed && !found->askFirst);
        ask = ask || found->askFirst;
        if (!found->said.isEmpty())
            said << found->said;
        if (!found->question.isEmpty() && !questions.contains(found->question))
            questions << found->question;
        check.unansweredOrders << found->unansweredOrders;
    }
    check.proceed = !blocked && !ask;
    check.askFirst = ask && !blocked;
    check.said = said.join(QStringLiteral("；"));
    check.question = questions.size() == 1 ? questions.first() : QStringLiteral("先和顾客核对上一笔收款");
    if (!check.said.isEmpty() && !check.askFirst)
        _toast(check.said);
    co_return check;
}

QCoro::Task<> PosPayments::pendingChecked(PendingPaymentCheck check)
{
    SessionStore *store = _repositories().session;
    if (!store)
        co_return;
    // Settled while the workbench lives, whatever the shop does; once it is gone what is left
    // stays noted, and the next check asks again.
    const Run run = _run();
    for (const qint64 orderId : check.unansweredOrders)
        if (!co_await run.lives(_forgetPayment(orderId, 0)))
            co_return;
    if (!check.notesLost)
        co_return;
    try {
        co_await store->notesChecked();
    } catch (const SecureStoreError &e) {
        qCWarning(lcPayments) << "could not note that the lost payment notes were checked:" << e.what();
    }
}

QCoro::Task<PendingPaymentCheck> PosPayments::_settlePending(PendingPayment payment)
{
    const qint64 orderId = payment.orderId;
    const qint64 id = payment.payRecordId;
    const bool qr = payment.kind == PendingPayment::Kind::Qrcode;
    const QString which = (qr ? QStringLiteral("上一张微信收款码") : QStringLiteral("上次的微信收款")) + recordText(id);
    const std::optional<QString> quiet;
    const QString cannotTell = which + QStringLiteral("查不到结果，已重新读取订单，请到收款记录里核对后再收");
    // Each step goes on whatever the shop does (the check that asked waits through its own run),
    // but none once the workbench is gone: what it would say is then told to nobody.
    const Run run = _run();
    const PendingPaymentCheck gone{false, false, QString()};

    if (id == 0 && qr) {
        // The code was never shown: nobody can have paid it.
        co_await _forgetPayment(orderId, 0);
        co_return PendingPaymentCheck{};
    }
    if (id == 0) {
        // The answer to the payment never came, and without its record the desk cannot ask after
        // it: the customer may still be confirming, or may have paid. While the order still owes,
        // only the cashier, with the customer, can tell.
        std::optional<bool> read;
        try {
            read = co_await run.lives(_rereadWithMessage(orderId, quiet));
        } catch (const std::exception &) {
            read = false;
        }
        if (!read)
            co_return gone;
        if (!*read)
            co_return PendingPaymentCheck{false, false, kUnknownPayNoOrder};
        const std::optional<DishOrder> &order = _state().order;
        if (order && order->id == orderId && !PosAmounts::atLeastOneFen(order->notPay)) {
            co_await _forgetPayment(orderId, 0);
            co_return PendingPaymentCheck{true, false,
                                          QStringLiteral("上次扫码收款没收到结果，已重新读取订单，订单已收齐")};
        }
        PendingPaymentCheck ask{false, true,
                                QStringLiteral("上次扫码收款没收到结果，顾客可能已经付款，订单还待收 ¥%1")
                                        .arg(Money::text(order ? order->notPay : 0))
                                    + kCheckWithCustomer,
                                QStringLiteral("上次扫码收款没收到结果")};
        ask.unansweredOrders << orderId;
        co_return ask;
    }

    QString status;
    std::optional<ApiException> failure;
    try {
        if (qr) {
            const WechatScanPayStatus answer = co_await _repositories().orders->wechatScanPayStatus(orderId, id);
            status = answer.payRecordStatus;
        } else {
            const ScanPayResult answer = co_await _repositories().orders->scanPayStatus(orderId, id);
            status = answer.payRecordStatus;
        }
    } catch (const ApiException &e) {
        failure = e;
    } catch (const ModelReadError &e) {
        failure = _unreadableAnswer(e);
    }
    // Asked once for the answer and the failure alike: the failure passes through any wait.
    if (!run.lives.holds())
        co_return gone;
    // A scanner-gun payment still waiting for the customer is called off before another is taken.
    if (!failure && !qr && payStatusOf(status) == PayStatus::Waiting) {
        const Outcome<ScanPayResult> cancel = co_await _outcomeOf(_repositories().orders->cancelScanPay(orderId, id));
        if (cancel.failure)
            failure = cancel.failure;
        if (!run.lives.holds())
            co_return gone;
        if (const std::optional<ScanPayResult> &cancelled = cancel.answer) {
            status = cancelled->payRecordStatus;
            if (payStatusOf(status) == PayStatus::NoCharge) {
                co_await _forgetPayment(orderId, id);
                co_return PendingPaymentCheck{true, false, which + QStringLiteral("还在等顾客付款，已取消，没有扣款")};
            }
            if (payStatusOf(status) == PayStatus::Waiting)
                status = QStringLiteral("cancel not confirmed");
        }
    }
    if (failure && !failure->outcomeUnknown() && failure->delivery() != ApiException::Delivery::NotSent) {
        // The back-end answered about the record (gone, or not this order's): nothing is pending.
        co_await _forgetPayment(orderId, id);
        co_return PendingPaymentCheck{true, false, which + QStringLiteral("：") + failure->message()};
    }
    const PayStatus known = failure ? PayStatus::Unknown : payStatusOf(status);
    if (known == PayStatus::NoCharge) {
        co_await _forgetPayment(orderId, id);
        co_return PendingPaymentCheck{true, false, which + QStringLiteral("没有扣款")};
    }
    if (known == PayStatus::Waiting) {
        // Only a QR code gets here: the customer may still scan it.
        if (nowMs() - payment.notedAtMs > kQrCodeLifeMs) {
            co_await _forgetPayment(orderId, id);
            co_return PendingPaymentCheck{true, false, which + QStringLiteral("已过期，没有到账")};
        }
        co_return PendingPaymentCheck{
            false, true,
            which + QStringLiteral("还没到账：顾客若已扫码付款，请等到账后再收；确认顾客没有付款再继续收款"),
            QStringLiteral("上一张收款码还没到账")};
    }
    if (failure)
        logUnknownOutcome(qr ? "QR payment status" : "scanner-gun payment status", orderId, *failure);
    else if (known == PayStatus::Unknown)
        logUnknownStatus(qr ? "QR payment status" : "scanner-gun payment status", orderId, id, status);
    bool read = false;
    try {
        read = co_await _rereadWithMessage(orderId, quiet);
    } catch (const std::exception &) {
        read = false;
    }
    // The re-read's error passes through any wait: the workbench is asked once for both.
    if (!run.lives.holds())
        co_return gone;
    if (known == PayStatus::Paid) {
        co_await _forgetPayment(orderId, id);
        co_return PendingPaymentCheck{true, false,
                                      which
                                          + (read ? QStringLiteral("已到账，已重新读取订单，请看「已收」")
                                                  : QStringLiteral("已到账，请看收款记录"))};
    }
    co_return PendingPaymentCheck{false, false, cannotTell};
}

QCoro::Task<bool> PosPayments::deletePayRecord(qint64 orderId, qint64 payRecordId)
{
    const Run run = _busyRun();
    QCoro::Task<bool> request = doneOf(_repositories().orders->deletePayRecord(payRecordId));
    const std::function<QString(const bool &)> text = [](const bool &) { return QStringLiteral("已撤销该笔收款"); };
    QCoro::Task<std::optional<bool>> writing = _moneyWrite(run, orderId, std::move(request), kUnknownRevoke, text);
    const std::optional<bool> revoked = co_await std::move(writing);
    co_return revoked.has_value();
}

QCoro::Task<bool> PosPayments::applyOrderDiscount(std::optional<QString> type, std::optional<double> value)
{
    if (!_state().order)
        co_return false;
    const qint64 orderId = _state().order->id;
    const Run run = _busyRun();
    QCoro::Task<> request = _repositories().orders->setOrderDiscount(orderId, type, value);
    const ToastOf said = [](const DishOrder &fresh) -> std::optional<QString> {
        return fresh.orderDiscountType ? QStringLiteral("已打折，应收 ¥") + Money::text(fresh.totalFee)
                                       : QStringLiteral("已取消整单折扣");
    };
    co_return co_await _orderSetting(run, orderId, std::move(request), said);
}

QCoro::Task<bool> PosPayments::applyRoundOff(std::optional<QString> mode)
{
    if (!_state().order)
        co_return false;
    const qint64 orderId = _state().order->id;
    const Run run = _busyRun();
    QCoro::Task<> request = _repositories().orders->setRoundOff(orderId, mode);
    const ToastOf said = [](const DishOrder &fresh) -> std::optional<QString> {
        return fresh.roundOffMode ? QStringLiteral("已抹零 ¥%1，应收 ¥%2")
                                        .arg(Money::text(fresh.roundOffFee), Money::text(fresh.totalFee))
                                  : QStringLiteral("已取消抹零");
    };
    co_return co_await _orderSetting(run, orderId, std::move(request), said);
}

QCoro::Task<bool> PosPayments::_orderSetting(Run run, qint64 orderId, QCoro::Task<> request, ToastOf said)
{
    bool applied = false;
    try {
        if (!co_await run(std::move(request)))
            co_return applied;
        applied = co_await _showOrderAgain(orderId, said);
    } catch (...) {
        run.failed();
    }
    co_return applied;
}

QCoro::Task<std::optional<RefundResult>> PosPayments::refundOrder(qint64 orderId, double amount)
{
    if (!PosAmounts::enteredAmountOk(amount)) {
        _toast(QStringLiteral("退款金额需大于 0"));
        co_return std::nullopt;
    }
    const Run run = _busyRun();
    QCoro::Task<RefundResult> request = _repositories().settlement->refund(orderId, amount);
    const std::function<QString(const RefundResult &)> text = [](const RefundResult &refunded) {
        return refundToast(refunded);
    };
    QCoro::Task<std::optional<RefundResult>> writing =
        _moneyWrite(run, orderId, std::move(request), kUnknownRefund, text);
    co_return co_await std::move(writing);
}

template<typename T>
QCoro::Task<std::optional<T>> PosPayments::_moneyWrite(Run run, qint64 orderId, QCoro::Task<T> request,
                                                       QString unknownText, std::function<QString(const T &)> doneText)
{
    const Outcome<T> outcome = co_await _outcomeOf(std::move(request));
    const std::optional<T> &answer = outcome.answer;
    const std::optional<ApiException> &failure = outcome.failure;
    // The answer goes back to the caller whatever happened meanwhile (the money moved): the run
    // is asked, not waited through, and decides the rest; a failure passes through any wait.
    if (!run.holds())
        co_return answer;
    if (failure) {
        co_await _afterFailedWrite(orderId, *failure, unknownText);
        co_return answer;
    }
    try {
        if (!co_await run(_rereadIfCurrent(orderId)))
            co_return answer;
        _toast(doneText(*answer));
        co_await _syncAfterWrite();
    } catch (...) {
        run.failed();
    }
    co_return answer;
}

QString PosPayments::refundToast(const RefundResult &result)
{
    const QString head = QStringLiteral("已退款 %1 元").arg(Money::text(result.refundAmount));
    QStringList notes;
    if (result.wxRefund > 0) {
        notes << (result.wxRefundDone()
                      ? QStringLiteral("微信原路退回 %1 元").arg(Money::text(result.wxRefund))
                      : QStringLiteral("微信退款已受理 %1 元，到账以微信为准").arg(Money::text(result.wxRefund)));
    }
    if (result.offlineRefund > 0)
        notes << QStringLiteral("需线下退给顾客 %1 元").arg(Money::text(result.offlineRefund));
    const QString tail = QStringLiteral("待收 %1 元").arg(Money::text(result.notPay));
    if (notes.isEmpty())
        return head + QStringLiteral("，") + tail;
    return head + QStringLiteral("（") + notes.join(QStringLiteral("，")) + QStringLiteral("），") + tail;
}
