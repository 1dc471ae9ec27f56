// What changes what an order owes besides payments: the whole-order discount, round-off, coupons,
// member points, consumption-card charges and charging a hotel room.
#include "dev_shop.h"

#include <algorithm>
#include <cmath>

namespace {

// Cards, coupons, points and room charges need an order that went to the kitchen.
void requireSent(const DevOrder &order, const QString &what)
{
    // The handlers rely on refuse not returning: what follows such a check runs only when the
    // check held.
    if (order.status != QLatin1String("confirmed") && order.status != QLatin1String("checkouted"))
        refuse(QStringLiteral("请先下单送厨再%1").arg(what));
}

// Looks the order up by the id in the path and gives back a reference, so what a handler changes
// is the shop's own order and not a copy.
DevOrder &sentOrder(DevShop &shop, const DevCall &call, const QString &what)
{
    DevOrder &order = shop.order(call.pathId());
    requireSent(order, what);
    return order;
}

// A feature missing from the shop's switches reads as false and is refused like one that is turned
// off.
void requireFeature(const DevShop &shop, const QString &key, const QString &name)
{
    if (!shop.features.value(key).toBool())
        refuse(QStringLiteral("本店未开启%1").arg(name));
}

// Sets, replaces or removes the whole-order discount. Every check comes before the first write to
// the order, so a refused request leaves the earlier discount as it was.
DevResponse orderDiscount(DevShop &shop, const DevCall &call)
{
    DevOrder &order = shop.order(call.pathId());
    if (!order.isActive())
        refuse(QStringLiteral("该订单当前状态不能打折"));
    const QString type = call.bodyText(QStringLiteral("type"));
    // An empty type takes the discount off; any value sent along is not read.
    if (type.isEmpty()) {
        order.discountType.clear();
        order.discountValue = 0;
    } else {
        const auto value = numberOf(call.value(QStringLiteral("value")));
        if (type != QLatin1String("amount") && type != QLatin1String("percent"))
            refuse(QStringLiteral("不支持的折扣方式：%1").arg(type));
        // The missing value is tested first, because the later tests dereference it. A percent may
        // be 100 but not 0, while an amount only has to be positive here and gets its upper bound
        // from requireMoney below.
        if (!value || *value <= 0 || (type == QLatin1String("percent") && *value > 100))
            refuse(type == QLatin1String("percent") ? QStringLiteral("折扣需在 0 到 10 折之间")
                                                    : QStringLiteral("立减金额需大于 0"));
        // An amount off is bounded as every other amount is, so the order's sums can hold it.
        if (type == QLatin1String("amount"))
            call.requireMoney(QStringLiteral("value"));
        order.discountType = type;
        order.discountValue = *value;
    }
    // Taking a discount off counts as an operation just as setting one does.
    ++order.discountOperations;
    shop.touch(order);
    // The order is settled only after its new discount is in place, so settling works from the new
    // values.
    shop.settle(order);
    return DevResponse::ok();
}

DevResponse roundOff(DevShop &shop, const DevCall &call)
{
    DevOrder &order = shop.order(call.pathId());
    if (!order.isActive())
        refuse(QStringLiteral("该订单当前状态不能抹零"));
    const QString mode = call.bodyText(QStringLiteral("mode"));
    // An empty mode passes the check and is stored too, replacing a mode chosen earlier.
    if (!mode.isEmpty() && mode != QLatin1String("yuan") && mode != QLatin1String("jiao"))
        refuse(QStringLiteral("不支持的抹零方式：%1").arg(mode));
    order.roundOffMode = mode;
    ++order.discountOperations;
    shop.touch(order);
    shop.settle(order);
    return DevResponse::ok();
}

// The coupon with the code, checked for an order amount; its discount in fen.
Fen couponDiscount(const DevShop &shop, const QJsonObject &coupon, Fen orderAmount)
{
    // An unknown template id gives an empty object instead of an error, so the defaults below then
    // apply.
    const QJsonObject tpl = shop.couponTemplates.value(coupon.value(QStringLiteral("template_id")).toInteger());
    if (coupon.value(QStringLiteral("status")).toString() == QLatin1String("used"))
        refuse(QStringLiteral("该优惠券已使用"));
    // Only the first ten characters, the yyyy-MM-dd part, are parsed, so a time after the date
    // does no harm. The coupon still works on its last day, and one without a readable date does
    // not expire.
    const QDate expires =
        QDate::fromString(coupon.value(QStringLiteral("expires_at")).toString().left(10), Qt::ISODate);
    if (expires.isValid() && expires < QDate::currentDate())
        refuse(QStringLiteral("该优惠券已过期"));
    const Fen threshold = fenOf(tpl.value(QStringLiteral("threshold"))).value_or(0);
    // An amount equal to the threshold is enough; an unreadable threshold counts as 0 and so asks
    // for no minimum.
    if (orderAmount < threshold)
        refuse(QStringLiteral("未满 ¥%1，不能使用该券").arg(yuanText(threshold)));
    // The rate is in tenths of the price still to be paid: at 8.5, an order of 10000 fen pays 8500
    // and the discount is 1500. What is left to pay is rounded, not the discount: 999 fen gives
    // 849.15, so 849 is paid and 150 taken off. A missing rate counts as 10, which takes nothing
    // off.
    if (tpl.value(QStringLiteral("coupon_type")).toString() == QLatin1String("discount")) {
        const double rate = tpl.value(QStringLiteral("discount")).toDouble(10);
        return orderAmount - std::llround(double(orderAmount) * rate / 10.0);
    }
    // The reduction stops at the order amount: 2000 fen off an order of 1500 gives 1500.
    return std::min(fenOf(tpl.value(QStringLiteral("reduce_amount"))).value_or(0), orderAmount);
}

// Finds a coupon by its code, ignoring case and spaces around the code asked for. The result is
// never null, since an unknown code ends in refuse, and it points into shop.coupons, so it must
// not be kept across changes to that container.
QJsonObject *couponByCode(DevShop &shop, const QString &code)
{
    for (QJsonObject &coupon : shop.coupons)
        if (coupon.value(QStringLiteral("code")).toString().compare(code.trimmed(), Qt::CaseInsensitive) == 0)
            return &coupon;
    refuse(QStringLiteral("优惠券码不存在"));
}

// Previews a coupon without marking it used or touching an order. The amount comes from the
// request and counts as 0 when missing, so redeemCoupon, which works from the order's own unpaid
// amount, can reach another discount.
DevResponse verifyCoupon(DevShop &shop, const DevCall &call)
{
    const QJsonObject &coupon = *couponByCode(shop, call.bodyText(QStringLiteral("coupon_code")));
    const Fen amount = call.bodyMoney(QStringLiteral("order_amount")).value_or(0);
    const Fen discount = couponDiscount(shop, coupon, amount);
    const QJsonObject tpl = shop.couponTemplates.value(coupon.value(QStringLiteral("template_id")).toInteger());
    return DevResponse::ok(QJsonObject{
        {QStringLiteral("coupon_id"), coupon.value(QStringLiteral("id"))},
        {QStringLiteral("name"), tpl.value(QStringLiteral("name"))},
        {QStringLiteral("threshold"), tpl.value(QStringLiteral("threshold")).toDouble()},
        {QStringLiteral("discount"), yuan(discount)},
        {QStringLiteral("expires_at"), coupon.value(QStringLiteral("expires_at"))},
        {QStringLiteral("scope"), tpl.value(QStringLiteral("scope")).toString(QStringLiteral("全场通用"))},
    });
}

DevResponse redeemCoupon(DevShop &shop, const DevCall &call)
{
    DevOrder &order = sentOrder(shop, call, QStringLiteral("核销优惠券"));
    if (order.couponId)
        refuse(QStringLiteral("本单已用过一张优惠券"));
    const qint64 couponId = call.requireInt(QStringLiteral("coupon_id"));
    // Tested before the lookup below, because operator[] would add an empty coupon under an
    // unknown id.
    if (!shop.coupons.contains(couponId))
        refuse(QStringLiteral("优惠券不存在"));
    QJsonObject &coupon = shop.coupons[couponId];
    // The coupon is measured against what is still unpaid: with 7000 fen left to pay, a threshold
    // of 10000 is not met, whatever was paid before.
    const Fen notPay = shop.totals(order).notPay;
    if (notPay <= 0)
        refuse(QStringLiteral("本单已无待收金额"));
    const Fen discount = std::min(couponDiscount(shop, coupon, notPay), notPay);
    // The coupon is used up only after every check has passed, so a refusal leaves it free for
    // another order.
    coupon.insert(QStringLiteral("status"), QStringLiteral("used"));
    coupon.insert(QStringLiteral("dish_order_id"), order.id);
    order.couponId = couponId;
    order.couponFee = discount;
    shop.touch(order);
    shop.settle(order);
    // The totals are taken again after settling, so the answer shows what is owed with the coupon
    // counted in.
    return DevResponse::ok(QJsonObject{{QStringLiteral("discount_amount"), yuan(discount)},
                                       {QStringLiteral("not_pay"), yuan(shop.totals(order).notPay)}});
}

// The points sent replace the order's earlier deduction instead of adding to it, and 0 takes the
// deduction off.
DevResponse deductPoints(DevShop &shop, const DevCall &call)
{
    requireFeature(shop, QStringLiteral("points_enabled"), QStringLiteral("积分抵扣"));
    DevOrder &order = shop.order(call.pathId());
    if (!order.memberId)
        refuse(QStringLiteral("请先给本单挂上会员，再使用积分抵扣"));
    requireSent(order, QStringLiteral("使用积分抵扣"));
    const qint64 asked = call.requireInt(QStringLiteral("points"));
    if (asked < 0)
        refuse(QStringLiteral("积分不能为负"));
    const qint64 memberId = *order.memberId;
    // Points this order already holds count as available again: a member with 200 left and 300 on
    // this order may ask for up to 500.
    const int balance = shop.member(memberId).value(QStringLiteral("member_point")).toInt() + order.pointsDeducted;
    // A copy of the order without its points shows what would be unpaid without them, while the
    // real order stays untouched until the checks are done.
    DevOrder trial = order;
    trial.pointsDeducted = 0;
    // Fen times points per yuan, divided by 100, rounds down: 1255 fen at 10 points per yuan gives
    // 125 points.
    const qint64 most = shop.totals(trial).notPay * shop.pointsPerYuan / 100;
    // The balance is compared with the points asked for, before they are capped, so asking for
    // more than the member has is refused even when the order would take fewer.
    if (asked > balance)
        refuse(QStringLiteral("积分不足，会员当前可用 %1 积分").arg(balance));
    // More than the order can take is applied at the most it can take, as the shop's back-end does.
    const qint64 points = std::min(asked, most);
    // The old deduction is given back before the new one is booked, using the old count while the
    // order still has it. Going from 300 points to 200 writes +300 and then -200.
    if (order.pointsDeducted > 0)
        shop.addPointRecord(memberId, QStringLiteral("refund"), order.pointsDeducted,
                            QStringLiteral("订单 %1 取消积分抵扣").arg(order.tradeNo));
    order.pointsDeducted = int(points);
    if (points > 0)
        shop.addPointRecord(memberId, QStringLiteral("spend"), -int(points),
                            QStringLiteral("订单 %1 积分抵扣").arg(order.tradeNo));
    shop.touch(order);
    shop.settle(order);
    return DevResponse::ok(QJsonObject{{QStringLiteral("points_deducted"), order.pointsDeducted},
                                       {QStringLiteral("not_pay"), yuan(shop.totals(order).notPay)}});
}

// Pays from a member's card. An amount card pays the sum asked for out of its balance; the other
// types cover all that is unpaid at the cost of one use or of the whole card.
DevResponse cardCharge(DevShop &shop, const DevCall &call)
{
    requireFeature(shop, QStringLiteral("card_charge_enabled"), QStringLiteral("消费卡核销"));
    DevOrder &order = sentOrder(shop, call, QStringLiteral("核销卡券"));
    const Fen notPay = shop.totals(order).notPay;
    if (notPay <= 0)
        refuse(QStringLiteral("本单已无待收金额"));
    const QString phone = call.bodyText(QStringLiteral("phone")).trimmed();
    const qint64 cardId = call.requireInt(QStringLiteral("user_card_id"));
    if (!shop.userCards.contains(cardId))
        refuse(QStringLiteral("会员卡不存在"));
    QJsonObject &card = shop.userCards[cardId];
    const QJsonObject holder = shop.members.value(card.value(QStringLiteral("user_id")).toInteger());
    if (holder.value(QStringLiteral("phone")).toString() != phone)
        refuse(QStringLiteral("这张卡不属于手机号 %1 的会员").arg(phone));
    const QJsonObject product = shop.cardProducts.value(card.value(QStringLiteral("card_id")).toInteger());
    // A product without a card type is treated as an amount card.
    const QString type = product.value(QStringLiteral("card_type")).toString(QStringLiteral("amount"));
    // As with coupons, the last day still counts and an unreadable date sets no limit.
    const QDate end = QDate::fromString(card.value(QStringLiteral("end_at")).toString().left(10), Qt::ISODate);
    if (end.isValid() && end < QDate::currentDate())
        refuse(QStringLiteral("这张卡已过期"));
    // This stands for every type but amount, so those cards ignore any amount in the request.
    Fen charged = notPay;
    if (type == QLatin1String("amount")) {
        const auto amount = call.bodyMoney(QStringLiteral("amount"));
        const Fen balance = fenOf(card.value(QStringLiteral("bonus"))).value_or(0);
        if (!amount || *amount <= 0)
            refuse(QStringLiteral("请输入核销金额"));
        if (*amount > balance)
            refuse(QStringLiteral("卡内余额不足，余额 ¥%1").arg(yuanText(balance)));
        if (*amount > notPay)
            refuse(QStringLiteral("核销金额超过待收 ¥%1").arg(yuanText(notPay)));
        charged = *amount;
        // Written after the three checks above, so the balance cannot fall below zero: 100 yuan
        // less a charge of 30 leaves 70.
        card.insert(QStringLiteral("bonus"), yuan(balance - charged));
    } else {
        const double remaining = card.value(QStringLiteral("remaining")).toDouble();
        // A times card needs one whole use, so 0.5 left is refused here, while other types pass
        // with anything above 0.
        if (remaining < 1 && type == QLatin1String("times"))
            refuse(QStringLiteral("这张次卡已用完"));
        if (remaining <= 0)
            refuse(QStringLiteral("这张卡已使用"));
        // A times card goes from 3 to 2, whatever the size of the bill; any other type is emptied
        // in one go.
        card.insert(QStringLiteral("remaining"), type == QLatin1String("times") ? remaining - 1 : 0.0);
    }
    // The payment just booked is labelled with the card product's name.
    shop.addPay(order, charged, QStringLiteral("card"), QStringLiteral("card")).methodZh =
        product.value(QStringLiteral("name")).toString();
    shop.touch(order);
    shop.settle(order);
    return DevResponse::ok(QJsonObject{{QStringLiteral("charged_amount"), yuan(charged)},
                                       {QStringLiteral("not_pay"), yuan(shop.totals(order).notPay)}});
}

DevResponse roomCharge(DevShop &shop, const DevCall &call)
{
    requireFeature(shop, QStringLiteral("room_charge_enabled"), QStringLiteral("挂房账"));
    DevOrder &order = sentOrder(shop, call, QStringLiteral("挂房账"));
    // An order takes one room charge, even when that charge covered only part of what was owed.
    if (order.chargeToRoom)
        refuse(QStringLiteral("本单已挂过房账"));
    const Fen notPay = shop.totals(order).notPay;
    const Fen amount = call.requireMoney(QStringLiteral("amount"));
    if (amount <= 0)
        refuse(QStringLiteral("挂账金额需大于 0"));
    // A part may be charged: of 20000 fen unpaid, 15000 can go to the room and 5000 stays owed.
    if (amount > notPay)
        refuse(QStringLiteral("挂账金额超过待收 ¥%1").arg(yuanText(notPay)));
    const qint64 bookingId = call.requireInt(QStringLiteral("booking_room_order_id"));
    // Checked first because operator[] below would create an empty stay for an unknown id.
    if (!shop.rooms.contains(bookingId))
        refuse(QStringLiteral("客房入住记录不存在或已退房"));
    const QString roomNumber = shop.rooms[bookingId].value(QStringLiteral("room_number")).toString();
    shop.addPay(order, amount, QStringLiteral("room"), QStringLiteral("room")).methodZh =
        QStringLiteral("挂房账（%1）").arg(roomNumber);
    order.chargeToRoom = true;
    order.bookingRoomId = bookingId;
    // A room name already on the order is kept; the booking's room number only fills an empty one.
    if (order.roomName.isEmpty())
        order.roomName = roomNumber;
    shop.touch(order);
    shop.settle(order);
    return DevResponse::ok(QJsonObject{{QStringLiteral("amount"), yuan(amount)},
                                       {QStringLiteral("room_number"), roomNumber},
                                       {QStringLiteral("not_pay"), yuan(shop.totals(order).notPay)}});
}

} // namespace

// Queued like the catalogue's routes. The handlers that call pathId need the ":id" segment in
// their pattern; verifying a coupon has none, as it concerns no order yet.
static DevRoutes chargeRoutes([](DevServer &server) {
    shopRoute(server, "POST", canteenPath(QStringLiteral("/dish_orders/:id/order_discount")), orderDiscount);
    shopRoute(server, "POST", canteenPath(QStringLiteral("/dish_orders/:id/round_off")), roundOff);
    shopRoute(server, "POST", canteenPath(QStringLiteral("/coupons/verify")), verifyCoupon);
    shopRoute(server, "POST", canteenPath(QStringLiteral("/dish_orders/:id/redeem_coupon")), redeemCoupon);
    shopRoute(server, "POST", canteenPath(QStringLiteral("/dish_orders/:id/deduct_points")), deductPoints);
    shopRoute(server, "POST", canteenPath(QStringLiteral("/dish_orders/:id/card_charge")), cardCharge);
    shopRoute(server, "POST", canteenPath(QStringLiteral("/dish_orders/:id/room_charge")), roomCharge);
});
