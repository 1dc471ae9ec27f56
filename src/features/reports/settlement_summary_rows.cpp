/*
 * Turns the figures of one settlement into a flat list of label and value rows that a sheet can
 * draw as they stand. Small helpers settle the sign, the test for zero and the shape of a row, and
 * summaryRows() appends section after section, leaving out those with nothing to tell. Nothing is
 * kept between calls, so the rows depend on the arguments alone.
 */
#include "features/reports/settlement_summary_rows.h"

#include "core/utils/money.h"

#include <cmath>

namespace {

// A reduction or refund, written with a minus whatever sign the back-end gave it.
QString minusYuan(double amount)
{
    return QStringLiteral("-¥") + Money::text(std::abs(amount));
}

// Zero only when it equals 0; a figure that is not a number is shown rather than hidden.
bool nonZero(double amount)
{
    return !(amount == 0.0);
}

SummaryRow row(const QString &label, const QString &value, Tone::Value tone = Tone::Plain, bool emphasis = false)
{
    return SummaryRow{label, value, tone, emphasis, false};
}

SummaryRow heading(const QString &label)
{
    return SummaryRow{label, QString(), Tone::Muted, false, true};
}

} // namespace

QList<SummaryRow> summaryRows(const SettlementSummary &s, bool showCash)
{
    const Tone::Value red = Tone::Error;
    QList<SummaryRow> rows{
        row(QStringLiteral("订单数"), QString::number(s.orderCount) + QStringLiteral(" 单")),
        row(QStringLiteral("营业额"), Money::markedText(s.revenue)),
        row(QStringLiteral("单均"), Money::markedText(s.avgOrder)),
        row(QStringLiteral("净收款"), Money::markedText(s.receivedAmount), Tone::Plain, true),
    };
    // The count decides here, not the amount: 2 refunds adding up to 0 still get a row, while an
    // amount sent with a count of 0 gets none.
    if (s.refundCount > 0)
        rows << row(QStringLiteral("退款"), minusYuan(s.refundAmount) + QStringLiteral("（%1 笔）").arg(s.refundCount),
                    red);
    if (s.roomChargeCount > 0)
        rows << row(QStringLiteral("挂房账"),
                    Money::markedText(s.roomChargeAmount) + QStringLiteral("（%1 单）").arg(s.roomChargeCount));
    if (s.returnCount > 0)
        rows << row(QStringLiteral("退菜"),
                    Money::markedText(s.returnAmount) + QStringLiteral("（%1 项）").arg(s.returnCount));
    // From here the amount decides instead: 3 manual reductions that add up to 0 leave no row.
    if (nonZero(s.memberDiscountAmount))
        rows << row(QStringLiteral("会员优惠"), minusYuan(s.memberDiscountAmount));
    if (nonZero(s.manualDiscountAmount))
        rows << row(QStringLiteral("手动让利"),
                    minusYuan(s.manualDiscountAmount) + QStringLiteral("（%1 次）").arg(s.discountOperationCount), red);
    // Indented under the manual reductions by one ideographic space.
    if (nonZero(s.orderDiscountAmount))
        rows << row(QStringLiteral("\u3000整单折扣"), minusYuan(s.orderDiscountAmount));
    if (nonZero(s.roundOffAmount))
        rows << row(QStringLiteral("\u3000抹零"), minusYuan(s.roundOffAmount));

    if (!s.payBreakdown.isEmpty()) {
        rows << heading(QStringLiteral("收款构成"));
        for (const PayMethodRow &pay : s.payBreakdown) {
            // A total of -12.5 is written as -¥12.50, with the minus before the currency mark and
            // in red.
            if (pay.amount < 0)
                rows << row(pay.label, minusYuan(pay.amount), red);
            else
                rows << row(pay.label, Money::markedText(pay.amount));
        }
    }

    if (showCash && s.cashExpected) {
        rows << heading(QStringLiteral("现金抽屉"));
        rows << row(QStringLiteral("期初备用金"), Money::markedText(s.openingCash.value_or(0.0)));
        rows << row(QStringLiteral("应交现金"), Money::markedText(*s.cashExpected));
        // Count and difference appear together: while no counted cash was sent, a difference is
        // not shown either.
        if (s.closingCash) {
            rows << row(QStringLiteral("实点现金"), Money::markedText(*s.closingCash));
            const double d = s.cashDifference.value_or(0.0);
            const QString value = Money::markedText(std::abs(d));
            // The label carries the direction and the value is unsigned: -2 reads as short by
            // ¥2.00. Below half a fen, such as 0.004, counts as level, the same limit as
            // ShiftSheetModel::balanced(). A missing difference was taken as 0 and lands here too.
            if (std::abs(d) < 0.005)
                rows << row(QStringLiteral("现金差异（平）"), value, Tone::Muted, true);
            else if (d > 0)
                rows << row(QStringLiteral("现金差异（多钱）"), value, Tone::Positive, true);
            else
                rows << row(QStringLiteral("现金差异（少钱）"), value, red, true);
        }
    }
    return rows;
}
