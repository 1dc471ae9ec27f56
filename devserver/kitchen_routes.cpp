// The kitchen display board with its per-cup and whole-order hand-outs, and the shop's side of
// takeout orders (accepting them, calling a rider).
#include "dev_shop.h"

namespace {

// Looks the key up in a table built on the first call. An unknown type comes back unchanged, so
// the board shows the raw key rather than a blank.
QString orderTypeZh(const QString &type)
{
    static const QMap<QString, QString> labels{
        {QStringLiteral("hall_food"), QStringLiteral("堂食")},
        {QStringLiteral("pickup"), QStringLiteral("自取")},
        {QStringLiteral("takeout"), QStringLiteral("外卖")},
        {QStringLiteral("room_service"), QStringLiteral("送餐到房")},
    };
    return labels.value(type, type);
}

// True while at least one line is "cooking". Pending, cancelled and handed-out lines do not count,
// and an order without lines gives false. The board uses this to sort orders into waiting and
// done, and afterHandOut uses it to tell whether the order is finished.
bool hasKitchenWork(const DevOrder &order)
{
    return std::any_of(order.lines.cbegin(), order.lines.cend(), [](const DevLine &l) { return l.inKitchen(); });
}

// What the cook makes the line of: its chosen options (大份, 少辣) and, for a set meal, its picks
// ("红烧肉,米饭,可乐×2"), comma-separated as the board's "spec" is.
QString kdsSpec(const DevLine &line)
{
    QStringList names;
    if (!line.attributeValueNames.isEmpty())
        names.append(line.attributeValueNames);
    for (const QJsonValue &value : line.comboItems) {
        const QJsonObject pick = value.toObject();
        const QString name = pick.value(QStringLiteral("name")).toString();
        // A pick without a numeric quantity counts as one portion and gets no "×" suffix.
        const int quantity = pick.value(QStringLiteral("quantity")).toInt(1);
        names.append(quantity > 1 ? name + QStringLiteral("×") + QString::number(quantity) : name);
    }
    return names.join(QLatin1Char(','));
}

QJsonObject kdsItem(const DevLine &line)
{
    return QJsonObject{
        {QStringLiteral("id"), line.id},
        {QStringLiteral("dish_name"), line.dishName},
        {QStringLiteral("spec"), kdsSpec(line)},
        {QStringLiteral("quantity"), line.quantity},
        {QStringLiteral("completed_quantity"), line.completedQuantity},
        {QStringLiteral("status"), line.status},
    };
}

QJsonObject kdsOrder(const DevShop &shop, const DevOrder &order)
{
    QJsonArray items;
    int quantity = 0;
    for (const DevLine &line : order.lines) {
        // Lines not yet sent to the kitchen and cancelled ones stay off the card; handed-out lines
        // remain on it.
        if (!line.active() || line.status == QLatin1String("pending"))
            continue;
        items.append(kdsItem(line));
        quantity += line.quantity;
    }
    // Waiting time runs from confirmation, or from creation when the order has no confirmation
    // time. The integer division drops part minutes, so 119 seconds give 1.
    const QDateTime since = order.confirmedAt.isValid() ? order.confirmedAt : order.createdAt;
    const int elapsed = int(since.secsTo(shop.now()) / 60);
    return QJsonObject{
        {QStringLiteral("order_id"), order.id},
        {QStringLiteral("trade_no"), order.tradeNo},
        {QStringLiteral("pickup_no"), order.pickupNo},
        {QStringLiteral("pickup_number"), order.pickupNo},
        {QStringLiteral("order_type"), order.orderType},
        {QStringLiteral("order_type_zh"), orderTypeZh(order.orderType)},
        {QStringLiteral("table_name"), order.tableName},
        {QStringLiteral("room_name"), order.roomName},
        {QStringLiteral("remark"), order.remark},
        {QStringLiteral("elapsed_minutes"), elapsed},
        {QStringLiteral("urgent"), hasKitchenWork(order) && elapsed >= 20},
        {QStringLiteral("total_quantity"), quantity},
        {QStringLiteral("picked_up_at"), stamp(order.pickedUpAt)},
        {QStringLiteral("items"), items},
    };
}

DevResponse board(DevShop &shop, const DevCall &call)
{
    const bool done = call.query(QStringLiteral("scope")) == QLatin1String("done");
    int todoOrders = 0;
    int todoQuantity = 0;
    QJsonArray rows;
    for (const DevOrder &order : shop.orders) {
        if (order.status == QLatin1String("cancel"))
            continue;
        if (hasKitchenWork(order)) {
            ++todoOrders;
            for (const DevLine &line : order.lines)
                if (line.inKitchen())
                    todoQuantity += line.quantity - line.completedQuantity;
            if (!done)
                rows.append(kdsOrder(shop, order));
        } else if (done && order.pickedUpAt.isValid() && order.pickedUpAt.date() == QDate::currentDate()) {
            rows.prepend(kdsOrder(shop, order)); // latest hand-out first
        }
    }
    return DevResponse::ok(QJsonObject{
        {QStringLiteral("todo_order_count"), todoOrders},
        {QStringLiteral("todo_quantity"), todoQuantity},
        {QStringLiteral("orders"), rows},
    });
}

// After a hand-out: an order whose last dish left the kitchen is done; customers who wait for a
// number are called by it.
QString afterHandOut(DevShop &shop, DevOrder &order)
{
    // While another line is still cooking, the order gets no hand-out time and the caller receives
    // an empty number, so nobody is called too early.
    if (hasKitchenWork(order))
        return QString();
    order.pickedUpAt = shop.now();
    // Only "preparing", the state that accept sets, moves on; any other delivery status is left as
    // it is.
    if (order.orderType == QLatin1String("takeout") && order.deliveryStatus == QLatin1String("preparing"))
        order.deliveryStatus = QStringLiteral("prepared");
    return order.orderType == QLatin1String("hall_food") ? QString() : order.pickupNo;
}

// Hands out one portion of a line, or all of it when oneCup is false. For a quantity of 3, two
// single calls leave the line cooking at 1 and 2, and the third makes it "pick_up"; a full
// hand-out gets there at once.
DevResponse lineAction(DevShop &shop, const DevCall &call, bool oneCup)
{
    DevLine *line = nullptr;
    // The line pointer refers into the order's own list, so the changes below land in the stored
    // order. It must not be used after lines are added or removed.
    DevOrder &order = shop.orderOfLine(call.pathId(), &line);
    if (!line->inKitchen())
        refuse(QStringLiteral("「%1」不在制作中").arg(line->dishName));
    line->completedQuantity = oneCup ? line->completedQuantity + 1 : line->quantity;
    if (line->completedQuantity >= line->quantity)
        line->status = QStringLiteral("pick_up");
    QJsonObject answer = kdsItem(*line);
    shop.touch(order);
    answer.insert(QStringLiteral("pickup_no"), afterHandOut(shop, order));
    return DevResponse::ok(answer);
}

// Hands out what is left of the cooking lines and reports how many portions that was: lines of 3
// with 1 completed and 2 with none give 4.
DevResponse pickUpOrder(DevShop &shop, const DevCall &call)
{
    DevOrder &order = shop.order(call.pathId());
    int count = 0;
    for (DevLine &line : order.lines) {
        if (!line.inKitchen())
            continue;
        count += line.quantity - line.completedQuantity;
        line.completedQuantity = line.quantity;
        line.status = QStringLiteral("pick_up");
    }
    // With no line cooking, the loop has changed nothing, so refusing here leaves the order as it
    // was.
    if (count == 0)
        refuse(QStringLiteral("这单已经出齐了"));
    shop.touch(order);
    const QString pickupNo = afterHandOut(shop, order);
    return DevResponse::ok(
        QJsonObject{{QStringLiteral("picked_up_count"), count}, {QStringLiteral("pickup_no"), pickupNo}});
}

// Shared guard of accept and callRider. It returns a reference to the shop's order, so callers
// must bind it as a reference for their changes to persist.
DevOrder &takeoutOrder(DevShop &shop, const DevCall &call)
{
    DevOrder &order = shop.order(call.pathId());
    if (order.orderType != QLatin1String("takeout"))
        refuse(QStringLiteral("这不是外卖订单"));
    if (order.status == QLatin1String("cancel") || order.status == QLatin1String("refunding")
        || order.status == QLatin1String("refunded"))
        refuse(QStringLiteral("订单已关闭"));
    return order;
}

DevResponse accept(DevShop &shop, const DevCall &call)
{
    DevOrder &order = takeoutOrder(shop, call);
    // An empty delivery status counts as not yet accepted, just like "pending". Once it is
    // "preparing", a second call is refused before the lines go to the kitchen again.
    if (order.deliveryStatus != QLatin1String("pending") && !order.deliveryStatus.isEmpty())
        refuse(QStringLiteral("这单已经接过了"));
    order.deliveryStatus = QStringLiteral("preparing");
    shop.sendToKitchen(order);
    shop.touch(order);
    return DevResponse::ok();
}

DevResponse callRider(DevShop &shop, const DevCall &call)
{
    DevOrder &order = takeoutOrder(shop, call);
    // Payment comes first: an order that is merely pending or confirmed cannot get a rider.
    if (order.status != QLatin1String("checkouted") && order.status != QLatin1String("delivery"))
        refuse(QStringLiteral("订单未收款，不能呼叫骑手"));
    // A cancelled task may be followed by a new call; any other non-empty status blocks it,
    // including the "pending" set below.
    if (!order.deliveryTaskStatus.isEmpty() && order.deliveryTaskStatus != QLatin1String("cancelled"))
        refuse(QStringLiteral("已经呼叫过骑手了"));
    order.deliveryTaskStatus = QStringLiteral("pending");
    shop.touch(order);
    return DevResponse::ok(QJsonObject{{QStringLiteral("delivery_task_status"), order.deliveryTaskStatus},
                                       {QStringLiteral("message"), QStringLiteral("已呼叫骑手，等待接单")}});
}

} // namespace

static DevRoutes kitchenRoutes([](DevServer &server) {
    shopRoute(server, "GET", canteenPath(QStringLiteral("/dish_orders/kds_board")), board);
    // Both line routes share lineAction and differ only in the flag: "increment" hands out one
    // portion, "pick_up" the rest of the line.
    shopRoute(server, "POST", canteenPath(QStringLiteral("/dish_order_items/:id/increment")),
              [](DevShop &shop, const DevCall &call) { return lineAction(shop, call, true); });
    shopRoute(server, "POST", canteenPath(QStringLiteral("/dish_order_items/:id/pick_up")),
              [](DevShop &shop, const DevCall &call) { return lineAction(shop, call, false); });
    shopRoute(server, "POST", canteenPath(QStringLiteral("/dish_orders/:id/pick_up")), pickUpOrder);
    shopRoute(server, "POST", canteenPath(QStringLiteral("/dish_orders/:id/accept")), accept);
    // Despite its path, this route only requests a rider; the order's delivery status does not
    // change.
    shopRoute(server, "POST", canteenPath(QStringLiteral("/dish_orders/:id/sent")), callRider);
});
