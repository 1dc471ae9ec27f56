/*
 * Reads the answers to card, coupon, room and voucher charges into plain value structs, passing
 * each amount through one helper so that a non-finite number never reaches a caller.
 */
#include "data/models/charge_answers.h"

#include "data/models/json_read.h"

#include <QJsonValue>

#include <cmath>

namespace {

double yuanOf(const QJsonValue &value)
{
    const double amount = JsonRead::toMoney(value);
    // NaN would spread through later sums and make an answer's defaulted == false even against
    // itself.
    return std::isfinite(amount) ? amount : 0.0;
}

} // namespace

CardChargeAnswer CardChargeAnswer::fromJson(const QJsonObject &json)
{
    return CardChargeAnswer{yuanOf(json.value(u"not_pay"))};
}

CouponRedeemAnswer CouponRedeemAnswer::fromJson(const QJsonObject &json)
{
    return CouponRedeemAnswer{yuanOf(json.value(u"discount_amount"))};
}

RoomChargeAnswer RoomChargeAnswer::fromJson(const QJsonObject &json)
{
    return RoomChargeAnswer{yuanOf(json.value(u"amount"))};
}

VoucherRedeemAnswer VoucherRedeemAnswer::fromJson(const QJsonObject &json)
{
    return VoucherRedeemAnswer{JsonRead::jsonInteger(json.value(u"order_id")), yuanOf(json.value(u"total_fee"))};
}
