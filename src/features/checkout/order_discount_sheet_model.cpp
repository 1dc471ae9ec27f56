/*
 * Turns one typed number into a discount on the whole order, either a rate (8.8 means 88% is paid)
 * or an amount off, and previews what remains to pay. The figures derive from the order copied at
 * opening, so a change in the notifier's state refreshes the sheet but not that order. valid
 * decides whether the preview, the warning and submit use the number at all. Setting and removing
 * both go through applyOrderDiscount, and done follows only when it returns true.
 */
#include "features/checkout/order_discount_sheet_model.h"

#include "core/async/guard.h"
#include "core/utils/money.h"

#include "core/async/launch.h"
#include "core/utils/typed_amount.h"
#include "state/pos_notifier.h"
#include "state/pos_payments.h"
#include "ui/dialog_service.h"

#include <cmath>

QString OrderDiscountSheetModel::zheText(double rate)
{
    // One decimal at most, and none when it is zero: 8.0 reads 8, 8.8 stays 8.8.
    QString text = QString::number(rate, 'f', 1);
    if (text.endsWith(QLatin1String(".0")))
        text.chop(2);
    return text;
}

double OrderDiscountSheetModel::toFen(double amount)
{
    // Rounds to whole cents: 12.346 becomes 1234.6, then 1235, then 12.35.
    return std::round(amount * 100) / 100;
}

OrderDiscountSheetModel::OrderDiscountSheetModel(PosNotifier *pos, DishOrder order, QObject *parent)
    : QObject(parent)
    , m_pos(pos)
    , m_order(std::move(order))
{
    // A missing value counts as zero, which leaves the field empty and the sheet in rate mode.
    const double stored = m_order.orderDiscountValue.value_or(0);
    if (m_order.orderDiscountType == QStringLiteral("percent") && stored > 0) {
        // The stored rate is a percentage, so 88 is shown as 8.8.
        m_valueText = zheText(stored / 10);
    } else if (m_order.orderDiscountType == QStringLiteral("amount") && stored > 0) {
        m_amountMode = true;
        m_valueText = Money::text(stored);
    }
    if (pos)
        connect(pos, &PosNotifier::stateChanged, this, &OrderDiscountSheetModel::changed);
}

void OrderDiscountSheetModel::setAmountMode(bool amountMode)
{
    // The typed text survives a switch, so a 5 that meant half price becomes 5 yuan off.
    if (amountMode == m_amountMode || busy())
        return;
    m_amountMode = amountMode;
    emit changed();
}

void OrderDiscountSheetModel::setValueText(const QString &text)
{
    QString kept;
    // Only ASCII digits and dots are kept, so ¥12.5 becomes 12.5. Several dots can pass; whether
    // the text is a number is left to value.
    for (const QChar c : text)
        if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('.'))
            kept.append(c);
    if (kept == m_valueText)
        return;
    m_valueText = kept;
    emit changed();
}

std::optional<double> OrderDiscountSheetModel::value() const
{
    return TypedAmount::read(m_valueText).value;
}

bool OrderDiscountSheetModel::valid() const
{
    const auto v = value();
    if (!v)
        return false;
    // A rate of 10 would be the full price, so it is excluded. An amount has no upper limit here,
    // as preview caps it.
    return m_amountMode ? *v > 0 : (*v > 0 && *v < 10);
}

double OrderDiscountSheetModel::base() const
{
    // With a total of 100 and 8 off for the member, the discount is worked out on 92.
    return toFen(m_order.originTotal() - m_order.memberDiscountFee);
}

double OrderDiscountSheetModel::preview() const
{
    if (!valid())
        return base();
    const double v = *value();
    // The cap keeps the result from going below zero: 100 off a base of 92 gives 0.
    if (m_amountMode)
        return toFen(base() - std::min(v, base()));
    // A base of 92 at 8.8 gives 80.96.
    return toFen(base() * v / 10);
}

QString OrderDiscountSheetModel::originNote() const
{
    return QStringLiteral("折前 ¥") + Money::text(m_order.originTotal());
}

QString OrderDiscountSheetModel::baseText() const
{
    return Money::markedText(base());
}

QString OrderDiscountSheetModel::memberLine() const
{
    if (m_order.memberDiscountFee > 0)
        return QStringLiteral("已扣会员优惠 ¥%1，整单折扣在会员价上再算").arg(Money::text(m_order.memberDiscountFee));
    return QStringLiteral("没有会员优惠，整单折扣按菜品合计算");
}

QString OrderDiscountSheetModel::previewText() const
{
    return Money::markedText(preview());
}

QString OrderDiscountSheetModel::overpaidWarning() const
{
    const Money paid = Money::parse(m_order.paidAmount);
    // With 90 paid and 80.96 to pay, 9.04 is over. A difference that cannot be computed gives no
    // warning.
    const std::optional<Money> over = paid.minus(Money::parse(preview()));
    if (!valid() || !over || over->cents() <= 0)
        return QString();
    return QStringLiteral("已收 ¥%1，比折后应收多 ¥%2，需要退给顾客").arg(paid.yuan(), over->yuan());
}

bool OrderDiscountSheetModel::busy() const
{
    return m_pos && m_pos->busy();
}

QString OrderDiscountSheetModel::confirmText() const
{
    if (!valid())
        return QStringLiteral("确认");
    if (m_amountMode)
        return QStringLiteral("立减 ¥") + Money::text(*value());
    return QStringLiteral("按 ") + zheText(*value()) + QStringLiteral(" 折收款");
}

void OrderDiscountSheetModel::confirm()
{
    if (canConfirm())
        launchTask(submit(), QStringLiteral("order discount"));
}

void OrderDiscountSheetModel::clear()
{
    if (canClear() && !busy())
        launchTask(remove(), QStringLiteral("order discount removal"));
}

QCoro::Task<> OrderDiscountSheetModel::submit()
{
    if (!valid() || !m_pos)
        co_return;
    const Guard run(this);
    const double v = *value();
    // The rate goes out as a percentage: 8.8 折 is 88.
    const std::optional<QString> type = m_amountMode ? QStringLiteral("amount") : QStringLiteral("percent");
    // Rounding also removes the floating-point remainder of the multiplication, so a whole
    // percentage is sent.
    const std::optional<double> sent = m_amountMode ? v : std::round(v * 10);
    const std::optional<bool> applied = co_await run(m_pos->payments().applyOrderDiscount(type, sent));
    // An empty answer means the model is gone; false leaves the sheet open with its input.
    if (applied && *applied)
        emit done();
}

QCoro::Task<> OrderDiscountSheetModel::remove()
{
    if (!m_pos)
        co_return;
    const Guard run(this);
    // Called without a type or value, which takes the discount off.
    const std::optional<bool> removed = co_await run(m_pos->payments().applyOrderDiscount());
    if (removed && *removed)
        emit done();
}

QCoro::Task<std::optional<bool>> showOrderDiscountSheet(PosNotifier *pos, DishOrder order)
{
    auto *model = new OrderDiscountSheetModel(pos, std::move(order));
    co_return co_await DialogService::instance()->openSheet<bool>(model);
}
