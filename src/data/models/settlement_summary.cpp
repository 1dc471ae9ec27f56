/*
 * Builds the settlement records from the back-end's JSON, the larger ones out of the smaller: a
 * summary holds its payment rows, a day's report holds a summary, order-type rows and shifts, and
 * the current shift holds a shift and a summary. Figures are stored as sent; totals, averages and
 * differences are neither computed nor checked against each other here. The readers differ on
 * purpose in how they treat absent values, so the choice of reader for a field is part of its
 * meaning.
 */
#include "data/models/settlement_summary.h"

#include "data/models/json_read.h"

PayMethodRow PayMethodRow::fromJson(const QJsonObject &json)
{
    using namespace JsonRead;
    PayMethodRow row;
    // An empty label is kept: only a missing or null one falls back to the method key.
    row.label = toText(json.value(u"label"), toText(json.value(u"payment_method")));
    row.amount = toMoney(json.value(u"amount"));
    return row;
}

SettlementSummary SettlementSummary::fromJson(const QJsonObject &json)
{
    using namespace JsonRead;
    SettlementSummary summary;
    summary.orderCount = toInt(json.value(u"order_count"));
    summary.revenue = toMoney(json.value(u"revenue"));
    // Taken from the answer, not worked out as revenue divided by orderCount, so an order count of
    // 0 needs no special case.
    summary.avgOrder = toMoney(json.value(u"avg_order"));
    summary.receivedAmount = toMoney(json.value(u"received_amount"));
    summary.payBreakdown = toList<PayMethodRow>(json.value(u"pay_breakdown"), QStringLiteral("pay_breakdown"));
    summary.refundAmount = toMoney(json.value(u"refund_amount"));
    summary.refundCount = toInt(json.value(u"refund_count"));
    summary.roomChargeAmount = toMoney(json.value(u"room_charge_amount"));
    summary.roomChargeCount = toInt(json.value(u"room_charge_count"));
    summary.returnAmount = toMoney(json.value(u"return_amount"));
    summary.returnCount = toInt(json.value(u"return_count"));
    summary.memberDiscountAmount = toMoney(json.value(u"member_discount_amount"));
    summary.orderDiscountAmount = toMoney(json.value(u"order_discount_amount"));
    summary.roundOffAmount = toMoney(json.value(u"round_off_amount"));
    summary.manualDiscountAmount = toMoney(json.value(u"manual_discount_amount"));
    summary.discountOperationCount = toInt(json.value(u"discount_operation_count"));
    // The four cash figures use the optional reader. With toMoney, a drawer without a figure would
    // look the same as one that holds 0.
    summary.openingCash = toOptionalMoney(json.value(u"opening_cash"));
    summary.cashExpected = toOptionalMoney(json.value(u"cash_expected"));
    summary.closingCash = toOptionalMoney(json.value(u"closing_cash"));
    summary.cashDifference = toOptionalMoney(json.value(u"cash_difference"));
    return summary;
}

OrderTypeAmount OrderTypeAmount::fromJson(const QJsonObject &json)
{
    using namespace JsonRead;
    OrderTypeAmount row;
    row.orderType = toText(json.value(u"order_type"));
    // The stricter number-only readers are used here, so a count sent as the text "3" reads as 0,
    // not as 3.
    row.orderCount = numberOnlyInt(json.value(u"order_count"));
    row.amount = numberOnlyMoney(json.value(u"amount"));
    return row;
}

ShiftRecord ShiftRecord::fromJson(const QJsonObject &json)
{
    using namespace JsonRead;
    ShiftRecord shift;
    shift.id = toInt(json.value(u"id"));
    shift.adminName = toText(json.value(u"admin_name"));
    // The default stands in for a missing or null status only. An empty text is kept, and isOpen
    // then answers false.
    shift.status = toText(json.value(u"status"), QStringLiteral("open"));
    shift.startTime = toText(json.value(u"start_time"));
    shift.endTime = toText(json.value(u"end_time"));
    // A plain double, so unlike the cash difference of a summary, a missing value cannot be told
    // apart from 0.
    shift.cashDifference = toMoney(json.value(u"cash_difference"));
    return shift;
}

bool ShiftRecord::isOpen() const
{
    return status == QLatin1String("open");
}

DailyReport DailyReport::fromJson(const QJsonObject &json)
{
    using namespace JsonRead;
    DailyReport report;
    report.date = toText(json.value(u"date"));
    // The report always carries a summary, so its users need no test for absence; CurrentShift
    // below keeps the absence visible instead.
    report.summary = toOptionalRecord<SettlementSummary>(json.value(u"summary")).value_or(SettlementSummary{});
    report.orderTypeBreakdown =
        toList<OrderTypeAmount>(json.value(u"order_type_breakdown"), QStringLiteral("order_type_breakdown"));
    report.shifts = toList<ShiftRecord>(json.value(u"shifts"), QStringLiteral("shifts"));
    return report;
}

CurrentShift CurrentShift::fromJson(const QJsonObject &json)
{
    using namespace JsonRead;
    CurrentShift current;
    // The flag and the shift are read independently. A shift can be present while the flag is
    // false, as after closing, so the flag must not be derived from the shift.
    current.hasActiveShift = toFlag(json.value(u"has_active_shift"));
    current.shift = toOptionalRecord<ShiftRecord>(json.value(u"shift"));
    current.summary = toOptionalRecord<SettlementSummary>(json.value(u"summary"));
    return current;
}
