// Orders and their lines: listing and reading orders, opening a table, a takeaway or a
// room-service order, adding and taking back lines, the kitchen, check-out, voiding, reopening,
// switching tables, members on orders and printing.
#include "dev_shop.h"

#include <QTextStream>

#include <algorithm>

namespace {

// Takes orders from opening through kitchen and check-out to completion or voiding, working
// directly on the orders stored in DevShop. A typical handler fetches the order, or reaches it
// through one of its lines, refuses if its status rules the step out, changes it in place, then
// calls touch and, where amounts or lines may have moved, settle. Steps that give a table an order
// or take one away also call touchTable. Lock versions sent by a terminal guard opening a table,
// adding lines and editing an order against stale screens.
const QString kStaleOrder = QStringLiteral("这张单刚被其他终端改过，请刷新后重试");
// The counterpart for a table's version, used by openTable with the same error code as a stale
// order.
const QString kStaleTable = QStringLiteral("桌台状态已变化，请刷新后重试");

// Stands in for a printer: the slip becomes one log line, flushed at once by endl.
void printed(const QString &what)
{
    QTextStream(stdout) << "[print] " << what << Qt::endl;
}

// The most portions one order line holds.
constexpr int kMaxQuantity = 999;

// A number of diners as asked for, checked before it is narrowed to an int.
int peopleCount(qint64 asked)
{
    // 0 is allowed because openTable uses it when no number is given. The range test runs on the
    // 64-bit value, so the cast below cannot cut anything off.
    if (asked < 0 || asked > 99)
        refuse(QStringLiteral("就餐人数不对"));
    return int(asked);
}

// Refuses a change based on an outdated copy: a terminal that read version 4 is turned away once
// the order stands at 5. A request without a version skips the check.
void requireLock(const DevOrder &order, const std::optional<qint64> &lockVersion)
{
    if (lockVersion && *lockVersion != order.lockVersion)
        refuse(kStaleOrder, kCodeStaleLock);
}

DevResponse listOrders(DevShop &shop, const DevCall &call)
{
    // A comma list such as "pending,confirmed" accepts either status. Empty parts are dropped so
    // that a missing parameter gives an empty list, meaning no filter, instead of one blank status
    // that no order has.
    const QStringList statuses = call.query(QStringLiteral("status")).split(QLatin1Char(','), Qt::SkipEmptyParts);
    const auto tableId = call.queryInt(QStringLiteral("dining_table_id"));
    const QString orderType = call.query(QStringLiteral("order_type"));
    const QString tradeNo = call.query(QStringLiteral("trade_no")).trimmed();
    // A missing or unreadable date becomes an invalid QDate, and that end of the range is then
    // left open.
    const QDate begin = QDate::fromString(call.query(QStringLiteral("begin_at")), Qt::ISODate);
    const QDate end = QDate::fromString(call.query(QStringLiteral("end_at")), Qt::ISODate);
    QList<QJsonObject> rows;
    // Sorting works on a copied list; the stored orders keep their place.
    QList<DevOrder> all = shop.orders.values();
    // Newest first; orders of the same moment latest made first.
    std::stable_sort(all.begin(), all.end(), [](const DevOrder &a, const DevOrder &b) {
        return a.createdAt != b.createdAt ? a.createdAt > b.createdAt : a.id > b.id;
    });
    for (const DevOrder &order : std::as_const(all)) {
        if (!statuses.isEmpty() && !statuses.contains(order.status))
            continue;
        // An order without a table never equals the asked id, so pickup and room orders drop out
        // when a table is given.
        if (tableId && order.tableId != *tableId)
            continue;
        if (!orderType.isEmpty() && order.orderType != orderType)
            continue;
        if (!tradeNo.isEmpty() && !order.tradeNo.contains(tradeNo))
            continue;
        // "end_at" is the first day not wanted.
        if ((begin.isValid() && order.createdAt.date() < begin) || (end.isValid() && order.createdAt.date() >= end))
            continue;
        rows.append(shop.orderJson(order, false));
    }
    return pageOf(rows, call.page(), call.perPage(QStringLiteral("per"), 20));
}

// Opens a dine-in order on a table. Without "force_new" the table must be free and the caller must
// have its current version; with it, both checks are skipped and the table may hold a second open
// order. A disabled table is refused in either case.
DevResponse openTable(DevShop &shop, const DevCall &call)
{
    const qint64 tableId = call.requireInt(QStringLiteral("dining_table_id"));
    QJsonObject &table = shop.table(tableId);
    const QString tableName = table.value(QStringLiteral("name")).toString();
    if (shop.tableStatus(table) == QLatin1String("disable"))
        refuse(QStringLiteral("「%1」已停用").arg(tableName));
    const int people = peopleCount(call.bodyInt(QStringLiteral("people_count")).value_or(0));
    const bool forceNew = call.value(QStringLiteral("force_new")).toBool();
    if (!forceNew) {
        // A table in use is reported first: the cashier can then continue its order.
        if (shop.activeOrderOfTable(tableId))
            refuse(QStringLiteral("「%1」已有未结账的订单").arg(tableName), kCodeTableInUse);
        const auto lockVersion = call.bodyInt(QStringLiteral("lock_version"));
        // Unlike requireLock, a missing version is refused here too.
        if (!lockVersion || *lockVersion != table.value(QStringLiteral("lock_version")).toInt())
            refuse(kStaleTable, kCodeStaleLock);
    }
    DevOrder &order = shop.newOrder(QStringLiteral("hall_food"));
    order.tableId = tableId;
    order.tableName = tableName;
    order.peopleCount = people;
    order.remark = call.bodyText(QStringLiteral("remark"));
    order.subShopId = call.bodyInt(QStringLiteral("sub_shop_id"));
    // Called once the order has its table, so the table is updated with the new order in place.
    shop.touchTable(tableId);
    return DevResponse::ok(shop.orderJson(order));
}

DevResponse openPickup(DevShop &shop, const DevCall &call)
{
    // Pickup counts as enabled when the seed says nothing about it; room service below has to be
    // switched on.
    if (!shop.features.value(QStringLiteral("pickup_enabled")).toBool(true))
        refuse(QStringLiteral("本店未开启「自取」订单类型"));
    DevOrder &order = shop.newOrder(QStringLiteral("pickup"));
    order.remark = call.bodyText(QStringLiteral("remark")).trimmed();
    order.subShopId = call.bodyInt(QStringLiteral("sub_shop_id"));
    return DevResponse::ok(shop.orderJson(order));
}

DevResponse openRoomService(DevShop &shop, const DevCall &call)
{
    if (!shop.features.value(QStringLiteral("room_service_enabled")).toBool())
        refuse(QStringLiteral("本店未开启送餐到房"));
    const qint64 bookingId = call.requireInt(QStringLiteral("booking_room_order_id"));
    if (!shop.rooms.contains(bookingId))
        refuse(QStringLiteral("客房入住记录不存在或已退房"));
    const QJsonObject &room = shop.rooms[bookingId];
    // One stay keeps one open room-service order: if an editable one exists it is answered with
    // "reused" set to true, and the request's remark is not applied to it. A closed order does not
    // count, so a new one is made.
    for (const DevOrder &existing : shop.orders) {
        if (existing.orderType == QLatin1String("room_service") && existing.bookingRoomId == bookingId
            && existing.canEditDishes()) {
            QJsonObject json = shop.orderJson(existing);
            json.insert(QStringLiteral("reused"), true);
            return DevResponse::ok(json);
        }
    }
    DevOrder &order = shop.newOrder(QStringLiteral("room_service"));
    order.bookingRoomId = bookingId;
    order.roomName = room.value(QStringLiteral("room_number")).toString();
    order.remark = call.bodyText(QStringLiteral("remark")).trimmed();
    QJsonObject json = shop.orderJson(order);
    json.insert(QStringLiteral("reused"), false);
    return DevResponse::ok(json);
}

// Picks the opener by order type. A missing type means dine-in, and an unknown one is refused
// before anything is created.
DevResponse openOrder(DevShop &shop, const DevCall &call)
{
    const QString type = call.bodyText(QStringLiteral("order_type"));
    if (type == QLatin1String("pickup"))
        return openPickup(shop, call);
    if (type == QLatin1String("room_service"))
        return openRoomService(shop, call);
    if (!type.isEmpty() && type != QLatin1String("hall_food"))
        refuse(QStringLiteral("不支持的订单类型：%1").arg(type));
    return openTable(shop, call);
}

// Adds a dish to an open order, either by raising the quantity of an equal line that is still
// pending or by appending a new one. The dish is priced before the order is touched, so a refusal
// while pricing changes nothing.
DevResponse addItem(DevShop &shop, const DevCall &call)
{
    DevOrder &order = shop.order(call.requireInt(QStringLiteral("dish_order_id")));
    if (!order.canEditDishes())
        refuse(QStringLiteral("该订单当前状态（%1）不能加菜").arg(order.status));
    requireLock(order, call.bodyInt(QStringLiteral("lock_version")));
    const auto tableId = call.bodyInt(QStringLiteral("dining_table_id"));
    // Both sides are optional: a request that names no table skips the test, while one that names
    // a table is refused if the order has moved or has none.
    if (tableId && order.tableId != tableId)
        refuse(QStringLiteral("订单已换桌，请刷新后重试"));
    const qint64 asked = call.bodyInt(QStringLiteral("quantity")).value_or(1);
    // Tested as a 64-bit number before the cast, so a huge quantity cannot wrap into the valid
    // range.
    if (asked < 1 || asked > kMaxQuantity)
        refuse(QStringLiteral("数量不对"));
    const int quantity = int(asked);
    const QJsonValue selections = call.value(QStringLiteral("combo_selections"));
    // Missing and null both mean no choices and become an empty list; any other value that is not
    // a list is refused.
    if (!selections.isUndefined() && !selections.isNull() && !selections.isArray())
        refuse(QStringLiteral("参数 combo_selections 应为列表"));

    DevLine line = shop.priceLine(shop.dish(call.requireInt(QStringLiteral("dish_id"))),
                                  call.bodyIds(QStringLiteral("dish_attribute_value_ids")), selections.toArray());
    // Lines added after the order went to the kitchen go there at once.
    line.status = order.status == QLatin1String("confirmed") ? QStringLiteral("cooking") : QStringLiteral("pending");
    // The same dish with the same choices, not yet sent to the kitchen, grows by the quantity.
    for (DevLine &existing : order.lines) {
        // Price and choices must match as well as the dish, so a dish whose price has changed
        // since gets its own line. Lines already cooking are never merged, because the kitchen has
        // their quantity.
        if (line.status == QLatin1String("pending") && existing.status == line.status && existing.dishId == line.dishId
            && existing.price == line.price && existing.attributeValueIds == line.attributeValueIds
            && existing.comboItems == line.comboItems) {
            // With 998 portions present, adding 2 is refused since 998 exceeds 999 - 2; with 997
            // it just fits.
            if (existing.quantity > kMaxQuantity - quantity)
                refuse(QStringLiteral("「%1」最多 %2 份").arg(line.dishName).arg(kMaxQuantity));
            existing.quantity += quantity;
            shop.touch(order);
            shop.settle(order);
            return DevResponse::ok(shop.lineJson(existing));
        }
    }
    line.id = shop.nextId();
    line.quantity = quantity;
    order.lines.append(line);
    if (line.status == QLatin1String("cooking")) {
        // Put back to pending so that the line goes through sendToKitchen, the same way as in
        // confirm, instead of being stored as cooking directly. The slip then names this line
        // alone.
        order.lines.last().status = QStringLiteral("pending");
        shop.sendToKitchen(order);
        printed(QStringLiteral("厨单 %1 %2 ×%3").arg(order.tradeNo, line.dishName).arg(quantity));
    }
    shop.touch(order);
    shop.settle(order);
    // Read from the order again, so the answer shows the line after the kitchen step and settle.
    return DevResponse::ok(shop.lineJson(order.lines.last()));
}

// Deletes a line that has not reached the kitchen. Later lines go through takeBack, which keeps
// them on the order as cancelled.
DevResponse removeItem(DevShop &shop, const DevCall &call)
{
    DevLine *line = nullptr;
    DevOrder &order = shop.orderOfLine(call.pathId(), &line);
    if (!order.canEditDishes())
        refuse(QStringLiteral("该订单当前状态不能删菜"));
    if (line->status != QLatin1String("pending"))
        refuse(QStringLiteral("「%1」已下厨，请用退菜").arg(line->dishName));
    // Copied first because removeIf shifts the list: the line pointer must not be used after the
    // next statement.
    const qint64 id = line->id;
    order.lines.removeIf([id](const DevLine &l) { return l.id == id; });
    shop.touch(order);
    shop.settle(order);
    return DevResponse::ok();
}

// Takes a line back: before payment (cancel) or after it (return); its stock goes back.
DevResponse takeBack(DevShop &shop, const DevCall &call, bool afterPayment)
{
    DevLine *line = nullptr;
    DevOrder &order = shop.orderOfLine(call.pathId(), &line);
    // A return needs an order in "checkouted", a cancel one whose dishes may still be edited, so
    // each route rejects the other's orders. A completed order has to pass through returnToOrder
    // first.
    if (afterPayment ? order.status != QLatin1String("checkouted") : !order.canEditDishes())
        refuse(afterPayment ? QStringLiteral("只有已收款的订单可以退菜退款")
                            : QStringLiteral("该订单当前状态不能退菜"));
    // Stops a second request for the same line from putting its stock back twice.
    if (!line->active())
        refuse(QStringLiteral("「%1」已经退过了").arg(line->dishName));
    shop.returnStock(*line);
    line->status = QStringLiteral("cancel");
    line->returnedAfterPay = afterPayment;
    // The line is rendered as soon as it is cancelled; "not_pay" is added after settle, so it
    // shows what is owed without this line.
    const QJsonObject answer = shop.lineJson(*line);
    shop.touch(order);
    shop.settle(order);
    QJsonObject data = answer;
    data.insert(QStringLiteral("not_pay"), yuan(shop.totals(order).notPay));
    return DevResponse::ok(data);
}

DevResponse reprintKitchen(DevShop &shop, const DevCall &call)
{
    DevLine *line = nullptr;
    DevOrder &order = shop.orderOfLine(call.pathId(), &line);
    // A slip exists for lines that went to the kitchen and were not taken back. Printing again
    // changes nothing on the order.
    if (line->status == QLatin1String("pending") || !line->active())
        refuse(QStringLiteral("「%1」还没有下厨").arg(line->dishName));
    printed(QStringLiteral("补打厨单 %1 %2 ×%3").arg(order.tradeNo, line->dishName).arg(line->quantity));
    return DevResponse::ok();
}

DevResponse updateOrder(DevShop &shop, const DevCall &call)
{
    DevOrder &order = shop.order(call.pathId());
    if (!order.isActive())
        refuse(QStringLiteral("该订单已结束，不能修改"));
    requireLock(order, call.bodyInt(QStringLiteral("lock_version")));
    // Fields that are not sent keep their value, and a number that is sent must pass the same
    // range as when opening a table.
    if (call.has(QStringLiteral("people_count"))) {
        order.peopleCount = peopleCount(call.requireInt(QStringLiteral("people_count")));
    }
    // An empty string clears the remark, while null or a missing field leaves it alone.
    if (call.value(QStringLiteral("remark")).isString())
        order.remark = call.bodyText(QStringLiteral("remark"));
    shop.touch(order);
    return DevResponse::ok(shop.orderJson(order));
}

DevResponse confirm(DevShop &shop, const DevCall &call)
{
    DevOrder &order = shop.order(call.pathId());
    if (!order.canEditDishes())
        refuse(QStringLiteral("该订单当前状态不能下单"));
    const bool anyPending = std::any_of(order.lines.cbegin(), order.lines.cend(),
                                        [](const DevLine &l) { return l.status == QLatin1String("pending"); });
    // A fresh order needs at least one pending line, but one that is already confirmed may be
    // confirmed again without any.
    if (!anyPending && order.status == QLatin1String("pending"))
        refuse(QStringLiteral("还没有点菜，不能下单"));
    shop.sendToKitchen(order);
    order.status = QStringLiteral("confirmed");
    shop.touch(order);
    shop.settle(order);
    printed(QStringLiteral("厨单 %1（%2）")
                .arg(order.tradeNo, order.tableName.isEmpty() ? order.pickupNo : order.tableName));
    return DevResponse::ok();
}

// Voids an unpaid order and gives back what it had used: stock, coupon and points. The refusals
// run from the specific to the general, so the cashier is told which step has to come first.
DevResponse voidOrder(DevShop &shop, const DevCall &call)
{
    DevOrder &order = shop.order(call.pathId());
    const DevTotals t = shop.totals(order);
    if (order.status == QLatin1String("cancel"))
        refuse(QStringLiteral("该订单已作废，无需重复操作"));
    if (order.status == QLatin1String("completed"))
        refuse(QStringLiteral("已结账：先用「反结账」撤回，再作废"));
    // The net amount paid is tested besides the status, so an order that is partly paid and still
    // open cannot be voided either.
    if (order.status == QLatin1String("checkouted") || t.paidNet > 0)
        refuse(QStringLiteral("已收款：先在「收款记录」里撤销收款，再作废"));
    if (!order.canEditDishes())
        refuse(QStringLiteral("当前状态不允许作废，仅未下单或已确认的订单可作废"));
    if (order.chargeToRoom)
        refuse(QStringLiteral("已挂房账：先在客房账单中处理"));
    if (!order.deliveryTaskStatus.isEmpty() && order.deliveryTaskStatus != QLatin1String("cancelled"))
        refuse(QStringLiteral("已呼叫骑手：先处理配送任务"));
    for (DevLine &line : order.lines) {
        // Lines taken back earlier are inactive and have had their stock returned already, so they
        // are skipped.
        if (line.active())
            shop.returnStock(line);
        line.status = QStringLiteral("cancel");
    }
    // The coupon can be used again on another order.
    if (order.couponId && shop.coupons.contains(*order.couponId))
        shop.coupons[*order.couponId].insert(QStringLiteral("status"), QStringLiteral("unused"));
    // Must run before the fields below are cleared, since it needs both the member and the number
    // of points.
    if (order.memberId && order.pointsDeducted > 0)
        shop.addPointRecord(*order.memberId, QStringLiteral("refund"), order.pointsDeducted,
                            QStringLiteral("订单作废，积分退回"));
    order.couponId.reset();
    order.couponFee = 0;
    order.pointsDeducted = 0;
    order.status = QStringLiteral("cancel");
    shop.touch(order);
    shop.touchTable(order.tableId);
    return DevResponse::ok();
}

DevResponse checkout(DevShop &shop, const DevCall &call)
{
    DevOrder &order = shop.order(call.pathId());
    if (!order.isActive())
        refuse(QStringLiteral("该订单当前状态不能结账"));
    const DevTotals t = shop.totals(order);
    // An unpaid rest is accepted when the order is charged to a room.
    if (t.notPay > 0 && !order.chargeToRoom)
        refuse(QStringLiteral("还有 ¥%1 未收，不能结账").arg(yuanText(t.notPay)));
    // Noted before sendToKitchen, after which the lines would no longer tell whether a kitchen
    // slip is due.
    const bool hadPending = std::any_of(order.lines.cbegin(), order.lines.cend(),
                                        [](const DevLine &l) { return l.status == QLatin1String("pending"); });
    shop.sendToKitchen(order);
    if (hadPending)
        printed(QStringLiteral("厨单 %1").arg(order.tradeNo));
    order.status = QStringLiteral("completed");
    order.settledAt = shop.now();
    shop.earnPoints(order);
    shop.touch(order);
    shop.touchTable(order.tableId);
    printed(QStringLiteral("结账小票 %1 ¥%2").arg(order.tradeNo, yuanText(t.total)));
    return DevResponse::ok();
}

// Takes a check-out back to "checkouted", not to an editable state: the payments stay, and lines
// can then be returned through takeBack.
DevResponse returnToOrder(DevShop &shop, const DevCall &call)
{
    DevOrder &order = shop.order(call.pathId());
    if (order.status != QLatin1String("completed"))
        refuse(QStringLiteral("只有已结账的订单可以撤回结账"));
    order.status = QStringLiteral("checkouted");
    shop.touch(order);
    shop.settle(order);
    return DevResponse::ok();
}

DevResponse switchTable(DevShop &shop, const DevCall &call)
{
    DevOrder &order = shop.order(call.pathId());
    if (order.orderType != QLatin1String("hall_food") || !order.isActive())
        refuse(QStringLiteral("只有未结账的堂食订单可以换桌"));
    const qint64 targetId = call.requireInt(QStringLiteral("new_table_id"));
    QJsonObject &target = shop.table(targetId);
    const QString targetName = target.value(QStringLiteral("name")).toString();
    // Tested before the in-use check, which would otherwise find this very order and report its
    // own table as taken.
    if (order.tableId == targetId)
        refuse(QStringLiteral("已经在「%1」了").arg(targetName));
    if (shop.tableStatus(target) == QLatin1String("disable"))
        refuse(QStringLiteral("「%1」已停用").arg(targetName));
    if (shop.activeOrderOfTable(targetId))
        refuse(QStringLiteral("「%1」正在使用，不能换过去").arg(targetName));
    // Kept because the order's table is overwritten next, and both tables change: the old one
    // loses the order and the new one gains it.
    const auto previous = order.tableId;
    order.tableId = targetId;
    order.tableName = targetName;
    shop.touch(order);
    shop.touchTable(previous);
    shop.touchTable(targetId);
    return DevResponse::ok();
}

DevResponse attachMember(DevShop &shop, const DevCall &call)
{
    DevOrder &order = shop.order(call.pathId());
    if (!order.canEditDishes())
        refuse(QStringLiteral("当前状态不能挂会员"));
    const qint64 memberId = call.requireInt(QStringLiteral("user_weixin_id"));
    const QJsonObject &member = shop.member(memberId);
    // The deducted points came from the member now on the order, so another one cannot take over
    // until the deduction is undone. Attaching the same member again is fine.
    if (order.memberId && order.memberId != memberId && order.pointsDeducted > 0)
        refuse(QStringLiteral("本单已用积分抵扣，请先取消抵扣再换会员"));
    order.memberId = memberId;
    shop.touch(order);
    // Computed after the member is set, so the discount and totals in the answer already include
    // the member price.
    const DevTotals t = shop.totals(order);
    const QString level = member.value(QStringLiteral("dish_member_level_name")).toString();
    QString name = DevShop::memberName(member);
    if (name.isEmpty())
        name = member.value(QStringLiteral("phone")).toString();
    // Eligibility follows from a discount above 0, not from the level. A member with a level but
    // no discounted dish gets false and a reason, and one without a level is told so first.
    return DevResponse::ok(QJsonObject{
        {QStringLiteral("eligible"), t.memberDiscount > 0},
        {QStringLiteral("reason"), level.isEmpty() ? QStringLiteral("该会员未开通会员卡，不享会员价")
                                   : t.memberDiscount > 0 ? QString()
                                                          : QStringLiteral("本单暂无可享会员优惠的菜品")},
        {QStringLiteral("member_name"), name},
        {QStringLiteral("level_name"), level},
        {QStringLiteral("member_discount_fee"), yuan(t.memberDiscount)},
        {QStringLiteral("origin_total"), yuan(t.origin)},
        {QStringLiteral("total_fee"), yuan(t.total)},
        {QStringLiteral("not_pay"), yuan(t.notPay)},
    });
}

DevResponse detachMember(DevShop &shop, const DevCall &call)
{
    DevOrder &order = shop.order(call.pathId());
    if (!order.canEditDishes())
        refuse(QStringLiteral("当前状态不能摘除会员"));
    if (!order.memberId)
        refuse(QStringLiteral("本单没有挂会员"));
    if (order.pointsDeducted > 0) {
        // Points go back while the member is still known. Setting the deduction to 0 afterwards
        // keeps a later voiding from refunding them again.
        shop.addPointRecord(*order.memberId, QStringLiteral("refund"), order.pointsDeducted,
                            QStringLiteral("摘除会员，积分退回"));
        order.pointsDeducted = 0;
    }
    order.memberId.reset();
    shop.touch(order);
    shop.settle(order);
    return DevResponse::ok();
}

DevResponse printOrderPage(DevShop &shop, const DevCall &call)
{
    const DevOrder &order = shop.order(call.pathId());
    // A "label" anywhere in the list selects labels; a missing or empty list prints a receipt.
    const bool labels = call.value(QStringLiteral("station_types")).toArray().contains(QStringLiteral("label"));
    printed(QStringLiteral("%1 %2").arg(labels ? QStringLiteral("标签") : QStringLiteral("小票"), order.tradeNo));
    return DevResponse::ok();
}

} // namespace

