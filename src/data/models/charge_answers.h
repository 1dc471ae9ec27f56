#pragma once

#include <QJsonObject>
#include <QtGlobal>

#include <optional>

// What the back-end answers to a charge of an order, read for the figures the desk says back.
// Amounts are in yuan: a number as it is, else the number its text gives; a text that is no number
// (or not a finite one) counts as 0. Null data reads as an empty answer.

// A consumption card charged: what the order still owes ("not_pay").
struct CardChargeAnswer
{
    double notPay = 0.0;

    static CardChargeAnswer fromJson(const QJsonObject &json);

    friend bool operator==(const CardChargeAnswer &, const CardChargeAnswer &) = default;
};

// A coupon redeemed on the order: the discount it gave ("discount_amount").
struct CouponRedeemAnswer
{
    double discountAmount = 0.0;

    static CouponRedeemAnswer fromJson(const QJsonObject &json);

    friend bool operator==(const CouponRedeemAnswer &, const CouponRedeemAnswer &) = default;
};

// The order charged to a room: the amount the room was charged ("amount").
struct RoomChargeAnswer
{
    double amount = 0.0;

    static RoomChargeAnswer fromJson(const QJsonObject &json);

    friend bool operator==(const RoomChargeAnswer &, const RoomChargeAnswer &) = default;
};

// A voucher redeemed: the order it made ("order_id"; only a whole number names one) and that
// order's total ("total_fee").
struct VoucherRedeemAnswer
{
    std::optional<qint64> orderId;
    double totalFee = 0.0;

    static VoucherRedeemAnswer fromJson(const QJsonObject &json);

    friend bool operator==(const VoucherRedeemAnswer &, const VoucherRedeemAnswer &) = default;
};
