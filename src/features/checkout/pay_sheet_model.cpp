/*
 * Holds what the cashier types and picks in the pay sheet and derives the shown values from it,
 * the current order and the shop's settings when they are read. The stored choices are the amount
 * text, the method and the WeChat mode, with a count of the round-offs under way beside them.
 * Changing one of these has to be followed by changed(), which makes QML read the properties
 * again. roundOff() rewrites the amount once the workbench has applied it, and payInput() gathers
 * the choices into the result.
 */
#include "features/checkout/pay_sheet_model.h"

#include "core/async/guard.h"
#include "core/async/launch.h"
#include "core/utils/money.h"
#include "core/utils/typed_amount.h"
#include "state/pos_notifier.h"
#include "state/pos_payments.h"
#include "ui/dialog_service.h"
#include "ui/sheet_write.h"

namespace {

QVariantMap chip(const QString &key, const QString &label, bool checked, bool enabled)
{
    return {{QStringLiteral("key"), key},
            {QStringLiteral("label"), label},
            {QStringLiteral("checked"), checked},
            {QStringLiteral("enabled"), enabled}};
}

} // namespace

const QList<std::pair<QString, QString>> &PaySheetModel::paymentMethods()
{
    static const QList<std::pair<QString, QString>> methods{
        {QStringLiteral("cash"), QStringLiteral("现金")},      {QStringLiteral("abpay"), QStringLiteral("AB 支付")},
        {QStringLiteral("wxpay"), QStringLiteral("微信")},     {QStringLiteral("alipay"), QStringLiteral("支付宝")},
        {QStringLiteral("bankpay"), QStringLiteral("银行卡")}, {QStringLiteral("card"), QStringLiteral("储值卡")},
        {QStringLiteral("coupon"), QStringLiteral("券")},
    };
    return methods;
}

// The amount is read from m_opened, since the parameter has been moved from by then; this relies
// on m_opened being declared before m_amountText.
PaySheetModel::PaySheetModel(PosNotifier *pos, DishOrder opened, QObject *parent)
    : QObject(parent)
    , m_pos(pos)
    , m_opened(std::move(opened))
    , m_amountText(Money::text(m_opened.notPay))
    , m_wxMode(pos ? pos->state().features.posWxPayMode : WxPayMode::Qrcode)
{
    const QString configured = pos ? pos->state().features.posDefaultPaymentMethod : QString();
    // Cash stays selected unless the configured key is a known method, so an unknown setting
    // cannot leave the sheet without one.
    m_method = QStringLiteral("cash");
    for (const auto &[key, label] : paymentMethods())
        if (key == configured)
            m_method = key;
    // The owed amount, the chips and the hints follow the workbench, so its changes are passed on
    // as changes of this sheet. The amount in the field is left as typed.
    if (pos)
        connect(pos, &PosNotifier::stateChanged, this, &PaySheetModel::changed);
}

// The reference points into the workbench's state or into m_opened. Copy what is needed before an
// await or a call that may change that state.
const DishOrder &PaySheetModel::order() const
{
    if (m_pos && m_pos->state().order)
        return *m_pos->state().order;
    return m_opened;
}

void PaySheetModel::setAmountText(const QString &text)
{
    if (SheetWrite::setText(m_amountText, text))
        emit changed();
}

QString PaySheetModel::owedText() const
{
    return Money::text(order().notPay);
}

bool PaySheetModel::overLimit() const
{
    // Measured against what is owed now, so the answer can change without typing: 36.50 in the
    // field is over the limit once the owed amount drops to 30.00.
    return TypedAmount::read(m_amountText).exceeds(order().notPay);
}

QString PaySheetModel::limitLine() const
{
    return overLimit() ? QStringLiteral("收款金额不能超过待收金额") : QString();
}

