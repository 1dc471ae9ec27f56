/*
 * Reads an order from the back-end's JSON into a plain record and answers, from its fields alone,
 * what may be done with it, what it costs and how it is labelled. fromJson fills the fields once;
 * the const methods derive their answer on each call, so there is no cached result to keep in
 * step. The permission checks build on the small status tests, with amounts, room charge and rider
 * task narrowing some of them. voidLockReason and memberLockReason return a text for the user, and
 * canVoid is just the absence of the first.
 */
#include "data/models/dish_order.h"

#include "data/models/json_read.h"

#include <QHash>

#include <algorithm>

namespace {

// Exact, case-sensitive comparison; the candidates are read as Latin-1, so they should be plain
// ASCII keys.
bool isOneOf(const QString &value, std::initializer_list<const char *> candidates)
{
    return std::any_of(candidates.begin(), candidates.end(),
                       [&](const char *candidate) { return value == QLatin1String(candidate); });
}

} // namespace

DishOrder DishOrder::fromJson(const QJsonObject &json)
{
    using namespace JsonRead;
    DishOrder order;
    order.id = toInt(json.value(u"id"));
    order.status = toText(json.value(u"status"), QStringLiteral("pending"));
    order.lockVersion = toInt(json.value(u"lock_version"));
    order.tradeNo = toText(json.value(u"trade_no"));
    order.pickupNo = toText(json.value(u"pickup_no"));
    order.orderType = toText(json.value(u"order_type"), QStringLiteral("hall_food"));
    order.totalFee = toMoney(json.value(u"total_fee"));
    order.originTotalFee = toMoney(json.value(u"origin_total_fee"));
    order.memberDiscountFee = toMoney(json.value(u"member_discount_fee"));
    order.orderDiscountFee = toMoney(json.value(u"order_discount_fee"));
    order.roundOffFee = toMoney(json.value(u"round_off_fee"));
    order.orderDiscountType = toOptionalText(json.value(u"order_discount_type"));
    // A present but unreadable value is 0.0, not none.
    const QJsonValue discountValue = json.value(u"order_discount_value");
    // A missing key reads as undefined and an explicit JSON null as null; both leave the value
    // unset, so having no discount value stays distinct from a discount of 0.
    if (!discountValue.isNull() && !discountValue.isUndefined())
        order.orderDiscountValue = toMoney(discountValue);
    order.roundOffMode = toOptionalText(json.value(u"round_off_mode"));
    order.paidAmount = toMoney(json.value(u"paid_amount"));
    order.notPay = toMoney(json.value(u"not_pay"));
    order.wechatRefundable = toMoney(json.value(u"wechat_refundable"));
    order.roomName = toText(json.value(u"room_name"));
    order.remark = toText(json.value(u"remark"));
    order.peopleCount = toInt(json.value(u"people_count"));
    order.diningTableId = toOptionalInt(json.value(u"dining_table_id"));
    order.diningTableName = toText(json.value(u"dining_table_name"));
    order.dishNames = toText(json.value(u"dish_names"));
    order.dishItemCount = toInt(json.value(u"dish_item_count"));
    const QJsonValue member = json.value(u"member");
    if (member.isObject())
        order.member = CanteenMember::fromOrderMemberBlock(member.toObject());
    order.dishOrderItems = toList<DishOrderItem>(json.value(u"dish_order_items"), QStringLiteral("dish_order_items"));
    order.payRecords = toList<DishOrderPayRecord>(json.value(u"pay_records"), QStringLiteral("pay_records"));
    order.createdAt = toText(json.value(u"created_at"));
    order.chargeToRoom = toFlag(json.value(u"charge_to_room"));
    order.deliveryStatus = toText(json.value(u"delivery_status"));
    order.name = toText(json.value(u"name"));
    order.phone = toText(json.value(u"phone"));
    order.deliveryAddress = toText(json.value(u"delivery_address"));
    order.riderName = _textWithFallbackKey(json, u"rider_name", u"rider", u"name");
    order.deliveryTaskStatus = _textWithFallbackKey(json, u"delivery_task_status", u"delivery_task", u"status");
    return order;
}

// Reads a text that may come flat or inside a nested object: rider_name wins when it is not empty,
// otherwise the name inside rider is taken. An empty flat text counts as missing, and if the
// second key holds no object the result is an empty string.
QString DishOrder::_textWithFallbackKey(const QJsonObject &json, QStringView flatKey, QStringView objectKey,
                                        QStringView innerKey)
{
    const QString flat = JsonRead::toText(json.value(flatKey));
    if (!flat.isEmpty())
        return flat;
    const QJsonValue nested = json.value(objectKey);
    if (nested.isObject())
        return JsonRead::toText(nested.toObject().value(innerKey));
    return QString();
}

