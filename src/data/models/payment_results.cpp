/*
 * Reads the payment, refund and points answers into value records and sorts payment statuses into
 * outcomes. A scan payment's answer is wrapped by ScanPayAttempt::answered, while failed holds an
 * error text in its place, so a caller looks at which of the two is set before asking for the
 * status.
 */
#include "data/models/payment_results.h"

#include "data/models/json_read.h"

ScanPayResult ScanPayResult::fromJson(const QJsonObject &json)
{
    using namespace JsonRead;
    ScanPayResult result;
    result.payRecordId = toInt(json.value(u"pay_record_id"));
    result.outTradeNo = toText(json.value(u"out_trade_no"));
    result.payRecordStatus = toText(json.value(u"pay_record_status"));
    result.message = toText(json.value(u"message"));
    result.amount = toMoney(json.value(u"amount"));
    result.transactionId = toText(json.value(u"transaction_id"));
    result.dishOrderStatus = toText(json.value(u"dish_order_status"));
    result.paidAmount = toMoney(json.value(u"paid_amount"));
    result.notPay = toMoney(json.value(u"not_pay"));
    return result;
}

bool ScanPayResult::isSuccess() const
{
    return payRecordStatus == QLatin1String("success");
}

bool ScanPayResult::isFailed() const
{
    return payRecordStatus == QLatin1String("failed");
}

bool ScanPayResult::isUserPaying() const
{
    // "pending" counts as still paying. A status outside the four known texts, or an empty one,
    // makes all three tests false, so not paying doesn't mean failed.
    return payRecordStatus == QLatin1String("user_paying") || payRecordStatus == QLatin1String("pending");
}

ScanPayAttempt ScanPayAttempt::answered(const ScanPayResult &result)
{
    // outcomeUnknown keeps its default of false, since an answer did arrive.
    return ScanPayAttempt{result, std::nullopt};
}

ScanPayAttempt ScanPayAttempt::failed(const QString &error, bool outcomeUnknown)
{
    // The values follow the members' declaration order: result, error, outcomeUnknown.
    return ScanPayAttempt{std::nullopt, error, outcomeUnknown};
}

WechatScanPay WechatScanPay::fromJson(const QJsonObject &json)
{
    using namespace JsonRead;
    WechatScanPay pay;
    pay.payRecordId = toInt(json.value(u"pay_record_id"));
    pay.outTradeNo = toText(json.value(u"out_trade_no"));
    pay.amount = toMoney(json.value(u"amount"));
    pay.codeUrl = toText(json.value(u"code_url"));
    pay.qrImage = toText(json.value(u"qr_image"));
    return pay;
}

WechatScanPayStatus WechatScanPayStatus::fromJson(const QJsonObject &json)
{
    return WechatScanPayStatus{JsonRead::toText(json.value(u"pay_record_status"))};
}

bool WechatScanPayStatus::isSuccess() const
{
    // False covers both a failed payment and one still waiting; payRecordStatus itself tells them
    // apart.
    return payRecordStatus == QLatin1String("success");
}

RefundResult RefundResult::fromJson(const QJsonObject &json)
{
    using namespace JsonRead;
    RefundResult refund;
    refund.refundAmount = toMoney(json.value(u"refund_amount"));
    refund.notPay = toMoney(json.value(u"not_pay"));
    refund.wxRefund = toMoney(json.value(u"wx_refund"));
    refund.offlineRefund = toMoney(json.value(u"offline_refund"));
    refund.wxRefundStatus = toText(json.value(u"wx_refund_status"));
    return refund;
}

PointsDeductionResult PointsDeductionResult::fromJson(const QJsonObject &json)
{
    using namespace JsonRead;
    PointsDeductionResult points;
    points.pointsDeducted = toInt(json.value(u"points_deducted"));
    points.notPay = toMoney(json.value(u"not_pay"));
    return points;
}