bool PaySheetModel::canConfirm() const
{
    // The workbench's busy flag does not hold the cashier up, but the sheet's own round-off does:
    // until it answers, the amount in the field is the one from before it.
    const TypedAmount amount = TypedAmount::read(m_amountText);
    // Text without a readable amount counts as 0 and fails the first test. Part payments pass: 10
    // of 36.50 owed can be confirmed.
    return amount.valueOrZero() > 0 && !overLimit() && !roundingOff();
}

QString PaySheetModel::confirmText() const
{
    QString label = QStringLiteral("确认收款");
    // m_wxMode keeps its value while another method is selected, so the method has to be tested
    // first; cash with Scan set keeps the plain label.
    if (m_method == QLatin1String("wxpay")) {
        if (m_wxMode == WxPayMode::Scan)
            label = QStringLiteral("扫顾客付款码");
        else if (m_wxMode == WxPayMode::Qrcode)
            label = QStringLiteral("生成收款码");
    }
    return label + QStringLiteral(" ¥") + Money::text(TypedAmount::read(m_amountText).valueOrZero());
}

void PaySheetModel::setMethod(const QString &key)
{
    if (key == m_method)
        return;
    // An unknown key runs out of the loop with no change and no signal, which keeps m_method one
    // of the listed keys.
    for (const auto &[known, label] : paymentMethods()) {
        if (known == key) {
            m_method = key;
            emit changed();
            return;
        }
    }
}

QVariantList PaySheetModel::methods() const
{
    QVariantList list;
    for (const auto &[key, label] : paymentMethods())
        list.append(QVariantMap{{QStringLiteral("key"), key},
                                {QStringLiteral("label"), label},
                                {QStringLiteral("selected"), key == m_method}});
    return list;
}

QString PaySheetModel::wxIcon() const
{
    switch (m_wxMode) {
    case WxPayMode::Scan: return QStringLiteral("scanner");
    case WxPayMode::Qrcode: return QStringLiteral("qr_code");
    case WxPayMode::Manual: break;
    }
    return QStringLiteral("note");
}

QString PaySheetModel::wxTitle() const
{
    switch (m_wxMode) {
    case WxPayMode::Scan: return QStringLiteral("扫顾客付款码");
    case WxPayMode::Qrcode: return QStringLiteral("生成收款码");
    case WxPayMode::Manual: break;
    }
    return QStringLiteral("手工记账");
}

QString PaySheetModel::wxHint() const
{
    switch (m_wxMode) {
    case WxPayMode::Scan:
        return QStringLiteral("用扫码枪扫顾客的微信付款码，钱当场扣：顾客手机没网也能付，不用等他扫码");
    case WxPayMode::Qrcode: return QStringLiteral("生成二维码，顾客自己扫码付款，到账后自动记账");
    case WxPayMode::Manual: break;
    }
    return QStringLiteral("直接把这一笔记为微信收款（顾客在别处已付 / 用个人码）");
}

bool PaySheetModel::canSwitchToManual() const
{
    return m_wxMode != WxPayMode::Manual && m_pos && m_pos->state().features.posManualPayEnabled;
}

QVariantList PaySheetModel::roundOffChips() const
{
    const bool busy = m_pos && m_pos->busy();
    const std::optional<QString> &mode = order().roundOffMode;
    // The first chip stays enabled while the workbench is busy because it just fills the field and
    // sends nothing. Without a round-off mode the comparisons are false and no chip is checked.
    QVariantList chips{
        chip(QStringLiteral("full"), QStringLiteral("收全额"), false, true),
        chip(QStringLiteral("yuan"), QStringLiteral("抹到元"), mode == QStringLiteral("yuan"), !busy),
        chip(QStringLiteral("jiao"), QStringLiteral("抹到角"), mode == QStringLiteral("jiao"), !busy),
    };
    if (mode)
        chips.append(chip(QStringLiteral("clear"), QStringLiteral("取消抹零"), false, !busy));
    return chips;
}