bool DishOrder::isPending() const
{
    return status == QLatin1String("pending");
}

bool DishOrder::isConfirmed() const
{
    return status == QLatin1String("confirmed");
}

bool DishOrder::isCheckouted() const
{
    return status == QLatin1String("checkouted");
}

bool DishOrder::isCompleted() const
{
    return status == QLatin1String("completed");
}

bool DishOrder::isCancelled() const
{
    // The order key is "cancel", while a rider task's status uses "cancelled"; the two spellings
    // are not interchangeable.
    return status == QLatin1String("cancel");
}

bool DishOrder::isClosedStatus() const
{
    return isOneOf(status, {"cancel", "refunding", "refunded"});
}

bool DishOrder::canEditDishes() const
{
    return isPending() || isConfirmed();
}

bool DishOrder::canManualDiscount() const
{
    // Wider than canEditDishes by one state: after checkout the dishes are fixed, but this gate is
    // still open.
    return isPending() || isConfirmed() || isCheckouted();
}

bool DishOrder::canChargeCard() const
{
    return isConfirmed() || isCheckouted();
}

bool DishOrder::canRefund() const
{
    return (isCheckouted() || isCompleted()) && paidAmount > 0;
}

bool DishOrder::canRoomCharge() const
{
    // Needs an amount still owed and an order not yet charged to a room; a pending order does not
    // qualify even with money owed.
    return !chargeToRoom && notPay > 0 && (isConfirmed() || isCheckouted());
}

bool DishOrder::hasManualDiscount() const
{
    return orderDiscountType.has_value() || roundOffMode.has_value();
}

bool DishOrder::needsDiningTable() const
{
    return orderType == QLatin1String("hall_food");
}

bool DishOrder::isTakeout() const
{
    return orderType == QLatin1String("takeout");
}

bool DishOrder::isRoomService() const
{
    return orderType == QLatin1String("room_service");
}

bool DishOrder::hasPickupNo() const
{
    return !pickupNo.isEmpty();
}

bool DishOrder::hasRiderTask() const
{
    return !deliveryTaskStatus.isEmpty();
}

bool DishOrder::acceptedByShop() const
{
    // Every other value, an empty one included, counts as not accepted yet, which is what
    // canAcceptOrder tests for.
    return isOneOf(deliveryStatus, {"preparing", "prepared", "delivering", "delivered"});
}

bool DishOrder::canAcceptOrder() const
{
    return isTakeout() && !isClosedStatus() && !acceptedByShop();
}

bool DishOrder::canCallRider() const
{
    // The order status must be "checkouted" or "delivery", so a takeout order that is only
    // confirmed cannot call a rider yet.
    return isTakeout() && !isClosedStatus() && isOneOf(status, {"checkouted", "delivery"}) && !hasRiderTask();
}

QList<DishOrderItem> DishOrder::activeItems() const
{
    QList<DishOrderItem> items;
    for (const DishOrderItem &item : dishOrderItems) {
        if (!item.isCancelled())
            items.append(item);
    }
    return items;
}

qint64 DishOrder::dishQuantity() const
{
    // Tests the full list, not the active lines: an order whose lines are all cancelled gives 0
    // instead of falling back to dishItemCount. With an active line of 2 and a cancelled one of 3
    // the result is 2.
    if (dishOrderItems.isEmpty())
        return dishItemCount;
    qint64 quantity = 0;
    for (const DishOrderItem &item : activeItems())
        quantity += item.quantity;
    return quantity;
}

double DishOrder::originTotal() const
{
    if (originTotalFee > 0)
        return originTotalFee;
    // Adds the discounts back onto the receivable: 80 due after 8 member discount, 10 order
    // discount and 2 round-off gives 100. This needs the three fees to be positive when they
    // reduce the price.
    return JsonRead::roundMoney(totalFee + memberDiscountFee + orderDiscountFee + roundOffFee);
}

double DishOrder::offlineRefundPart(double amount) const
{
    // The WeChat share is limited to the range from 0 to amount: refunding 80 with 50 refundable
    // leaves 30 offline, refunding 30 leaves 0. A negative wechatRefundable counts as 0, so the
    // whole amount is offline.
    const double wechat = std::max(0.0, std::min(amount, wechatRefundable));
    return JsonRead::roundMoney(std::max(0.0, amount - wechat));
}

