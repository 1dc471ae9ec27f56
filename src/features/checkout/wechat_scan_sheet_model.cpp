/*
 * Charges a customer's payment code, scanned, typed or read by camera, and follows the charge to
 * its end. submit() takes the sheet from waiting to submitting and on to success, failure or the
 * customer's confirmation, during which m_timer drives poll() until an answer, a cancel or the
 * time limit. m_noCharge separates failures known to have taken no money from unknown outcomes,
 * which are checked before another scan. When the charge's own answer is lost, m_watchTimer drives
 * watch() as well. Steps that wait test m_open and m_stage again afterwards, since the sheet may
 * have closed or another task moved on.
 */
#include "features/checkout/wechat_scan_sheet_model.h"

#include "core/async/guard.h"
#include "core/async/in_flight.h"
#include "core/async/launch.h"
#include "core/platform/app_clock.h"
#include "core/platform/clock.h"
#include "core/utils/money.h"
#include "features/checkout/camera_scan_page_controller.h"
#include "state/pos_amounts.h"
#include "state/pos_notifier.h"
#include "state/pos_payments.h"
#include "ui/dialog_service.h"

#include <QRegularExpression>

#include <chrono>

namespace {

const QString kCancelFailed = QStringLiteral("取消没成功，这笔收款可能已经在处理中，请到收款记录里核对");

} // namespace

WechatScanSheetModel::WechatScanSheetModel(PosNotifier *pos, double amount, Clock *clock, QObject *parent)
    : QObject(parent)
    , m_pos(pos)
    , m_amount(amount)
    , m_clock(clock ? clock : appClock())
    , m_timer(m_clock->createTimer(this))
    , m_watchTimer(m_clock->createTimer(this))
{
    // Neither timer starts here: m_timer starts when the customer has to confirm, and m_watchTimer
    // after a lost answer.
    m_timer->setSingleShot(false);
    connect(m_timer, &ClockTimer::timeout, this, &WechatScanSheetModel::tick);
    m_watchTimer->setSingleShot(false);
    connect(m_watchTimer, &ClockTimer::timeout, this, &WechatScanSheetModel::watchTick);
}

WechatScanSheetModel::~WechatScanSheetModel() = default;

QString WechatScanSheetModel::title() const
{
    switch (m_stage) {
    case Stage::Waiting: return QStringLiteral("扫码枪收款");
    case Stage::Submitting: return QStringLiteral("正在扣款");
    case Stage::UserPaying: return QStringLiteral("等待顾客付款");
    case Stage::Success: return QStringLiteral("已到账");
    case Stage::Failed: break;
    }
    // Money may have been taken: the title does not say the payment did not go through.
    return m_noCharge ? QStringLiteral("收款未完成") : QStringLiteral("收款结果未知");
}

QString WechatScanSheetModel::amountText() const
{
    return Money::markedText(m_amount);
}

void WechatScanSheetModel::setCodeText(const QString &text)
{
    if (text == m_codeText)
        return;
    m_codeText = text;
    emit changed();
    static const QRegularExpression gunCode(QStringLiteral("^[0-9]{18}$"));
    // Exactly 18 digits submit themselves; 17 digits, or a text with a letter, wait for
    // enterCode(). submit() leaves the waiting stage before its first wait, so an Enter that
    // follows does not send the code twice.
    if (m_stage == Stage::Waiting && gunCode.match(text.trimmed()).hasMatch())
        launchTask(submit(text), QStringLiteral("scanner-gun payment"));
}

QString WechatScanSheetModel::failedHint() const
{
    return m_noCharge ? QStringLiteral("这一笔没有扣款，可以让顾客换一张付款码重试")
                      : QStringLiteral("请先核对这笔收款的状态，确认没问题再重新收款");
}

QString WechatScanSheetModel::recordLine() const
{
    return m_payRecordId > 0 ? QStringLiteral("收款单号 ") + QString::number(m_payRecordId) : QString();
}

qint64 WechatScanSheetModel::_elapsedMs() const
{
    return m_startedAtMs ? m_clock->monotonicMs() - *m_startedAtMs : 0;
}

int WechatScanSheetModel::secondsLeft() const
{
    if (!m_startedAtMs)
        return 0;
    // Counts whole seconds passed, so 2500 ms takes 2 off the limit. The clamp below keeps a late
    // poll from showing a negative number.
    const qint64 left = kWaitLimitMs / 1000 - _elapsedMs() / 1000;
    return int(std::max<qint64>(0, left));
}

QString WechatScanSheetModel::countdownLine() const
{
    return QStringLiteral("剩余 %1 秒　超时会自动取消这笔收款").arg(secondsLeft());
}

bool WechatScanSheetModel::polling() const
{
    return m_timer->isActive();
}