// Order routes carry the order id in the path, except that adding a line names its order in the
// body. Line routes carry the line's own id, from which the order is found.
static DevRoutes orderRoutes([](DevServer &server) {
    shopRoute(server, "GET", canteenPath(QStringLiteral("/dish_orders")), listOrders);
    shopRoute(server, "GET", canteenPath(QStringLiteral("/dish_orders/:id")), [](DevShop &shop, const DevCall &call) {
        return DevResponse::ok(shop.orderJson(shop.order(call.pathId())));
    });
    shopRoute(server, "POST", canteenPath(QStringLiteral("/dish_orders")), openOrder);
    shopRoute(server, "PUT", canteenPath(QStringLiteral("/dish_orders/:id")), updateOrder);
    shopRoute(server, "POST", canteenPath(QStringLiteral("/dish_orders/:id/confirm")), confirm);
    shopRoute(server, "POST", canteenPath(QStringLiteral("/dish_orders/:id/cancel")), voidOrder);
    shopRoute(server, "POST", canteenPath(QStringLiteral("/dish_orders/:id/checkout")), checkout);
    shopRoute(server, "POST", canteenPath(QStringLiteral("/dish_orders/:id/return_to_order")), returnToOrder);
    shopRoute(server, "POST", canteenPath(QStringLiteral("/dish_orders/:id/switch_table")), switchTable);
    shopRoute(server, "POST", canteenPath(QStringLiteral("/dish_orders/:id/attach_member")), attachMember);
    shopRoute(server, "POST", canteenPath(QStringLiteral("/dish_orders/:id/detach_member")), detachMember);
    shopRoute(server, "POST", canteenPath(QStringLiteral("/dish_orders/:id/print_order_page")), printOrderPage);

    shopRoute(server, "POST", canteenPath(QStringLiteral("/dish_order_items")), addItem);
    shopRoute(server, "DELETE", canteenPath(QStringLiteral("/dish_order_items/:id")), removeItem);
    // This route and the next share takeBack; the flag alone tells a cancel before payment from a
    // return after it.
    shopRoute(server, "POST", canteenPath(QStringLiteral("/dish_order_items/:id/cancel")),
              [](DevShop &shop, const DevCall &call) { return takeBack(shop, call, false); });
    shopRoute(server, "POST", canteenPath(QStringLiteral("/dish_order_items/:id/return_item")),
              [](DevShop &shop, const DevCall &call) { return takeBack(shop, call, true); });
    shopRoute(server, "POST", canteenPath(QStringLiteral("/dish_order_items/:id/reprint_kitchen")), reprintKitchen);
});
