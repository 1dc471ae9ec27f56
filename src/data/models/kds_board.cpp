/*
 * Turns the kitchen board's JSON answers into value records and derives the texts and yes/no
 * answers shown for them. Reading nests: the board reads its orders through toList, which hands
 * each object entry to KdsOrder::fromJson, and that reads the order's lines the same way. The
 * display methods only compute from fields already read and change nothing, so a default-built
 * record can be asked too.
 */
#include "data/models/kds_board.h"

#include "data/models/json_read.h"
#include "data/models/spec_names.h"

KdsItem KdsItem::fromJson(const QJsonObject &json)
{
    using namespace JsonRead;
    KdsItem item;
    item.id = toInt(json.value(u"id"));
    item.dishName = toText(json.value(u"dish_name"));
    item.spec = toText(json.value(u"spec"));
    item.quantity = toInt(json.value(u"quantity"));
    item.completedQuantity = toInt(json.value(u"completed_quantity"));
    item.status = toText(json.value(u"status"));
    return item;
}

QString KdsItem::progressText() const
{
    return QStringLiteral("%1/%2").arg(completedQuantity).arg(quantity);
}

QString KdsItem::specText() const
{
    return specNamesText(spec);
}

bool KdsItem::isCooking() const
{
    return status == QLatin1String("cooking");
}

KdsOrder KdsOrder::fromJson(const QJsonObject &json)
{
    using namespace JsonRead;
    KdsOrder order;
    order.orderId = toInt(json.value(u"order_id"));
    order.tradeNo = toText(json.value(u"trade_no"));
    order.pickupNo = toText(json.value(u"pickup_no"));
    order.pickupNumber = toText(json.value(u"pickup_number"));
    order.orderType = toText(json.value(u"order_type"));
    order.orderTypeZh = toText(json.value(u"order_type_zh"));
    order.tableName = toText(json.value(u"table_name"));
    order.roomName = toText(json.value(u"room_name"));
    order.remark = toText(json.value(u"remark"));
    order.elapsedMinutes = toInt(json.value(u"elapsed_minutes"));
    order.urgent = toFlag(json.value(u"urgent"));
    order.totalQuantity = toInt(json.value(u"total_quantity"));
    order.pickedUpAt = toText(json.value(u"picked_up_at"));
    // An absent or null list gives an order without lines; any other non-array kind is refused,
    // which ends the reading of the whole board.
    order.items = toList<KdsItem>(json.value(u"items"), QStringLiteral("items"));
    return order;
}

QString KdsOrder::displayNo() const
{
    if (!pickupNo.isEmpty())
        return pickupNo;
    if (!pickupNumber.isEmpty())
        return pickupNumber;
    // right(4) would return a shorter text whole, so "A12" or an empty trade number goes to the
    // order id instead; "T20250017" gives "0017".
    if (tradeNo.size() < 4)
        return QString::number(orderId);
    return tradeNo.right(4);
}

QString KdsOrder::elapsedText() const
{
    // Zero and negative minutes both count as just placed.
    if (elapsedMinutes > 0)
        return QStringLiteral("已等 %1 分钟").arg(elapsedMinutes);
    return QStringLiteral("刚下单");
}

QString KdsOrder::pickedUpTimeText() const
{
    // "yyyy-MM-dd HH:mm:ss": the hours and minutes start at index 11.
    if (pickedUpAt.size() >= 16)
        return pickedUpAt.mid(11, 5);
    // Below 16 characters (11 + 5) the slice would be cut short or empty, so "18:42" is returned
    // whole.
    return pickedUpAt;
}

bool KdsOrder::isHallFood() const
{
    return orderType == QLatin1String("hall_food");
}

bool KdsOrder::isRoomService() const
{
    return orderType == QLatin1String("room_service");
}

bool KdsOrder::needsCall() const
{
    // Decided by exclusion: an empty or unknown order type also needs a call.
    return !isHallFood();
}

QString KdsOrder::sourceLabel() const
{
    if (isHallFood())
        return tableName.isEmpty() ? QStringLiteral("堂食") : QStringLiteral("堂食 · 桌 ") + tableName;
    if (isRoomService()) {
        // The table name stands in for a missing room name: an empty room with table "808" gives
        // "送房 · 808".
        const QString room = roomName.isEmpty() ? tableName : roomName;
        return room.isEmpty() ? QStringLiteral("送房") : QStringLiteral("送房 · ") + room;
    }
    // A pickup order without the back-end's label is "自取" here (the order pane says "外带").
    return orderTypeZh.isEmpty() ? QStringLiteral("自取") : orderTypeZh;
}

KdsBoard KdsBoard::fromJson(const QJsonObject &json)
{
    using namespace JsonRead;
    KdsBoard board;
    board.todoOrderCount = toInt(json.value(u"todo_order_count"));
    board.todoQuantity = toInt(json.value(u"todo_quantity"));
    board.orders = toList<KdsOrder>(json.value(u"orders"), QStringLiteral("orders"));
    return board;
}

KdsItemOutcome KdsItemOutcome::fromJson(const QJsonObject &json)
{
    // Trimming makes a pickup number of blanks alone count as none.
    return KdsItemOutcome{KdsItem::fromJson(json), JsonRead::toText(json.value(u"pickup_no")).trimmed()};
}

KdsOrderOutcome KdsOrderOutcome::fromJson(const QJsonObject &json)
{
    return KdsOrderOutcome{JsonRead::toOptionalText(json.value(u"picked_up_count")),
                           JsonRead::toText(json.value(u"pickup_no")).trimmed()};
}