bool WechatScanSheetModel::watching() const
{
    return m_watchTimer->isActive();
}

void WechatScanSheetModel::enterCode()
{
    if (m_stage == Stage::Waiting)
        launchTask(submit(m_codeText), QStringLiteral("scanner-gun payment"));
}

void WechatScanSheetModel::scanByCamera()
{
    if (m_stage == Stage::Waiting)
        launchTask(_scanByCamera(), QStringLiteral("camera scan"));
}

void WechatScanSheetModel::cancelPending()
{
    // False means the cashier asked for it and time did not run out; this changes only the message
    // shown.
    launchTask(cancel(false), QStringLiteral("scanner-gun payment cancel"));
}

void WechatScanSheetModel::restart()
{
    if (m_stage != Stage::Failed || m_checking)
        return;
    // A failure known to have taken no money goes straight back to scanning; an unknown outcome
    // has to be checked first.
    if (m_noCharge)
        _backToWaiting();
    else
        launchTask(restartChecked(), QStringLiteral("scanner-gun payment restart"));
}

QCoro::Task<> WechatScanSheetModel::restartChecked()
{
    if (m_stage != Stage::Failed || m_checking || !m_pos)
        co_return;
    if (m_noCharge) {
        _backToWaiting();
        co_return;
    }
    const Guard run(this);
    m_checking = true;
    emit changed();
    std::optional<PendingPaymentCheck> checked;
    try {
        checked = co_await run(m_pos->payments().checkPendingPayments());
    } catch (const std::exception &) {
        // Not known, for a sheet still there.
        if (run.holds())
            checked = PendingPaymentCheck{false, false, QString()};
    }
    if (!checked)
        co_return;
    const PendingPaymentCheck &check = *checked;
    m_checking = false;
    // A watch() read already out when the check began may have ended in success meanwhile, and
    // then the stage stands.
    if (!m_open || m_stage != Stage::Failed || !m_pos) {
        emit changed();
        co_return;
    }
    const std::optional<DishOrder> &order = m_pos->state().order;
    if (!order) {
        _fail(QStringLiteral("订单已关闭，这笔收款的结果未知，请到收款记录里核对"), false);
        co_return;
    }
    if (!check.proceed) {
        // Still not known, or a QR code of the order may yet be paid: no second charge from here.
        _fail(check.said.isEmpty() ? QStringLiteral("还查不到上一笔收款的结果，请到收款记录里核对") : check.said,
              false);
        co_return;
    }
    const double left = order->notPay;
    // With less than one fen owed there is nothing left to charge, so the sheet ends as paid.
    if (!PosAmounts::atLeastOneFen(left)) {
        // The earlier payment went through after all.
        m_message = check.said;
        _succeed();
        co_return;
    }
    // Charging again must not exceed what is owed: with 50 to charge and 30 left it is refused,
    // while with 50 or 80 left the sheet returns to waiting.
    if (PosAmounts::atLeastOneFen(m_amount - left)) {
        _fail(QStringLiteral("订单只剩 ¥%1 待收，比这次要收的 ¥%2 少，请关闭后重新收款")
                  .arg(Money::text(left), Money::text(m_amount)),
              false);
        co_return;
    }
    _backToWaiting();
}

void WechatScanSheetModel::_backToWaiting()
{
    // watch() tests watching() after its read, so stopping here also voids a read still out.
    // Otherwise the earlier payment could mark the new attempt as paid.
    _stopWatching();
    m_stage = Stage::Waiting;
    m_message.clear();
    // A code the gun typed while the failure showed would be joined to the next scan.
    m_codeText.clear();
    // The last attempt's outcome, record and start time must not leak into the next one.
    m_noCharge = true;
    m_payRecordId = 0;
    m_startedAtMs.reset();
    emit changed();
    emit refocusRequested();
}

void WechatScanSheetModel::close()
{
    m_open = false;
    _stopPolling();
    _stopWatching();
}

void WechatScanSheetModel::tick()
{
    if (m_open && m_stage == Stage::UserPaying)
        launchTask(poll(), QStringLiteral("scanner-gun payment poll"));
}

void WechatScanSheetModel::_fail(const QString &message, bool noCharge)
{
    // Only the polling stops. A watch already running goes on when restartChecked() fails again,
    // so a late payment can still end the sheet as paid.
    _stopPolling();
    m_stage = Stage::Failed;
    m_message = message;
    m_noCharge = noCharge;
    m_cancelling = false;
    emit changed();
    emit refocusRequested();
}

void WechatScanSheetModel::_succeed()
{
    _stopPolling();
    _stopWatching();
    m_stage = Stage::Success;
    m_cancelling = false;
    emit changed();
}

void WechatScanSheetModel::_stopPolling()
{
    m_timer->stop();
}

void WechatScanSheetModel::_stopWatching()
{
    m_watchTimer->stop();
}

