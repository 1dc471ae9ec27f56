/*
 * Runs the refund sheet: the typed amount is held as text and read again by each figure that needs
 * it, so the limit, the split and the button follow one source. The order comes from m_figures,
 * and changed() covers edits, order changes and workbench state alike. submit() asks in a dialog,
 * notes the amount and sends the refund; recheck() needs that noted amount to tell from a new read
 * whether the refund was made, and then emits done().
 */
#include "features/checkout/refund_sheet_model.h"

#include "core/async/guard.h"
#include "core/async/launch.h"
#include "core/utils/money.h"
#include "core/utils/typed_amount.h"
#include "features/checkout/sheet_order_figures.h"
#include "state/pos_notifier.h"
#include "state/pos_payments.h"
#include "ui/confirm_dialog.h"
#include "ui/dialog_service.h"
#include "ui/sheet_write.h"

#include <QStringList>

#include <algorithm>

// The order is moved into m_figures, so the starting amount, all that was received, is read back
// from there. This needs m_figures declared before m_amountText in the class.
RefundSheetModel::RefundSheetModel(PosNotifier *pos, DishOrder order, QObject *parent)
    : QObject(parent)
    , m_pos(pos)
    , m_figures(new SheetOrderFigures(std::move(order), QStringLiteral("退款"),
                                      QStringLiteral("本单的「收款记录」或「历史订单」"), this))
    , m_amountText(Money::text(m_figures->order().paidAmount))
{
    connect(m_figures, &SheetOrderFigures::changed, this, &RefundSheetModel::changed);
    if (pos)
        connect(pos, &PosNotifier::stateChanged, this, &RefundSheetModel::changed);
}

void RefundSheetModel::setAmountText(const QString &text)
{
    if (SheetWrite::setText(m_amountText, text))
        emit changed();
}

const DishOrder &RefundSheetModel::order() const
{
    return m_figures->order();
}

QString RefundSheetModel::notice() const
{
    return m_figures->notice();
}

double RefundSheetModel::_amount() const
{
    return TypedAmount::read(m_amountText).valueOrZero();
}

QString RefundSheetModel::limitNote() const
{
    return QStringLiteral("可退上限 ¥") + Money::text(order().paidAmount);
}

bool RefundSheetModel::overLimit() const
{
    return TypedAmount::read(m_amountText).exceeds(order().paidAmount);
}

QString RefundSheetModel::limitLine() const
{
    return overLimit() ? QStringLiteral("退款金额不能超过已收金额") : QString();
}

bool RefundSheetModel::canConfirm() const
{
    // Text without a usable amount reads as 0 and fails the first test. A missing workbench does
    // not count as busy here; submit() stops on it.
    return _amount() > 0 && !overLimit() && !(m_pos && m_pos->busy()) && !m_submitting && !m_figures->blocksConfirm();
}

QString RefundSheetModel::confirmText() const
{
    return QStringLiteral("确认退款 ¥") + Money::text(_amount());
}

double RefundSheetModel::onlinePart() const
{
    // WeChat takes as much as it can: refunding 80 with 60 refundable gives 60, refunding 50 gives
    // 50. The outer max turns a negative refundable sum into 0.
    return std::max(0.0, std::min(_amount(), order().wechatRefundable));
}

double RefundSheetModel::offlinePart() const
{
    return order().offlineRefundPart(_amount());
}

QString RefundSheetModel::onlineText() const
{
    return Money::markedText(onlinePart());
}

QString RefundSheetModel::offlineText() const
{
    return Money::markedText(offlinePart());
}

QString RefundSheetModel::wechatNote() const
{
    return order().wechatRefundable > 0 ? QStringLiteral("本单微信可退 ¥") + Money::text(order().wechatRefundable)
                                        : QStringLiteral("本单没有扫码支付，退不了微信");
}

QString RefundSheetModel::splitSentence() const
{
    QStringList parts;
    if (onlinePart() > 0)
        parts << QStringLiteral("微信原路退回 ¥%1（退到顾客微信）").arg(Money::text(onlinePart()));
    if (offlinePart() > 0)
        parts << QStringLiteral("线下退给顾客 ¥%1（需自己经手）").arg(Money::text(offlinePart()));
    // With nothing to split the sentence is empty, without the lead-in and full stop.
    if (parts.isEmpty())
        return QString();
    return QStringLiteral("其中：") + parts.join(QStringLiteral("；")) + QStringLiteral("。");
}

void RefundSheetModel::fillPaid()
{
    setAmountText(Money::text(order().paidAmount));
}

void RefundSheetModel::confirm()
{
    if (canConfirm())
        launchTask(submit(), QStringLiteral("refund"));
}

QCoro::Task<> RefundSheetModel::submit()
{
    if (!m_pos || m_submitting)
        co_return;
    const Guard run(this);
    // Read once, before the dialog: the amount the cashier agrees to is the amount sent, whatever
    // the field holds by then.
    const double amount = _amount();
    QString message = QStringLiteral("订单 #%1 退款 ¥%2，确认执行？").arg(order().id).arg(Money::text(amount));
    ConfirmOptions options;
    options.confirmText = QStringLiteral("确认退款");
    options.detail = splitSentence();
    const QString title = QStringLiteral("确认退款");
    const std::optional<bool> yes = co_await run(showConfirmDialog(title, message, options));
    // No answer counts as a no. m_pos is tested again because the workbench may have gone while
    // the dialog was open.
    if (!yes || !*yes || !m_pos)
        co_return;
    QPointer<PosNotifier> pos = m_pos;
    // Kept for recheck(), since the field can be edited after sending; set before the write
    // starts.
    m_sentAmount = amount;
    m_figures->sending(pos);
    QCoro::Task<std::optional<RefundResult>> write = pos->payments().refundOrder(order().id, amount);
    co_await SheetWrite::run(this, &RefundSheetModel::m_submitting, std::move(write), pos.data());
}

QCoro::Task<> RefundSheetModel::recheck()
{
    const Guard run(this);
    // A refund lowers what the order received by its amount.
    const double amount = m_sentAmount;
    // The amount is captured by value, so the comparison keeps its figure during the read. For 20
    // refunded out of 100, lowered() is handed 100, 80 and 20.
    const SheetOrderFigures::WentThrough refunded = [amount](const DishOrder &before, const DishOrder &after) {
        return LostAnswer::lowered(before.paidAmount, after.paidAmount, amount);
    };
    const SheetOrderFigures::Found found = [](const DishOrder &after) {
        return QStringLiteral("，本单已收 ¥") + Money::text(after.paidAmount);
    };
    QCoro::Task<bool> reading = m_figures->recheck(m_pos, refunded, found);
    const std::optional<bool> through = co_await run(std::move(reading));
    if (through && *through)
        emit done();
}

QCoro::Task<> showRefundSheet(PosNotifier *pos, DishOrder order)
{
    auto *model = new RefundSheetModel(pos, std::move(order));
    // The sheet's answer is dropped, so the caller learns nothing of whether a refund was made.
    co_await DialogService::instance()->openSheet<bool>(model);
}