QString DishOrder::statusZh() const
{
    static const QHash<QString, QString> labels{
        {QStringLiteral("pending"), QStringLiteral("待下单")},
        {QStringLiteral("confirmed"), QStringLiteral("已下单")},
        {QStringLiteral("checkouted"), QStringLiteral("已收款")},
        {QStringLiteral("delivery"), QStringLiteral("配送中")},
        {QStringLiteral("completed"), QStringLiteral("已完成")},
        {QStringLiteral("cancel"), QStringLiteral("已取消")},
        {QStringLiteral("refunding"), QStringLiteral("退款中")},
        {QStringLiteral("refunded"), QStringLiteral("已退款")},
    };
    return labels.value(status, status);
}

QString DishOrder::tableLabel() const
{
    if (!diningTableName.isEmpty())
        return diningTableName;
    if (!roomName.isEmpty())
        return roomName;
    static const QHash<QString, QString> labels{
        {QStringLiteral("hall_food"), QStringLiteral("堂食")},
        {QStringLiteral("takeout"), QStringLiteral("外卖")},
        {QStringLiteral("pickup"), QStringLiteral("外带")},
        {QStringLiteral("room_service"), QStringLiteral("送餐到房")},
    };
    return labels.value(orderType, orderType);
}

QString DishOrder::deliveryStatusZh() const
{
    static const QHash<QString, QString> labels{
        {QStringLiteral("pending"), QStringLiteral("待接单")},
        {QStringLiteral("pending_prepare"), QStringLiteral("待制作")},
        {QStringLiteral("preparing"), QStringLiteral("制作中")},
        {QStringLiteral("prepared"), QStringLiteral("待取餐")},
        {QStringLiteral("delivering"), QStringLiteral("配送中")},
        {QStringLiteral("delivered"), QStringLiteral("已送达")},
    };
    // Unlike statusZh there is no fallback to the key: an empty or unknown status gives an empty
    // string.
    return labels.value(deliveryStatus);
}

QString DishOrder::deliveryTaskStatusZh() const
{
    static const QHash<QString, QString> labels{
        {QStringLiteral("pending"), QStringLiteral("待骑手接单")},
        {QStringLiteral("accepted"), QStringLiteral("骑手已接单")},
        {QStringLiteral("picking_up"), QStringLiteral("骑手取货中")},
        {QStringLiteral("picked_up"), QStringLiteral("骑手已取货")},
        {QStringLiteral("delivering"), QStringLiteral("配送中")},
        {QStringLiteral("delivered"), QStringLiteral("已送达")},
        {QStringLiteral("completed"), QStringLiteral("配送完成")},
        {QStringLiteral("cancelled"), QStringLiteral("配送已取消")},
    };
    return labels.value(deliveryTaskStatus);
}

// The checks run in order and the first that applies gives the text, so the more specific reasons
// must stay ahead of the general status check.
std::optional<QString> DishOrder::voidLockReason() const
{
    if (isCancelled())
        return QStringLiteral("该订单已作废，无需重复操作");
    if (isCompleted())
        return QStringLiteral("已结账：先用「反结账」撤回，再作废");
    // A part payment on a confirmed order is caught here by paidAmount, although its status alone
    // would allow voiding.
    if (isCheckouted() || paidAmount > 0)
        return QStringLiteral("已收款：先在「收款记录」里撤销收款，再作废");
    if (!isPending() && !isConfirmed())
        return QStringLiteral("当前状态不允许作废，仅未下单或已确认的订单可作废");
    if (chargeToRoom)
        return QStringLiteral("已挂房账：先在客房账单中处理");
    // A cancelled rider task no longer blocks voiding, though it still counts for hasRiderTask.
    if (hasRiderTask() && deliveryTaskStatus != QLatin1String("cancelled"))
        return QStringLiteral("已呼叫骑手：先处理配送任务");
    return std::nullopt;
}

bool DishOrder::canVoid() const
{
    return !voidLockReason().has_value();
}

std::optional<QString> DishOrder::memberLockReason() const
{
    if (isPending() || isConfirmed())
        return std::nullopt;
    static const QHash<QString, QString> reasons{
        {QStringLiteral("checkouted"), QStringLiteral("已收款，不能挂会员")},
        {QStringLiteral("completed"), QStringLiteral("已结账，不能挂会员")},
        {QStringLiteral("cancel"), QStringLiteral("订单已取消，不能挂会员")},
        {QStringLiteral("refunding"), QStringLiteral("退款中，不能挂会员")},
        {QStringLiteral("refunded"), QStringLiteral("订单已退款，不能挂会员")},
    };
    const auto reason = reasons.constFind(status);
    if (reason != reasons.cend())
        return *reason;
    // A state missing from the table, such as "delivery", gets the generic sentence with its label
    // filled in: 当前状态（配送中）不能挂会员.
    return QStringLiteral("当前状态（%1）不能挂会员").arg(statusZh());
}