void WechatScanSheetModel::watchTick()
{
    if (m_open && m_stage == Stage::Failed)
        launchTask(watch(), QStringLiteral("scanner-gun payment order read"));
}

QCoro::Task<> WechatScanSheetModel::watch()
{
    if (!m_open || m_stage != Stage::Failed || !watching() || !m_pos)
        co_return;
    // Counted from the moment the code was sent, not from the loss of the answer: if the answer
    // took 10 seconds to fail, the watch is 10 seconds shorter.
    if (m_clock->monotonicMs() - m_sentAtMs > kWaitLimitMs) {
        // The customer has had the time to confirm: the order as read last is what it shows.
        _stopWatching();
        emit changed();
        co_return;
    }
    // Shares the in-flight mark with poll(), and stands back while restartChecked() is asking
    // about the same payment.
    if (m_queryInFlight || m_checking)
        co_return;
    const Guard run(this);
    std::optional<std::optional<bool>> arrived;
    {
        const InFlight<WechatScanSheetModel> reading(this, &WechatScanSheetModel::m_queryInFlight);
        // A lost answer brought no record id, so the question is put with the debt from before the
        // charge and the amount.
        arrived = co_await run(m_pos->payments().lostScanPayArrived(m_owedBefore, m_amount));
    }
    if (!arrived || !m_open || m_stage != Stage::Failed || !watching())
        co_return;
    // A read that could not tell counts as not arrived, and the next tick asks again.
    if (arrived->value_or(false)) {
        m_message.clear();
        _succeed();
    }
}

// The text is taken by value: the coroutine outlives the caller's string, and m_codeText, which
// may be what was passed, is cleared below.
QCoro::Task<> WechatScanSheetModel::submit(QString text)
{
    const QString code = text.trimmed();
    if (m_stage != Stage::Waiting || code.isEmpty() || !m_pos)
        co_return;
    const Guard run(this);
    // Set before the first wait, so a second scan arriving meanwhile is turned away by the check
    // above.
    m_stage = Stage::Submitting;
    m_message.clear();
    m_noCharge = true;
    // Both are recorded before the charge goes out; read afterwards, the debt might already
    // include this payment and watch() would have nothing to compare with.
    m_sentAtMs = m_clock->monotonicMs();
    m_owedBefore = m_pos->state().order ? m_pos->state().order->notPay : 0;
    emit changed();

    std::optional<ScanPayAttempt> sent;
    try {
        sent = co_await run(m_pos->payments().scanPay(code, m_amount));
    } catch (const std::exception &e) {
        // The charge's outcome is not known, for a sheet still there.
        if (run.holds())
            sent = ScanPayAttempt::failed(QString::fromUtf8(e.what()), true);
    }
    if (!sent)
        co_return;
    const ScanPayAttempt &attempt = *sent;
    // Cleared whatever the outcome, so the next scan is not joined to this code.
    m_codeText.clear();
    if (!m_open) {
        emit changed();
        co_return;
    }
    if (!attempt.result) {
        const QString error = attempt.error.value_or(QString());
        // An unknown outcome blocks a direct retry and starts the watch. Any other error counts as
        // no charge, and restart() may go straight back to waiting.
        if (attempt.outcomeUnknown) {
            _fail(QStringLiteral("没收到扣款结果（%1），顾客可能已经付款，请到收款记录里核对").arg(error), false);
            m_watchTimer->start(std::chrono::milliseconds(kPollIntervalMs));
        } else
            _fail(error.isEmpty() ? QStringLiteral("收款失败，请重试") : error, true);
        co_return;
    }
    const ScanPayResult &result = *attempt.result;
    // poll() and cancel() name the payment by this id, so it is stored before the stage changes.
    m_payRecordId = result.payRecordId;
    if (result.isSuccess()) {
        _succeed();
    } else if (result.isUserPaying()) {
        m_stage = Stage::UserPaying;
        // The customer's time limit runs from here, not from m_sentAtMs.
        m_startedAtMs = m_clock->monotonicMs();
        m_timer->start(std::chrono::milliseconds(kPollIntervalMs));
        emit changed();
    } else {
        _fail(result.message.isEmpty() ? QStringLiteral("收款未完成，请重试") : result.message, true);
    }
}