QString PaySheetModel::settleHint() const
{
    // Tested before the method, because with automatic check-out the cashier has no further step
    // to be told about, however the money is taken.
    if (m_pos && m_pos->state().features.posAutoCheckout)
        return QStringLiteral("收款收清后自动结账并释放桌台。");
    // The same rule as PayInput::route(), so the hint matches the way the payment will take: cash
    // with Scan set gets the manual text.
    const WxPayMode mode = m_method == QLatin1String("wxpay") ? m_wxMode : WxPayMode::Manual;
    switch (mode) {
    case WxPayMode::Scan: return QStringLiteral("收款后订单变「已收款」，仍要点结账释放桌台。");
    case WxPayMode::Qrcode: return QStringLiteral("到账后订单变「已收款」，还要点结账才会释放桌台。");
    case WxPayMode::Manual: break;
    }
    return QStringLiteral("收款成功后订单进入「已收款」，还要点结账释放桌台。");
}

QString PaySheetModel::memberWarning() const
{
    if (order().member)
        return QString();
    return QStringLiteral("本单还没挂会员：收款后订单变「已收款」就不能再挂会员了，客人是会员请先关闭本窗口挂会员。");
}

void PaySheetModel::fillOwed()
{
    setAmountText(owedText());
}

void PaySheetModel::tapRoundOff(const QString &key)
{
    if (key == QLatin1String("full")) {
        fillOwed();
        return;
    }
    // An unset mode asks for the round-off to be removed. "clear" gets there by leaving it unset,
    // while an unknown key returns before anything is launched.
    std::optional<QString> mode;
    if (key == QLatin1String("yuan") || key == QLatin1String("jiao"))
        mode = key;
    else if (key != QLatin1String("clear"))
        return;
    launchTask(roundOff(mode), QStringLiteral("pay sheet round-off"));
}

void PaySheetModel::switchToManual()
{
    if (!canSwitchToManual())
        return;
    // One way for this sheet: nothing here sets another mode later, and canSwitchToManual() is
    // false from now on.
    m_wxMode = WxPayMode::Manual;
    emit changed();
}

PayInput PaySheetModel::payInput() const
{
    PayInput input;
    // No limit is checked here and unreadable text gives 0, so canConfirm() has to hold before the
    // result is used. The WeChat mode is copied for other methods too; route() ignores it there.
    input.amount = TypedAmount::read(m_amountText).valueOrZero();
    input.method = m_method;
    input.wxMode = m_wxMode;
    return input;
}

QCoro::Task<> PaySheetModel::roundOff(std::optional<QString> mode)
{
    if (!m_pos)
        co_return;
    const Guard run(this);
    // A local copy lives in the coroutine's frame and turns null when the workbench is destroyed,
    // so it can be tested after the await.
    const QPointer<PosNotifier> pos = m_pos;
    // A count instead of a flag: with two overlapping round-offs it goes 2, 1, 0, and confirming
    // stays blocked until both have ended.
    ++m_roundOffsRunning;
    emit changed();
    std::optional<bool> applied;
    try {
        applied = co_await run(pos->payments().applyRoundOff(mode));
    } catch (...) {
        // The error passes on; the count goes down only on a sheet still there.
        if (run.holds()) {
            --m_roundOffsRunning;
            emit changed();
        }
        throw;
    }
    if (!applied)
        co_return;
    --m_roundOffsRunning;
    // The field takes the owed amount as the order now has it: if that went from 36.50 to 36.00,
    // it shows 36.00, replacing a typed part payment as well. When the round-off was not applied
    // the text stays.
    if (*applied && pos && pos->state().order)
        m_amountText = Money::text(pos->state().order->notPay);
    // Sent even when the amount stayed the same, because the lower count can make confirming
    // possible again.
    emit changed();
}

QCoro::Task<std::optional<PayInput>> showPaySheet(PosNotifier *pos, DishOrder order)
{
    auto *model = new PaySheetModel(pos, std::move(order));
    // The type named here has to match what result() wraps in its QVariant.
    co_return co_await DialogService::instance()->openSheet<PayInput>(model);
}
