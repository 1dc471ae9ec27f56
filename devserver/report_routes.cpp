// The daily report and the cash-drawer shifts, computed from the day's orders and payments.
#include "dev_shop.h"

#include <cmath>

namespace {

// Shared by summary and dailyReport, so both select orders by the same statuses. A refunded order
// still counts as a sale; the money returned appears separately in the refund figures.
bool settledOrder(const DevOrder &order)
{
    return order.status == QLatin1String("checkouted") || order.status == QLatin1String("completed")
           || order.status == QLatin1String("refunded");
}

// The figures of the orders settled and the payments taken in [from, to).
QJsonObject summary(const DevShop &shop, const QDateTime &from, const QDateTime &to, Fen *cashNet = nullptr)
{
    // The end is exclusive, so a payment at exactly midnight belongs to the new day alone. An
    // order without a valid settling time is left out.
    const auto inside = [&](const QDateTime &t) { return t.isValid() && t >= from && t < to; };
    int orderCount = 0, refundCount = 0, roomCount = 0, returnCount = 0, discountOps = 0;
    Fen revenue = 0, received = 0, refunds = 0, room = 0, returned = 0, member = 0, orderDiscount = 0, roundOff = 0,
        cash = 0;
    QList<QString> methods;
    QMap<QString, Fen> byMethod;
    for (const DevOrder &order : shop.orders) {
        // Orders are placed by settling time, payments further down by their own creation time. A
        // payment at 23:50 for an order settled at 00:10 is received on the first day, while its
        // revenue falls on the second.
        if (settledOrder(order) && inside(order.settledAt)) {
            const DevTotals t = shop.totals(order);
            ++orderCount;
            revenue += t.total;
            member += t.memberDiscount;
            orderDiscount += t.orderDiscount;
            roundOff += t.roundOff;
            discountOps += order.discountOperations;
            for (const DevLine &line : order.lines) {
                // Only cancelled lines whose stock was already taken count as returns; lines
                // dropped earlier do not.
                if (!line.active() && line.stockTaken) {
                    ++returnCount;
                    returned += line.price * line.quantity;
                }
            }
        }
        // This loop stands outside the test for settled orders, so payments on orders still open
        // are included in the received amount.
        for (const DevPay &pay : order.pays) {
            if (!pay.counts() || !inside(pay.createdAt))
                continue;
            received += pay.amount;
            if (pay.method == QLatin1String("cash"))
                cash += pay.amount;
            // Collected per method net of what went back that way, so the breakdown adds up to
            // the net received amount.
            if (!byMethod.contains(pay.method))
                methods.append(pay.method);
            byMethod[pay.method] += pay.amount;
            // Refunds are negative payments: one of -2000 fen adds 2000 to refunds and has already
            // lowered received and its method's sum above. The continue keeps it out of the room
            // charge figures.
            if (pay.amount < 0) {
                ++refundCount;
                refunds -= pay.amount;
                continue;
            }
            if (pay.kind == QLatin1String("room")) {
                ++roomCount;
                room += pay.amount;
            }
        }
    }
    QJsonArray breakdown;
    // The separate list keeps the order in which methods first appeared; walking the QMap would
    // sort them by key.
    for (const QString &method : methods)
        breakdown.append(QJsonObject{{QStringLiteral("payment_method"), method},
                                     {QStringLiteral("label"), paymentMethodLabel(method, method)},
                                     {QStringLiteral("amount"), yuan(byMethod[method])}});
    // Net cash goes out in fen, so shiftSummary can calculate with it without reading back a yuan
    // figure.
    if (cashNet)
        *cashNet = cash;
    // The average is rounded to a whole fen: 10000 fen over 3 orders gives 3333, and no orders
    // gives 0 without dividing. The four cash fields start as null; shiftSummary fills them in,
    // while the daily report leaves them so.
    return QJsonObject{
        {QStringLiteral("order_count"), orderCount},
        {QStringLiteral("revenue"), yuan(revenue)},
        {QStringLiteral("avg_order"), orderCount ? yuan(std::llround(double(revenue) / orderCount)) : 0.0},
        {QStringLiteral("received_amount"), yuan(received)},
        {QStringLiteral("pay_breakdown"), breakdown},
        {QStringLiteral("refund_amount"), yuan(refunds)},
        {QStringLiteral("refund_count"), refundCount},
        {QStringLiteral("room_charge_amount"), yuan(room)},
        {QStringLiteral("room_charge_count"), roomCount},
        {QStringLiteral("return_amount"), yuan(returned)},
        {QStringLiteral("return_count"), returnCount},
        {QStringLiteral("member_discount_amount"), yuan(member)},
        {QStringLiteral("order_discount_amount"), yuan(orderDiscount)},
        {QStringLiteral("round_off_amount"), yuan(roundOff)},
        {QStringLiteral("manual_discount_amount"), yuan(orderDiscount + roundOff)},
        {QStringLiteral("discount_operation_count"), discountOps},
        {QStringLiteral("opening_cash"), QJsonValue()},
        {QStringLiteral("cash_expected"), QJsonValue()},
        {QStringLiteral("closing_cash"), QJsonValue()},
        {QStringLiteral("cash_difference"), QJsonValue()},
    };
}

// Adds the drawer figures to the summary of the shift's own period. It reads status, times and
// cash from the shift object, so these must be stored there before the call.
QJsonObject shiftSummary(const DevShop &shop, const QJsonObject &shift)
{
    // The end is exclusive, so an open shift is counted up to one second from now; otherwise a
    // payment made at this very moment would be missed.
    const QDateTime end = shift.value(QStringLiteral("status")).toString() == QLatin1String("open")
                              ? shop.now().addSecs(1)
                              : timeOf(shift.value(QStringLiteral("end_time")));
    Fen cash = 0;
    QJsonObject figures = summary(shop, timeOf(shift.value(QStringLiteral("start_time"))), end, &cash);
    const Fen opening = fenOf(shift.value(QStringLiteral("opening_cash"))).value_or(0);
    figures.insert(QStringLiteral("opening_cash"), yuan(opening));
    figures.insert(QStringLiteral("cash_expected"), yuan(opening + cash));
    // Without a counted amount both fields stay null. With 200 yuan at opening, 50 net cash and
    // 249 counted, the difference is -1: one yuan short.
    if (const auto closing = fenOf(shift.value(QStringLiteral("closing_cash")))) {
        figures.insert(QStringLiteral("closing_cash"), yuan(*closing));
        figures.insert(QStringLiteral("cash_difference"), yuan(*closing - opening - cash));
    }
    return figures;
}

// The short form of a shift sent to clients; opening cash and notes are not part of it.
QJsonObject shiftRecord(const QJsonObject &shift)
{
    QJsonObject record;
    for (const char *key : {"id", "admin_name", "status", "start_time", "end_time", "cash_difference"})
        record.insert(QLatin1String(key), shift.value(QLatin1String(key)));
    // Inserting an undefined value leaves the key out of a QJsonObject, so a shift not yet closed
    // gets 0 here.
    if (record.value(QStringLiteral("cash_difference")).isUndefined())
        record.insert(QStringLiteral("cash_difference"), 0.0);
    return record;
}

DevResponse dailyReport(DevShop &shop, const DevCall &call)
{
    const QString asked = call.query(QStringLiteral("date"));
    const QDate date = asked.isEmpty() ? QDate::currentDate() : QDate::fromString(asked, Qt::ISODate);
    if (!date.isValid())
        refuse(QStringLiteral("日期格式不对：%1").arg(asked));
    const QString day = date.toString(Qt::ISODate);
    // A stored report is returned unchanged. Today is excluded and always computed, since its
    // orders and payments can still change.
    if (shop.pastReports.contains(day) && date != QDate::currentDate())
        return DevResponse::ok(shop.pastReports[day]);

    const QDateTime from(date, QTime(0, 0));
    const QDateTime to = from.addDays(1);
    QMap<QString, std::pair<int, Fen>> byType;
    QList<QString> types;
    for (const DevOrder &order : shop.orders) {
        if (!settledOrder(order) || order.settledAt < from || order.settledAt >= to)
            continue;
        // As in summary, the list remembers first appearance, because the map sorts its keys.
        if (!byType.contains(order.orderType))
            types.append(order.orderType);
        auto &row = byType[order.orderType];
        ++row.first;
        row.second += shop.totals(order).total;
    }
    QJsonArray typeRows;
    for (const QString &type : types)
        typeRows.append(QJsonObject{{QStringLiteral("order_type"), type},
                                    {QStringLiteral("order_count"), byType[type].first},
                                    {QStringLiteral("amount"), yuan(byType[type].second)}});
    QJsonArray shifts;
    // A shift is listed under the day it started: one running from 22:00 to 02:00 appears only in
    // the first day's report.
    for (const QJsonObject &shift : shop.shifts)
        if (timeOf(shift.value(QStringLiteral("start_time"))).date() == date)
            shifts.append(shiftRecord(shift));
    return DevResponse::ok(QJsonObject{
        {QStringLiteral("date"), day},
        {QStringLiteral("summary"), summary(shop, from, to)},
        {QStringLiteral("order_type_breakdown"), typeRows},
        {QStringLiteral("shifts"), shifts},
    });
}

// Looking at the last shift is enough because startShift refuses to append while that one is open.
// The pointer leads into shop.shifts, so changes through it are kept, but an append may make it
// invalid.
QJsonObject *openShift(DevShop &shop)
{
    if (!shop.shifts.isEmpty()
        && shop.shifts.last().value(QStringLiteral("status")).toString() == QLatin1String("open"))
        return &shop.shifts.last();
    return nullptr;
}

DevResponse currentShift(DevShop &shop, const DevCall &)
{
    const QJsonObject *shift = openShift(shop);
    if (!shift)
        return DevResponse::ok(QJsonObject{{QStringLiteral("has_active_shift"), false},
                                           {QStringLiteral("shift"), QJsonValue()},
                                           {QStringLiteral("summary"), QJsonValue()}});
    return DevResponse::ok(QJsonObject{{QStringLiteral("has_active_shift"), true},
                                       {QStringLiteral("shift"), shiftRecord(*shift)},
                                       {QStringLiteral("summary"), shiftSummary(shop, *shift)}});
}

// The cashier's name as the accounts of the seed give it, else the account itself.
QString cashierName(const DevShop &shop, const QString &account)
{
    for (const QJsonValue &entry : shop.server.seed().value(QStringLiteral("accounts")).toArray()) {
        const QJsonObject a = entry.toObject();
        if (a.value(QStringLiteral("username")).toString() != account)
            continue;
        // The first name that is not empty wins, in this order. If all are empty the search goes
        // on and ends with the account itself.
        for (const char *key : {"real_name", "name", "nickname"})
            if (!a.value(QLatin1String(key)).toString().isEmpty())
                return a.value(QLatin1String(key)).toString();
    }
    return account;
}

DevResponse startShift(DevShop &shop, const DevCall &call)
{
    if (openShift(shop))
        refuse(QStringLiteral("还有未交班的班次，请先交班"));
    const Fen opening = call.requireMoney(QStringLiteral("opening_cash"));
    if (opening < 0)
        refuse(QStringLiteral("备用金不能为负"));
    // closing_cash is left out on purpose of the record: its absence is what makes shiftSummary
    // report no closing amount or difference. The new shift must go last, where openShift looks.
    shop.shifts.append(QJsonObject{
        {QStringLiteral("id"), shop.nextId()},
        {QStringLiteral("admin_name"), cashierName(shop, call.account)},
        {QStringLiteral("status"), QStringLiteral("open")},
        {QStringLiteral("start_time"), stamp(shop.now())},
        {QStringLiteral("end_time"), QString()},
        {QStringLiteral("opening_cash"), yuan(opening)},
        {QStringLiteral("notes"), call.bodyText(QStringLiteral("notes")).trimmed()},
    });
    return DevResponse::ok(QJsonObject{{QStringLiteral("shift"), shiftRecord(shop.shifts.last())}});
}

DevResponse closeShift(DevShop &shop, const DevCall &call)
{
    QJsonObject *shift = openShift(shop);
    // The id must match too, so a request for an earlier shift cannot close the one now open.
    if (!shift || shift->value(QStringLiteral("id")).toInteger() != call.pathId())
        refuse(QStringLiteral("这个班次已经交班了，请刷新"));
    const Fen closing = call.requireMoney(QStringLiteral("closing_cash"));
    if (closing < 0)
        refuse(QStringLiteral("清点现金不能为负"));
    shift->insert(QStringLiteral("closing_cash"), yuan(closing));
    shift->insert(QStringLiteral("status"), QStringLiteral("closed"));
    // The extra second matches the exclusive end in summary, so payments taken at the moment of
    // closing still belong to this shift.
    shift->insert(QStringLiteral("end_time"), stamp(shop.now().addSecs(1)));
    const QString notes = call.bodyText(QStringLiteral("notes")).trimmed();
    // Empty notes keep those written when the shift was started.
    if (!notes.isEmpty())
        shift->insert(QStringLiteral("notes"), notes);
    // Count, status and end time must already be stored, as shiftSummary reads them from the
    // shift. The difference is then saved so that shiftRecord, here and in later daily reports,
    // can show it.
    const QJsonObject figures = shiftSummary(shop, *shift);
    shift->insert(QStringLiteral("cash_difference"), figures.value(QStringLiteral("cash_difference")));
    return DevResponse::ok(QJsonObject{{QStringLiteral("has_active_shift"), false},
                                       {QStringLiteral("shift"), shiftRecord(*shift)},
                                       {QStringLiteral("summary"), figures}});
}

} // namespace

// For closing, :id is the shift's id, which closeShift compares with the open shift.
static DevRoutes reportRoutes([](DevServer &server) {
    shopRoute(server, "GET", canteenPath(QStringLiteral("/reports/daily")), dailyReport);
    shopRoute(server, "GET", canteenPath(QStringLiteral("/shift_records/current")), currentShift);
    shopRoute(server, "POST", canteenPath(QStringLiteral("/shift_records")), startShift);
    shopRoute(server, "POST", canteenPath(QStringLiteral("/shift_records/:id/close")), closeShift);
});