QCoro::Task<> WechatScanSheetModel::poll()
{
    if (!m_open || m_stage != Stage::UserPaying || !m_pos)
        co_return;
    if (_elapsedMs() > kWaitLimitMs) {
        co_await cancel(true);
        co_return;
    }
    emit changed(); // the countdown moves on
    // Comes after the limit check and the redraw, so a slow query holds up neither the automatic
    // cancel nor the countdown.
    if (m_queryInFlight || m_cancelling)
        co_return;
    if (!m_pos->state().order) {
        // Without a current order the workbench cannot ask and answers "订单已关闭" itself: that
        // says nothing about the money.
        _fail(QStringLiteral("订单已关闭，这笔收款的结果未知，请到收款记录里核对"), false);
        co_return;
    }
    const Guard run(this);
    const qint64 recordId = m_payRecordId;
    std::optional<ScanPayResult> answer;
    {
        const InFlight<WechatScanSheetModel> reading(this, &WechatScanSheetModel::m_queryInFlight);
        answer = co_await run(m_pos->payments().queryScanPay(recordId));
    }
    if (!answer)
        co_return;
    // A cancel under way still lets a success through: the money is in.
    if (!m_open || m_stage != Stage::UserPaying)
        co_return;
    // An answer that is neither a success nor a failure changes nothing, and the sheet goes on
    // waiting.
    if (answer->isSuccess())
        _succeed();
    else if (answer->isFailed())
        _fail(answer->message.isEmpty() ? QStringLiteral("支付未完成，请重试") : answer->message, true);
}

QCoro::Task<> WechatScanSheetModel::cancel(bool ranOut)
{
    if (!m_open || m_stage != Stage::UserPaying || m_cancelling || !m_pos)
        co_return;
    const Guard run(this);
    // The polling is not resumed after a cancel: each outcome handled below ends in success or
    // failure.
    _stopPolling();
    m_cancelling = true;
    emit changed();
    std::optional<std::optional<ScanPayResult>> cancelled;
    try {
        cancelled = co_await run(m_pos->payments().cancelScanPay(m_payRecordId));
    } catch (const std::exception &) {
        // Not known to be cancelled, for a sheet still there.
        if (run.holds())
            cancelled.emplace();
    }
    if (!cancelled)
        co_return;
    const std::optional<ScanPayResult> &answer = *cancelled;
    // A poll's answer may have ended the wait meanwhile; then it stands.
    if (!m_open || !m_cancelling || m_stage != Stage::UserPaying)
        co_return;
    m_cancelling = false;
    // A success here means the customer paid before the cancel took effect. Any other answer is
    // taken as cancelled without a charge, while no answer leaves the outcome unknown, so
    // restart() will check first.
    if (answer && answer->isSuccess())
        _succeed();
    else if (answer && ranOut)
        _fail(QStringLiteral("等待超时，已取消这笔收款，请重新扫码"), true);
    else if (answer)
        _fail(QStringLiteral("已取消这笔收款，没有扣款"), true);
    else
        _fail(kCancelFailed, false);
}

QCoro::Task<> WechatScanSheetModel::_scanByCamera()
{
    const Guard run(this);
    const std::optional<std::optional<QString>> code = co_await run(showWechatCameraScan());
    if (!code || !m_open)
        co_return;
    // submit() applies its own checks again, so a blank code, or one arriving after the stage
    // moved on, is dropped.
    if (*code)
        co_await submit(**code);
    else
        emit refocusRequested();
}

QCoro::Task<WechatScanOutcome> showWechatScanSheet(PosNotifier *pos, double amount)
{
    auto *model = new WechatScanSheetModel(pos, amount);
    QPointer<WechatScanSheetModel> sheet(model);
    const std::optional<QString> answer = co_await DialogService::instance()->openSheet<QString>(model);
    // Its loop ends with the sheet, also where the model outlives it (a scripted answer).
    if (sheet)
        sheet->close();
    // Anything but "success" counts as Closed, no answer included, so Closed alone does not prove
    // that no money was taken.
    co_return answer == QLatin1String("success") ? WechatScanOutcome::Success : WechatScanOutcome::Closed;
}

QString WechatScanSheetModel::headerIcon() const
{
    switch (m_stage) {
    case Stage::Success: return QStringLiteral("check_circle");
    case Stage::Failed: return QStringLiteral("error");
    default: return QStringLiteral("scanner");
    }
}

QString WechatScanSheetModel::primaryText() const
{
    switch (m_stage) {
    case Stage::UserPaying: return QStringLiteral("取消这笔收款");
    case Stage::Success: return QStringLiteral("好，知道了");
    case Stage::Failed: return m_checking ? QStringLiteral("正在核对上一笔收款…") : QStringLiteral("重新扫码");
    default: return QString();
    }
}

bool WechatScanSheetModel::primaryEnabled() const
{
    // While the earlier payment is being checked the button shows that text and must not start a
    // second check.
    if (m_checking)
        return false;
    return m_stage != Stage::UserPaying || canCancel();
}

QString WechatScanSheetModel::secondaryText() const
{
    switch (m_stage) {
    case Stage::Waiting: return QStringLiteral("取消");
    case Stage::Failed: return QStringLiteral("关闭");
    // There is no second button text while a charge is being sent or confirmed, nor after success.
    default: return QString();
    }
}
