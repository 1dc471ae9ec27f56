/*
 * Keeps an in-memory restaurant shop behind the development server and turns its records into JSON
 * replies. A handler registered through shopRoute runs once the account is known, reads its input
 * through DevCall and works on the one DevShop that hangs off the server, built from the seed on
 * first use. Prices are integer fen inside and yuan on the wire, and an order's amounts are
 * recomputed by totals() from its lines, discounts and payments. Bad input or an unknown record
 * ends the handler through refuse(), whose exception shopRoute turns into a failure reply.
 */
#include "dev_shop.h"

#include <QTextStream>

#include <algorithm>
#include <cmath>
#include <limits>

double yuan(Fen fen)
{
    return double(fen) / 100.0;
}

// Rounds instead of truncating because decimal yuan are rarely exact in binary: 0.29 * 100 comes
// out just under 29 and a plain cast would give 28 fen. NaN and infinity become 0. The caller has
// to keep the size within a Fen, as requestFen does before calling.
Fen toFen(double yuan)
{
    return std::isfinite(yuan) ? Fen(std::llround(yuan * 100.0)) : 0;
}

// Accepts a JSON number or a string holding one, so 12.5 and " 12.5 " give the same result.
// Booleans, null, empty text and non-finite numbers give no value, which lets callers tell "not a
// number" from 0.
std::optional<double> numberOf(const QJsonValue &value)
{
    bool ok = value.isDouble();
    double number = value.toDouble();
    if (value.isString())
        number = value.toString().trimmed().toDouble(&ok);
    return ok && std::isfinite(number) ? std::optional<double>(number) : std::nullopt;
}

std::optional<Fen> fenOf(const QJsonValue &value)
{
    const auto number = numberOf(value);
    return number ? std::optional<Fen>(toFen(*number)) : std::nullopt;
}

// Has two decimals even for whole amounts: 1200 fen reads "12.00".
QString yuanText(Fen fen)
{
    return QString::number(yuan(fen), 'f', 2);
}

// An unknown method code yields the caller's fallback, so a code added elsewhere needs an entry
// here to get its label.
QString paymentMethodLabel(const QString &method, const QString &fallback)
{
    static const QMap<QString, QString> labels{
        {QStringLiteral("cash"), QStringLiteral("现金")},      {QStringLiteral("abpay"), QStringLiteral("AB 支付")},
        {QStringLiteral("wxpay"), QStringLiteral("微信")},     {QStringLiteral("alipay"), QStringLiteral("支付宝")},
        {QStringLiteral("bankpay"), QStringLiteral("银行卡")}, {QStringLiteral("card"), QStringLiteral("储值卡")},
        {QStringLiteral("coupon"), QStringLiteral("券")},      {QStringLiteral("room"), QStringLiteral("挂房账")},
    };
    return labels.value(method, fallback);
}

namespace {
const QString kStampFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");
} // namespace

// An invalid time becomes an empty string, so a moment that has not happened yet goes out as "" on
// the wire.
QString stamp(const QDateTime &time)
{
    return time.isValid() ? time.toString(kStampFormat) : QString();
}

// Reads back what stamp() writes. Text in another layout, or a value that is not a string, gives
// an invalid QDateTime, which the caller has to check with isValid().
QDateTime timeOf(const QJsonValue &value)
{
    return QDateTime::fromString(value.toString().trimmed(), kStampFormat);
}

// Leaves by exception, so code after a call to it can rely on the checked condition. Several
// functions here dereference an optional or end without a return on the strength of that.
void refuse(const QString &message, int code)
{
    throw DevRefusal{code, message};
}

// Absent and null both mean "not given" and come back empty; a value that is present but not
// numeric is refused. The key is there just to name the parameter in the message.
std::optional<Fen> requestFen(const QJsonValue &value, const QString &key)
{
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    const auto number = numberOf(value);
    if (!number)
        refuse(QStringLiteral("参数 %1 应为金额").arg(key));
    // Checked in yuan, before rounding to fen: past about ¥9.2e16 the fen would not fit a Fen.
    if (std::abs(*number) > double(kMaxFen) / 100.0)
        refuse(QStringLiteral("参数 %1 金额超出范围").arg(key));
    return toFen(*number);
}

// ---- DevCall ----

namespace {

// A whole number that fits a qint64 (a cast of any other double is undefined); none otherwise.
std::optional<qint64> integerOf(double number)
{
    // 2^63 is exactly representable as a double while 2^63 - 1 is not, so the upper test has to be
    // >= against 2^63. The lower bound -2^63 is itself a valid qint64 and is let through.
    constexpr double kLimit = 9223372036854775808.0; // 2^63
    if (!std::isfinite(number) || number != std::floor(number) || number < -kLimit || number >= kLimit)
        return std::nullopt;
    return qint64(number);
}

} // namespace

DevCall::DevCall(const DevRequest &request, QString account)
    : request(request)
    , account(std::move(account))
{
}

// Ids from the path have to be positive whole numbers. A missing parameter converts to nothing and
// is refused just like "abc", "0" or "-3".
qint64 DevCall::pathId(const QString &name) const
{
    bool ok = false;
    const qint64 id = request.params.value(name).toLongLong(&ok);
    if (!ok || id <= 0)
        refuse(QStringLiteral("编号不对：%1").arg(request.params.value(name)));
    return id;
}

// Percent escapes are fully decoded. A missing key gives an empty string; queryInt asks
// hasQueryItem first to tell missing from empty.
QString DevCall::query(const QString &key) const
{
    return request.query.queryItemValue(key, QUrl::FullyDecoded);
}

// No value means the key is not in the query at all. A key that is present with empty or
// non-numeric text is refused instead of falling back to a default.
std::optional<qint64> DevCall::queryInt(const QString &key) const
{
    if (!request.query.hasQueryItem(key))
        return std::nullopt;
    bool ok = false;
    const qint64 value = query(key).toLongLong(&ok);
    if (!ok)
        refuse(QStringLiteral("参数 %1 应为整数").arg(key));
    return value;
}

int DevCall::page() const
{
    // Kept within int, so a page past every list stays past it instead of wrapping to a negative one.
    return int(std::clamp<qint64>(queryInt(QStringLiteral("page")).value_or(1), 1, std::numeric_limits<int>::max()));
}

// The size is held between 1 and 1000, so pageOf never gets a zero or negative page size: 0
// becomes 1 and 5000 becomes 1000. The clamp applies to the fallback too.
int DevCall::perPage(const QString &key, int fallback) const
{
    return int(std::clamp<qint64>(queryInt(key).value_or(fallback), 1, 1000));
}

// An explicit null counts as not given, matching how bodyInt, bodyMoney and bodyIds treat it. Use
// value() where null has to be told apart from a missing key.
bool DevCall::has(const QString &key) const
{
    const QJsonValue v = request.bodyObject().value(key);
    return !v.isUndefined() && !v.isNull();
}

QJsonValue DevCall::value(const QString &key) const
{
    return request.bodyObject().value(key);
}

// Takes JSON numbers alone, unlike bodyMoney, which also reads numeric strings. 3.0 passes as 3,
// while 3.5 and "3" are refused.
std::optional<qint64> DevCall::bodyInt(const QString &key) const
{
    const QJsonValue v = value(key);
    if (v.isUndefined() || v.isNull())
        return std::nullopt;
    const auto number = v.isDouble() ? integerOf(v.toDouble()) : std::nullopt;
    if (!number)
        refuse(QStringLiteral("参数 %1 应为整数").arg(key));
    return *number;
}

qint64 DevCall::requireInt(const QString &key) const
{
    const auto v = bodyInt(key);
    if (!v)
        refuse(QStringLiteral("缺少参数 %1").arg(key));
    return *v;
}

std::optional<Fen> DevCall::bodyMoney(const QString &key) const
{
    return requestFen(value(key), key);
}

Fen DevCall::requireMoney(const QString &key) const
{
    const auto v = bodyMoney(key);
    if (!v)
        refuse(QStringLiteral("缺少参数 %1").arg(key));
    return *v;
}

// Does not refuse: a missing key, null or a value of another type all read as empty text, so a
// handler that needs the text must check for that itself.
QString DevCall::bodyText(const QString &key) const
{
    const QJsonValue v = value(key);
    return v.isString() ? v.toString() : QString();
}

// An absent or null list is an empty one. A single entry that is not a whole number refuses the
// request as a whole, so a handler never works on part of a list. Order and duplicates are kept as
// sent.
QList<qint64> DevCall::bodyIds(const QString &key) const
{
    QList<qint64> ids;
    const QJsonValue v = value(key);
    if (v.isUndefined() || v.isNull())
        return ids;
    if (!v.isArray())
        refuse(QStringLiteral("参数 %1 应为整数列表").arg(key));
    for (const QJsonValue &entry : v.toArray()) {
        const auto id = entry.isDouble() ? integerOf(entry.toDouble()) : std::nullopt;
        if (!id)
            refuse(QStringLiteral("参数 %1 应为整数列表").arg(key));
        ids.append(*id);
    }
    return ids;
}

// ---- routes ----

void shopRoute(DevServer &server, const QByteArray &method, const QString &path, ShopHandler handler)
{
    // The handler is moved into the closure and lives as long as the route does. An empty account
    // ends the request before the shop is looked up or built.
    server.route(method, path, [handler = std::move(handler)](DevServer &server, const DevRequest &request) {
        const QString account = server.accountOf(request);
        if (account.isEmpty())
            return DevResponse::unauthorized();
        // The catch only translates the refusal and undoes nothing, so a handler should finish its
        // checks before it changes shop data. DevShop::of is inside the try as well, because
        // building the shop from the seed can refuse too.
        try {
            return handler(DevShop::of(server), DevCall(request, account));
        } catch (const DevRefusal &refusal) {
            return DevResponse::fail(refusal.code, refusal.message);
        }
    });
}

// Pages count from 1: page 3 of 20 starts at row 40. A page past the end gives an empty array, and
// the total sent along is still that of all rows. Both numbers are expected to be at least 1, as
// DevCall::page and perPage ensure.
DevResponse pageOf(const QList<QJsonObject> &rows, int page, int per)
{
    QJsonArray out;
    // The start is computed in qsizetype, since a large page number times the page size can exceed
    // an int.
    for (qsizetype i = qsizetype(page - 1) * per; i < rows.size() && out.size() < per; ++i)
        out.append(rows.at(i));
    return DevResponse::list(out, rows.size());
}

// ---- orders ----

bool DevOrder::isActive() const
{
    return status == QLatin1String("pending") || status == QLatin1String("confirmed")
           || status == QLatin1String("checkouted");
}

// Narrower than isActive(): once an order is checkouted its dishes are fixed. settle() moves an
// underpaid order back to confirmed, which makes it editable again.
bool DevOrder::canEditDishes() const
{
    return status == QLatin1String("pending") || status == QLatin1String("confirmed");
}

// ---- the shop ----

namespace {

// Anything but an array gives an empty map. Where two entries share an id the later one wins, and
// an entry without an id lands under 0. The map also orders the records by id.
QMap<qint64, QJsonObject> byId(const QJsonValue &list)
{
    QMap<qint64, QJsonObject> out;
    for (const QJsonValue &entry : list.toArray()) {
        const QJsonObject object = entry.toObject();
        out.insert(object.value(QStringLiteral("id")).toInteger(), object);
    }
    return out;
}

// Text that is not HH:mm, including an empty string, falls back to 08:00.
QDateTime todayAt(const QString &hhmm)
{
    const QTime time = QTime::fromString(hhmm, QStringLiteral("HH:mm"));
    return QDateTime(QDate::currentDate(), time.isValid() ? time : QTime(8, 0));
}

} // namespace

// The server is the shop's QObject parent, so it both owns the shop and serves as the place to
// find it again. The first call builds the shop from the seed's "shop" object; later calls return
// the same one, with the changes made since.
DevShop &DevShop::of(DevServer &server)
{
    if (auto *shop = server.findChild<DevShop *>(QString(), Qt::FindDirectChildrenOnly))
        return *shop;
    return *new DevShop(server, server.seed().value(QStringLiteral("shop")).toObject());
}

// The order of the steps matters: dishes, tables and members have to be loaded, and pointsPerYuan
// set, before orders are built, because pricing and totals read them.
DevShop::DevShop(DevServer &server, const QJsonObject &seed)
    : QObject(&server)
    , server(server)
{
    features = seed.value(QStringLiteral("features")).toObject();
    tableCategories = seed.value(QStringLiteral("table_categories")).toArray();
    dishCategories = seed.value(QStringLiteral("dish_categories")).toArray();
    tables = byId(seed.value(QStringLiteral("tables")));
    // Iterating by non-const reference edits the stored records. The version starts at 1 and
    // touchTable counts it up.
    for (QJsonObject &t : tables)
        t.insert(QStringLiteral("lock_version"), 1);
    dishes = byId(seed.value(QStringLiteral("dishes")));
    members = byId(seed.value(QStringLiteral("members")));
    cardProducts = byId(seed.value(QStringLiteral("consumption_cards")));
    userCards = byId(seed.value(QStringLiteral("user_cards")));
    couponTemplates = byId(seed.value(QStringLiteral("coupon_templates")));
    coupons = byId(seed.value(QStringLiteral("coupons")));
    // Expiry dates are seeded relative to today, in days.
    const auto inDays = [](QJsonObject &record, const QString &from, const QString &to) {
        if (record.contains(from))
            record.insert(to,
                          stamp(QDateTime(QDate::currentDate().addDays(record.take(from).toInt()), QTime(23, 59, 59))));
    };
    for (QJsonObject &coupon : coupons)
        inDays(coupon, QStringLiteral("expires_in_days"), QStringLiteral("expires_at"));
    for (QJsonObject &card : userCards)
        inDays(card, QStringLiteral("end_in_days"), QStringLiteral("end_at"));
    voucherTemplates = byId(seed.value(QStringLiteral("redemption_templates")));
    vouchers = byId(seed.value(QStringLiteral("vouchers")));
    rooms = byId(seed.value(QStringLiteral("rooms")));
    seckillEvents = byId(seed.value(QStringLiteral("seckill_events")));
    for (QJsonObject &event : seckillEvents) { // periods are seeded relative to now, in hours
        // Counted from the start of the current hour so the periods begin on the hour: at 14:35 an
        // offset of -1 gives 13:00 and an offset of 2 gives 16:00.
        const QDateTime hour = QDateTime(QDate::currentDate(), QTime(QTime::currentTime().hour(), 0));
        event.insert(QStringLiteral("start_time"),
                     stamp(hour.addSecs(3600 * event.take(QStringLiteral("starts_in_hours")).toInt())));
        event.insert(QStringLiteral("end_time"),
                     stamp(hour.addSecs(3600 * event.take(QStringLiteral("ends_in_hours")).toInt())));
    }
    // totals() divides by this, so a zero or negative seed value is raised to 1.
    pointsPerYuan = std::max(1, seed.value(QStringLiteral("points_per_yuan")).toInt(100));

    const QDateTime start = now();
    for (const QJsonValue &entry : seed.value(QStringLiteral("point_records")).toArray()) {
        QJsonObject record = entry.toObject();
        const int daysAgo = record.take(QStringLiteral("days_ago")).toInt();
        // The extra hours grow with the number of records already added, so entries with equal
        // days_ago still get distinct times, the first listed being the latest: one hour back,
        // then two, and so on.
        record.insert(QStringLiteral("created_at"),
                      stamp(start.addDays(-daysAgo).addSecs(-3600 * (pointRecords.size() + 1))));
        pointRecords.append(record);
    }
    // Older history behind the seeded records, so the records sheet has pages to scroll through:
    // lunches earned and a few deductions, refunds and corrections, one or two a day.
    const int history = seed.value(QStringLiteral("point_history")).toInt();
    const QList<qint64> memberIds = members.keys();
    // The loop cycles through the members and through seven kinds of record. Without members it
    // does nothing, which also keeps the modulo from dividing by zero.
    for (int i = 0; i < history && !memberIds.isEmpty(); ++i) {
        const QJsonObject &m = members[memberIds.at(i % memberIds.size())];
        static const char *const kinds[] = {"earn", "earn", "spend", "earn", "refund", "earn", "adjust"};
        static const char *const notes[] = {"堂食消费", "外带消费", "积分抵扣", "包间消费",
                                            "退单返还", "午市消费", "后台调整"};
        const int k = i % 7;
        // The sign follows the kind. Index 2 is a deduction of 100 * (1 + 2 % 3) = 300 points,
        // index 6 a correction of -20 and index 13 one of +50. The remaining kinds earn 12 to 101
        // points, for example 12 + 35 = 47 at index 5.
        const int points = k == 2 ? -100 * (1 + i % 3) : k == 6 ? (i % 2 ? 50 : -20) : 12 + (i * 7) % 90;
        // balance_after is a plausible falling figure held at 0 or above, not a running sum of the
        // points. The dates start eight days back and move back a day after two records: indexes 0
        // and 1 share a day, 2 and 3 the day before it.
        pointRecords.append(QJsonObject{
            {QStringLiteral("id"), nextId()},
            {QStringLiteral("user_weixin_id"), m.value(QStringLiteral("id"))},
            {QStringLiteral("change_type"), QLatin1String(kinds[k])},
            {QStringLiteral("points"), points},
            {QStringLiteral("balance_after"), std::max(0, m.value(QStringLiteral("member_point")).toInt() - 15 * i)},
            {QStringLiteral("note"), QString::fromUtf8(notes[k])},
            {QStringLiteral("user_nickname"), m.value(QStringLiteral("nickname")).toString()},
            {QStringLiteral("created_at"), stamp(start.addDays(-8 - i / 2).addSecs(-3600 * (i % 2 + 2)))},
        });
    }
    // Comparing the texts gives time order because the stamp format is zero-padded and runs from
    // year to second. The list ends up oldest first, which addPointRecord keeps by appending the
    // newest at the end.
    std::sort(pointRecords.begin(), pointRecords.end(), [](const QJsonObject &a, const QJsonObject &b) {
        return a.value(QStringLiteral("created_at")).toString() < b.value(QStringLiteral("created_at")).toString();
    });

    const QJsonObject shift = seed.value(QStringLiteral("current_shift")).toObject();
    if (!shift.isEmpty()) {
        // Begun at its seeded time today, or a minute ago when the back-end starts before that time.
        const QDateTime shiftStart =
            std::max(QDateTime(QDate::currentDate(), QTime(0, 0)),
                     std::min(todayAt(shift.value(QStringLiteral("start_time")).toString()), start.addSecs(-60)));
        shifts.append(QJsonObject{
            {QStringLiteral("id"), nextId()},
            {QStringLiteral("admin_name"), shift.value(QStringLiteral("admin_name")).toString()},
            {QStringLiteral("status"), QStringLiteral("open")},
            {QStringLiteral("start_time"), stamp(shiftStart)},
            {QStringLiteral("end_time"), QString()},
            {QStringLiteral("opening_cash"), shift.value(QStringLiteral("opening_cash")).toDouble()},
            {QStringLiteral("notes"), shift.value(QStringLiteral("notes")).toString()},
        });
    }
    for (const QJsonValue &entry : seed.value(QStringLiteral("past_reports")).toArray()) {
        // Reports are stored under their ISO date, so two with the same days_ago collide and the
        // later one replaces the earlier. The shift times carry hours and minutes in the seed and
        // get the report's date and the seconds added here.
        QJsonObject report = entry.toObject();
        const QString date =
            QDate::currentDate().addDays(-report.take(QStringLiteral("days_ago")).toInt()).toString(Qt::ISODate);
        report.insert(QStringLiteral("date"), date);
        QJsonArray reportShifts;
        for (const QJsonValue &s : report.value(QStringLiteral("shifts")).toArray()) {
            QJsonObject shiftRow = s.toObject();
            for (const QString &key : {QStringLiteral("start_time"), QStringLiteral("end_time")})
                shiftRow.insert(key, date + QLatin1Char(' ') + shiftRow.value(key).toString() + QStringLiteral(":00"));
            reportShifts.append(shiftRow);
        }
        report.insert(QStringLiteral("shifts"), reportShifts);
        pastReports.insert(date, report);
    }

    // Tables that are already busy when the shop opens, and takeout orders waiting for the shop.
    const auto addLines = [this](DevOrder &order, const QJsonArray &items) {
        for (const QJsonValue &entry : items) {
            const QJsonObject item = entry.toObject();
            DevLine line = priceLine(
                dish(item.value(QStringLiteral("dish_id")).toInteger()),
                [&] {
                    QList<qint64> ids;
                    for (const QJsonValue &id : item.value(QStringLiteral("attribute_value_ids")).toArray())
                        ids.append(id.toInteger());
                    return ids;
                }(),
                item.value(QStringLiteral("combo_selections")).toArray());
            line.id = nextId();
            line.quantity = std::max(1, item.value(QStringLiteral("quantity")).toInt(1));
            order.lines.append(line);
        }
    };
    for (const QJsonValue &entry : seed.value(QStringLiteral("open_orders")).toArray()) {
        const QJsonObject seeded = entry.toObject();
        // The reference points into the orders map, so the assignments below change the stored
        // order and nothing needs to be written back.
        DevOrder &order = newOrder(QStringLiteral("hall_food"));
        const QJsonObject &t = table(seeded.value(QStringLiteral("dining_table_id")).toInteger());
        order.tableId = t.value(QStringLiteral("id")).toInteger();
        order.tableName = t.value(QStringLiteral("name")).toString();
        order.peopleCount = seeded.value(QStringLiteral("people_count")).toInt();
        order.remark = seeded.value(QStringLiteral("remark")).toString();
        order.createdAt = start.addSecs(-60 * seeded.value(QStringLiteral("minutes_ago")).toInt());
        addLines(order, seeded.value(QStringLiteral("items")).toArray());
        if (seeded.value(QStringLiteral("status")).toString() == QLatin1String("confirmed")) {
            order.status = QStringLiteral("confirmed");
            // Besides starting the lines, this takes their quantities from stock. A dish that
            // reaches 0 here is marked sold out, and a seeded order further down that uses it
            // would then be refused by priceLine.
            sendToKitchen(order);
            // Replaces the current time that sendToKitchen has just filled in, so the confirmation
            // falls two minutes after the seeded creation time.
            order.confirmedAt = order.createdAt.addSecs(120);
        }
        touchTable(order.tableId);
    }
    for (const QJsonValue &entry : seed.value(QStringLiteral("takeout_orders")).toArray()) {
        const QJsonObject seeded = entry.toObject();
        DevOrder &order = newOrder(QStringLiteral("takeout"));
        order.customerName = seeded.value(QStringLiteral("name")).toString();
        order.customerPhone = seeded.value(QStringLiteral("phone")).toString();
        order.deliveryAddress = seeded.value(QStringLiteral("delivery_address")).toString();
        order.remark = seeded.value(QStringLiteral("remark")).toString();
        order.deliveryStatus = QStringLiteral("pending");
        order.createdAt = start.addSecs(-60 * seeded.value(QStringLiteral("minutes_ago")).toInt());
        addLines(order, seeded.value(QStringLiteral("items")).toArray());
        // A paid order waiting for the shop unless the seed says how far it has come.
        const QString status = seeded.value(QStringLiteral("status")).toString(QStringLiteral("checkouted"));
        order.deliveryStatus = seeded.value(QStringLiteral("delivery_status")).toString(QStringLiteral("pending"));
        order.riderName = seeded.value(QStringLiteral("rider_name")).toString();
        order.deliveryTaskStatus = seeded.value(QStringLiteral("delivery_task_status")).toString();
        if (status != QLatin1String("pending")) {
            // The lines have to be in place first, because the amount is the order's total at this
            // moment. The kind "scan" marks the payment as online, and with the method wxpay that
            // makes it count as refundable through WeChat in totals().
            DevPay &pay = addPay(order, totals(order).total, QStringLiteral("wxpay"), QStringLiteral("scan"));
            pay.methodZh = QStringLiteral("微信（外卖平台）");
            pay.createdAt = order.createdAt;
            order.settledAt = order.createdAt;
        }
        // The status is set directly rather than through settle(), and these lines do not pass
        // through sendToKitchen, so seeded takeout orders leave the stock alone.
        order.status = status;
        // What the shop has accepted has left the kitchen; a closed order's lines are void.
        for (DevLine &line : order.lines) {
            if (status == QLatin1String("cancel"))
                line.status = QStringLiteral("cancel");
            else if (order.deliveryStatus != QLatin1String("pending"))
                line.status = QStringLiteral("completed");
            if (line.status == QLatin1String("completed"))
                line.completedQuantity = line.quantity;
        }
    }
    // Takeaway orders paid at the counter: some still in the kitchen (a few cups of a line already
    // made), some handed out earlier today.
    for (const QJsonValue &entry : seed.value(QStringLiteral("kitchen_orders")).toArray()) {
        const QJsonObject seeded = entry.toObject();
        DevOrder &order = newOrder(QStringLiteral("pickup"));
        order.remark = seeded.value(QStringLiteral("remark")).toString();
        order.createdAt = start.addSecs(-60 * seeded.value(QStringLiteral("minutes_ago")).toInt());
        const QJsonArray items = seeded.value(QStringLiteral("items")).toArray();
        addLines(order, items);
        DevPay &pay = addPay(order, totals(order).total, QStringLiteral("cash"), QStringLiteral("manual"));
        pay.createdAt = order.createdAt;
        order.status = QStringLiteral("checkouted");
        order.settledAt = order.createdAt;
        // Runs before the loop below because it moves pending lines to cooking; the handed-out
        // lines then get their final status. Stock is taken here as well.
        sendToKitchen(order);
        order.confirmedAt = order.createdAt.addSecs(60);
        const bool handedOut = seeded.contains(QStringLiteral("picked_up_minutes_ago"));
        // addLines appends one line per item in the same order, so index i means the same dish in
        // both lists. That is how the seeded "completed" count finds its line.
        for (int i = 0; i < order.lines.size() && i < items.size(); ++i) {
            DevLine &line = order.lines[i];
            line.completedQuantity =
                handedOut ? line.quantity : items.at(i).toObject().value(QStringLiteral("completed")).toInt();
            if (handedOut)
                line.status = QStringLiteral("pick_up");
        }
        if (handedOut)
            order.pickedUpAt = start.addSecs(-60 * seeded.value(QStringLiteral("picked_up_minutes_ago")).toInt());
    }
    seedHistory(seed, start);
}

// These orders are written in their final state: no stock is taken, no points are earned and no
// table version changes. Both sources are first brought into one list of the same JSON shape, so a
// single loop builds the orders.
void DevShop::seedHistory(const QJsonObject &seed, const QDateTime &start)
{
    // Orders of the days before today, for the order history: the seed's own, then filler orders
    // spread over the days, so the history has more than one page.
    QList<QJsonObject> entries;
    for (const QJsonValue &entry : seed.value(QStringLiteral("history_orders")).toArray())
        entries.append(entry.toObject());
    const QJsonObject filler = seed.value(QStringLiteral("history_filler")).toObject();
    const int fillerCount = filler.value(QStringLiteral("count")).toInt();
    // At least 1, since the loop below takes a remainder by it.
    const int fillerDays = std::max(1, filler.value(QStringLiteral("days")).toInt(1));
    const QJsonArray fillerDishes = filler.value(QStringLiteral("dish_ids")).toArray();
    static const QStringList kTypes{QStringLiteral("hall_food"), QStringLiteral("pickup"), QStringLiteral("hall_food"),
                                    QStringLiteral("takeout")};
    static const QStringList kMethods{QStringLiteral("cash"), QStringLiteral("wxpay"), QStringLiteral("alipay"),
                                      QStringLiteral("cash"), QStringLiteral("bankpay")};
    // Everything derives from the index, so the same seed gives the same filler. The list lengths
    // of 4 types, 5 methods and 9 for cancellations share no factor, so the combinations take long
    // to repeat. An empty dish list skips the loop and its modulo by zero.
    for (int i = 0; i < fillerCount && !fillerDishes.isEmpty(); ++i) {
        // The second dish walks the list in steps of seven to vary the pairs: with 10 dishes,
        // index 2 pairs entry 2 with entry (14 + 3) % 10 = 7.
        QJsonArray items{QJsonObject{{QStringLiteral("dish_id"), fillerDishes.at(i % fillerDishes.size())},
                                     {QStringLiteral("quantity"), 1 + i % 3}},
                         QJsonObject{{QStringLiteral("dish_id"), fillerDishes.at((i * 7 + 3) % fillerDishes.size())},
                                     {QStringLiteral("quantity"), 1}}};
        // Times run from 11:00 to 19:59: index 10 gives 370 minutes, so 17:10. Dine-in orders fall
        // on even indexes, so the tables used are 101, 103, 105, 107 and 109. They have to be in
        // the seed once the count reaches them, because table() refuses an unknown id.
        entries.append(QJsonObject{
            {QStringLiteral("days_ago"), 1 + i % fillerDays},
            {QStringLiteral("time"), QTime(11, 0).addSecs(60 * ((i * 37) % 540)).toString(QStringLiteral("HH:mm"))},
            {QStringLiteral("order_type"), kTypes.at(i % kTypes.size())},
            {QStringLiteral("dining_table_id"),
             kTypes.at(i % kTypes.size()) == QLatin1String("hall_food") ? QJsonValue(101 + i % 10) : QJsonValue()},
            {QStringLiteral("status"), i % 9 == 4 ? QStringLiteral("cancel") : QStringLiteral("completed")},
            {QStringLiteral("method"), kMethods.at(i % kMethods.size())},
            {QStringLiteral("items"), items},
        });
    }

    for (const QJsonObject &seeded : std::as_const(entries)) {
        const QString type = seeded.value(QStringLiteral("order_type")).toString(QStringLiteral("hall_food"));
        DevOrder &order = newOrder(type);
        // At least one day back, so a history order never lands on today.
        const QDate day = start.date().addDays(-std::max(1, seeded.value(QStringLiteral("days_ago")).toInt(1)));
        const QTime time = QTime::fromString(seeded.value(QStringLiteral("time")).toString(), QStringLiteral("HH:mm"));
        order.createdAt = QDateTime(day, time.isValid() ? time : QTime(12, 0));
        // newOrder numbered the order with today's date. The date part is swapped for the order's
        // own day and the four-digit sequence is kept.
        order.tradeNo = day.toString(QStringLiteral("yyyyMMdd")) + order.tradeNo.right(4);
        // A null or missing table id reads as 0, which skips the block and leaves the order
        // without a table.
        if (const qint64 tableId = seeded.value(QStringLiteral("dining_table_id")).toInteger()) {
            order.tableId = tableId;
            order.tableName = table(tableId).value(QStringLiteral("name")).toString();
        }
        order.peopleCount =
            seeded.value(QStringLiteral("people_count")).toInt(type == QLatin1String("hall_food") ? 2 : 0);
        order.remark = seeded.value(QStringLiteral("remark")).toString();
        if (type == QLatin1String("takeout")) {
            order.customerName = QStringLiteral("外卖顾客");
            order.deliveryAddress = QStringLiteral("科技园");
            order.deliveryStatus = QStringLiteral("delivered");
            order.deliveryTaskStatus = QStringLiteral("completed");
            order.riderName = QStringLiteral("骑手老马");
        }
        const QJsonArray items = seeded.value(QStringLiteral("items")).toArray();
        for (const QJsonValue &entry : items) {
            const QJsonObject item = entry.toObject();
            // Priced without specifications or set-meal picks, so a history dish must not require
            // a choice: one with an enabled specification group, or a set meal with a minimum
            // pick, would be refused.
            DevLine line = priceLine(dish(item.value(QStringLiteral("dish_id")).toInteger()), {}, {});
            line.id = nextId();
            line.quantity = std::max(1, item.value(QStringLiteral("quantity")).toInt(1));
            line.status = QStringLiteral("completed");
            line.completedQuantity = line.quantity;
            order.lines.append(line);
        }
        const QString status = seeded.value(QStringLiteral("status")).toString(QStringLiteral("completed"));
        // Line cancellations come before the payment is added below, because totals() sums the
        // active lines alone and the paid amount should match what was kept.
        if (status == QLatin1String("cancel")) {
            for (DevLine &line : order.lines) {
                line.status = QStringLiteral("cancel");
                line.completedQuantity = 0;
            }
        } else if (seeded.value(QStringLiteral("cancel_first_line")).toBool() && !order.lines.isEmpty()) {
            order.lines.first().status = QStringLiteral("cancel");
            order.lines.first().completedQuantity = 0;
        }
        order.status = status;
        // A completed order gets one payment for its full total, 40 minutes after it was created.
        // Orders with another status get no payment and no confirmation time.
        if (status == QLatin1String("completed")) {
            DevPay &pay = addPay(order, totals(order).total,
                                 seeded.value(QStringLiteral("method")).toString(QStringLiteral("cash")),
                                 QStringLiteral("manual"));
            pay.createdAt = order.createdAt.addSecs(40 * 60);
            order.confirmedAt = order.createdAt.addSecs(60);
            order.settledAt = pay.createdAt;
        }
    }
}

// Searches with find() because operator[] on a non-const map would quietly create an empty table
// for an unknown id. The returned reference is the stored record, so edits through it take effect
// at once. dish(), member() and order() work the same way.
QJsonObject &DevShop::table(qint64 id)
{
    auto it = tables.find(id);
    if (it == tables.end())
        refuse(QStringLiteral("桌台不存在或已删除"));
    return *it;
}

QJsonObject &DevShop::dish(qint64 id)
{
    auto it = dishes.find(id);
    if (it == dishes.end())
        refuse(QStringLiteral("菜品不存在或已删除"));
    return *it;
}

QJsonObject &DevShop::member(qint64 id)
{
    auto it = members.find(id);
    if (it == members.end())
        refuse(QStringLiteral("会员不存在"));
    return *it;
}

DevOrder &DevShop::order(qint64 id)
{
    auto it = orders.find(id);
    if (it == orders.end())
        refuse(QStringLiteral("订单不存在"));
    return *it;
}

// Line ids are unique across orders, so the search goes through them all and needs no order id.
// The pointer is set on success alone and points into the order's line list; adding or removing
// lines can invalidate it.
DevOrder &DevShop::orderOfLine(qint64 lineId, DevLine **line)
{
    for (DevOrder &o : orders) {
        for (DevLine &l : o.lines) {
            if (l.id == lineId) {
                *line = &l;
                return o;
            }
        }
    }
    refuse(QStringLiteral("这道菜不在订单里了，请刷新"));
}

// The counterpart of orderOfLine for payments. The pointer goes stale when another payment is
// appended to the order, so take what is needed from it before calling addPay.
DevOrder &DevShop::orderOfPay(qint64 payId, DevPay **pay)
{
    for (DevOrder &o : orders) {
        for (DevPay &p : o.pays) {
            if (p.id == payId) {
                *pay = &p;
                return o;
            }
        }
    }
    refuse(QStringLiteral("收款记录不存在"));
}

// Stores the order before the caller has filled it in and returns the stored one. The sequence is
// the number of orders in the map plus one, padded to four digits, so the eighth order gets the
// day followed by 0008. Dine-in orders get no pickup number, being served at a table.
DevOrder &DevShop::newOrder(const QString &orderType)
{
    DevOrder order;
    order.id = nextId();
    order.orderType = orderType;
    order.createdAt = now();
    const int sequence = int(orders.size()) + 1;
    order.tradeNo = order.createdAt.toString(QStringLiteral("yyyyMMdd"))
                    + QStringLiteral("%1").arg(sequence, 4, 10, QLatin1Char('0'));
    if (orderType != QLatin1String("hall_food"))
        order.pickupNo = QString::number(nextPickupNo++);
    return orders.insert(order.id, order).value();
}

// Reductions apply in a fixed order, each to what the previous one left and capped there or
// derived from it. With 10000 fen of dishes, a member at 90 percent leaves 9000, an order discount
// at 80 percent 7200, a 555 coupon 6645 and 300 points at 100 per yuan 6345; rounding to jiao
// drops 5, for a total of 6340.
DevTotals DevShop::totals(const DevOrder &order) const
{
    DevTotals t;
    for (const DevLine &line : order.lines)
        if (line.active())
            t.origin += line.price * line.quantity;

    if (order.memberId && members.contains(*order.memberId)) {
        const QJsonObject &m = members[*order.memberId];
        const QString type = m.value(QStringLiteral("dish_member_discount_type")).toString();
        const double value = m.value(QStringLiteral("dish_member_discount_value")).toDouble();
        // A member without a level gets no discount, even if the record holds a discount type and
        // value.
        if (!m.value(QStringLiteral("dish_member_level_name")).toString().isEmpty()) {
            // The percentage is the share still to pay, not the share taken off: 90 on 5000 fen
            // gives 5000 - 4500 = 500 off. Values of 0 or 100 and beyond are taken as no discount.
            if (type == QLatin1String("percent") && value > 0 && value < 100)
                t.memberDiscount = t.origin - std::llround(double(t.origin) * value / 100.0);
            else if (type == QLatin1String("fixed"))
                t.memberDiscount = std::min(toFen(value), t.origin);
        }
    }
    const Fen base = t.origin - t.memberDiscount;
    // Works on the amount after the member discount, and again the percentage is what remains to
    // be paid: 88 on 10000 fen takes 1200 off. A fixed amount cannot exceed the base.
    if (order.discountType == QLatin1String("percent"))
        t.orderDiscount = base - std::llround(double(base) * order.discountValue / 100.0);
    else if (order.discountType == QLatin1String("amount"))
        t.orderDiscount = std::min(toFen(order.discountValue), base);
    Fen left = base - t.orderDiscount;
    t.coupon = std::min(order.couponFee, left);
    left -= t.coupon;
    // Multiplies before dividing so the integer division loses less than one fen: 250 points at
    // 200 per yuan give 25000 / 200 = 125 fen. The cap at what is left keeps the total from going
    // negative.
    t.points = std::min(Fen(order.pointsDeducted) * 100 / pointsPerYuan, left);
    left -= t.points;
    // Rounding always goes down, in the customer's favour: 1234 fen becomes 1200 in yuan mode and
    // 1230 in jiao mode.
    if (order.roundOffMode == QLatin1String("yuan"))
        t.roundOff = left % 100;
    else if (order.roundOffMode == QLatin1String("jiao"))
        t.roundOff = left % 10;
    t.total = left - t.roundOff;

    for (const DevPay &pay : order.pays) {
        if (!pay.counts())
            continue;
        // Refunds are payments with a negative amount. They lower the net sum but not the gross
        // one, so after paying 5000 and getting 2000 back the net is 3000 and the gross still
        // 5000.
        t.paidNet += pay.amount;
        if (pay.amount > 0)
            t.paidGross += pay.amount;
        if (pay.online && pay.method == QLatin1String("wxpay"))
            t.wechatRefundable += pay.amount;
    }
    t.wechatRefundable = std::max<Fen>(0, t.wechatRefundable);
    // Measured against the gross payments, so a refund does not make the order look unpaid again.
    // An overpaid order owes 0.
    t.notPay = std::max<Fen>(0, t.total - t.paidGross);
    return t;
}

// Brings the order's status in line with its payments and belongs after a change to lines,
// discounts or payments. At most one transition happens per call. The table's version goes up even
// when the status stays; the order's own version is left to touch().
void DevShop::settle(DevOrder &order)
{
    const DevTotals t = totals(order);
    const bool refunded =
        std::any_of(order.pays.cbegin(), order.pays.cend(), [](const DevPay &p) { return p.counts() && p.amount < 0; });
    // An order counts as refunded when refunds have used up the whole net amount; a partial refund
    // keeps the status. The explicit check for a refund keeps an order that simply cost nothing
    // from ending up here.
    if ((order.status == QLatin1String("checkouted") || order.status == QLatin1String("completed")) && refunded
        && t.paidNet <= 0) {
        order.status = QStringLiteral("refunded");
    } else if (order.canEditDishes() && t.paidGross > 0 && t.notPay == 0) {
        sendToKitchen(order);
        order.status = QStringLiteral("checkouted");
        order.settledAt = now();
    } else if (order.status == QLatin1String("checkouted") && t.notPay > 0 && !order.chargeToRoom) {
        order.status = QStringLiteral("confirmed");
    }
    touchTable(order.tableId);
}

// Can be called repeatedly: lines past pending are skipped, so a call after adding dishes starts
// just the new ones. The first confirmation time is kept.
void DevShop::sendToKitchen(DevOrder &order)
{
    for (DevLine &line : order.lines) {
        if (line.status != QLatin1String("pending"))
            continue;
        line.status = QStringLiteral("cooking");
        if (!line.stockTaken && dishes.contains(line.dishId)) {
            QJsonObject &d = dishes[line.dishId];
            // A dish without a stock field is not counted and cannot run out here. For the others
            // the stock stops at 0: 3 left and 5 ordered gives 0, and the dish is marked sold out.
            if (d.contains(QStringLiteral("stock"))) {
                const int stock = std::max(0, d.value(QStringLiteral("stock")).toInt() - line.quantity);
                d.insert(QStringLiteral("stock"), stock);
                if (stock == 0)
                    d.insert(QStringLiteral("sold_out"), true);
            }
            // Remembers that this line has been through the stock step, so it is not deducted
            // again and returnStock knows there is something to give back.
            line.stockTaken = true;
        }
    }
    if (!order.confirmedAt.isValid())
        order.confirmedAt = now();
}

// Lines that never reached the kitchen took no stock and return none. The line is const and its
// flag stays set, so the caller has to call this once per cancelled line.
void DevShop::returnStock(const DevLine &line)
{
    if (!line.stockTaken || !dishes.contains(line.dishId))
        return;
    QJsonObject &dish = dishes[line.dishId];
    if (dish.contains(QStringLiteral("stock")))
        dish.insert(QStringLiteral("stock"), dish.value(QStringLiteral("stock")).toInt() + line.quantity);
}

// Just records the money; the caller runs settle() afterwards to move the status. A refund is
// added with a negative amount. The returned reference lets the caller adjust the label or time,
// but is valid only until the next payment is appended.
DevPay &DevShop::addPay(DevOrder &order, Fen amount, const QString &method, const QString &kind)
{
    DevPay pay;
    pay.id = nextId();
    pay.amount = amount;
    pay.method = method;
    pay.kind = kind;
    // The kind, not the method, decides whether a payment is online: wxpay recorded by hand is
    // not, and so does not add to the amount refundable through WeChat.
    pay.online = kind == QLatin1String("scan") || kind == QLatin1String("qrcode");
    pay.outTradeNo = QStringLiteral("DEV%1%2").arg(order.tradeNo).arg(pay.id);
    pay.createdAt = now();
    order.pays.append(pay);
    return order.pays.last();
}

// The number goes out as lock_version in orderJson, so a client can tell that the order has
// changed since it last read it.
void DevShop::touch(DevOrder &order)
{
    ++order.lockVersion;
}

// Having no table, or one that is no longer known, is fine here, unlike in table(). That lets
// settle() call it for pickup and takeout orders too.
void DevShop::touchTable(std::optional<qint64> tableId)
{
    if (tableId && tables.contains(*tableId)) {
        QJsonObject &t = tables[*tableId];
        t.insert(QStringLiteral("lock_version"), t.value(QStringLiteral("lock_version")).toInt() + 1);
    }
}

// With several active orders on one table this returns the one with the lowest id, as the map runs
// in id order. Orders without a table never match, since an empty optional differs from any id.
std::optional<qint64> DevShop::activeOrderOfTable(qint64 tableId) const
{
    for (const DevOrder &o : orders)
        if (o.tableId == tableId && o.isActive())
            return o.id;
    return std::nullopt;
}

// Derived from the orders on every call; of the stored status only "disable" is heeded, and it
// wins over any orders.
QString DevShop::tableStatus(const QJsonObject &table) const
{
    if (table.value(QStringLiteral("status")).toString() == QLatin1String("disable"))
        return QStringLiteral("disable");
    const qint64 id = table.value(QStringLiteral("id")).toInteger();
    bool checkout = false;
    for (const DevOrder &o : orders) {
        if (o.tableId != id)
            continue;
        // An order still being edited outranks a paid one, so it decides at once. A paid one is
        // merely remembered, because a later order on the same table may still be open.
        if (o.canEditDishes())
            return QStringLiteral("using");
        checkout = checkout || o.status == QLatin1String("checkouted");
    }
    return checkout ? QStringLiteral("checkout") : QStringLiteral("enable");
}

// Changes the balance and writes the matching record together, so the two stay in step; points
// should not be changed on the member directly. Deductions pass negative points. An unknown member
// is refused before anything is written.
void DevShop::addPointRecord(qint64 memberId, const QString &changeType, int points, const QString &note)
{
    QJsonObject &m = member(memberId);
    const int balance = m.value(QStringLiteral("member_point")).toInt() + points;
    m.insert(QStringLiteral("member_point"), balance);
    pointRecords.append(QJsonObject{
        {QStringLiteral("id"), nextId()},
        {QStringLiteral("user_weixin_id"), memberId},
        {QStringLiteral("change_type"), changeType},
        {QStringLiteral("points"), points},
        {QStringLiteral("balance_after"), balance},
        {QStringLiteral("note"), note},
        {QStringLiteral("user_nickname"), m.value(QStringLiteral("nickname")).toString()},
        {QStringLiteral("created_at"), stamp(now())},
    });
}

// Guests without a member record earn nothing. No mark is left on the order, so a second call
// would grant the points again; call it once per order.
void DevShop::earnPoints(DevOrder &order)
{
    if (!order.memberId || !members.contains(*order.memberId))
        return;
    // Based on the net payments, so refunds made before this call reduce it. Fractions of a yuan
    // are dropped: 1299 fen earn 12 points.
    const int earned = int(totals(order).paidNet / 100); // one point per yuan paid
    if (earned > 0)
        addPointRecord(*order.memberId, QStringLiteral("earn"), earned,
                       QStringLiteral("订单 %1 消费").arg(order.tradeNo));
}

// ---- wire forms ----

QJsonObject DevShop::lineJson(const DevLine &line) const
{
    QJsonArray ids;
    for (qint64 id : line.attributeValueIds)
        ids.append(id);
    return QJsonObject{
        {QStringLiteral("id"), line.id},
        {QStringLiteral("dish_id"), line.dishId},
        {QStringLiteral("dish_name"), line.dishName},
        {QStringLiteral("price"), yuan(line.price)},
        {QStringLiteral("quantity"), line.quantity},
        {QStringLiteral("status"), line.status},
        {QStringLiteral("attribute_value_names"), line.attributeValueNames},
        {QStringLiteral("attribute_value_ids"), ids},
        {QStringLiteral("dish_type"), line.dishType},
        {QStringLiteral("combo_extra_fee"), yuan(line.comboExtraFee)},
        {QStringLiteral("combo_items"), line.comboItems},
        {QStringLiteral("completed_quantity"), line.completedQuantity},
    };
}

// A payment's own label takes precedence over the general one for its method, as with the seeded
// platform payments.
QJsonObject DevShop::payJson(const DevPay &pay) const
{
    return QJsonObject{
        {QStringLiteral("id"), pay.id},
        {QStringLiteral("amount"), yuan(pay.amount)},
        {QStringLiteral("payment_method"), pay.method},
        {QStringLiteral("payment_method_zh"), pay.methodZh.isEmpty() ? paymentMethodLabel(pay.method) : pay.methodZh},
        {QStringLiteral("online"), pay.online},
        {QStringLiteral("created_at"), stamp(pay.createdAt)},
    };
}

// The short form serves lists; full adds the lines and payments. Fees come from totals() at the
// time of the call, so the reply always matches the current lines and payments.
QJsonObject DevShop::orderJson(const DevOrder &order, bool full) const
{
    const DevTotals t = totals(order);
    QStringList names;
    int portions = 0;
    for (const DevLine &line : order.lines) {
        if (!line.active())
            continue;
        // The summary and the portion count leave out inactive lines. A quantity above 1 is
        // written behind the name, while a single portion shows the name alone.
        names.append(line.quantity > 1 ? QStringLiteral("%1×%2").arg(line.dishName).arg(line.quantity) : line.dishName);
        portions += line.quantity;
    }
    QJsonObject json{
        {QStringLiteral("id"), order.id},
        {QStringLiteral("status"), order.status},
        {QStringLiteral("lock_version"), order.lockVersion},
        {QStringLiteral("trade_no"), order.tradeNo},
        {QStringLiteral("pickup_no"), order.pickupNo},
        {QStringLiteral("order_type"), order.orderType},
        {QStringLiteral("total_fee"), yuan(t.total)},
        {QStringLiteral("origin_total_fee"), yuan(t.origin)},
        {QStringLiteral("member_discount_fee"), yuan(t.memberDiscount)},
        {QStringLiteral("order_discount_fee"), yuan(t.orderDiscount)},
        {QStringLiteral("round_off_fee"), yuan(t.roundOff)},
        {QStringLiteral("coupon_discount_fee"), yuan(t.coupon)},
        {QStringLiteral("points_deducted"), order.pointsDeducted},
        {QStringLiteral("points_discount_fee"), yuan(t.points)},
        {QStringLiteral("order_discount_type"),
         order.discountType.isEmpty() ? QJsonValue() : QJsonValue(order.discountType)},
        {QStringLiteral("order_discount_value"),
         order.discountType.isEmpty() ? QJsonValue() : QJsonValue(order.discountValue)},
        {QStringLiteral("round_off_mode"),
         order.roundOffMode.isEmpty() ? QJsonValue() : QJsonValue(order.roundOffMode)},
        {QStringLiteral("paid_amount"), yuan(t.paidNet)},
        {QStringLiteral("not_pay"), yuan(t.notPay)},
        {QStringLiteral("wechat_refundable"), yuan(t.wechatRefundable)},
        {QStringLiteral("room_name"), order.roomName},
        {QStringLiteral("remark"), order.remark},
        {QStringLiteral("people_count"), order.peopleCount},
        {QStringLiteral("dining_table_id"), order.tableId ? QJsonValue(*order.tableId) : QJsonValue()},
        {QStringLiteral("dining_table_name"), order.tableName},
        {QStringLiteral("dish_names"), names.join(QStringLiteral("、"))},
        {QStringLiteral("dish_item_count"), portions},
        {QStringLiteral("created_at"), stamp(order.createdAt)},
        {QStringLiteral("charge_to_room"), order.chargeToRoom},
        {QStringLiteral("delivery_status"), order.deliveryStatus},
        {QStringLiteral("name"), order.customerName},
        {QStringLiteral("phone"), order.customerPhone},
        {QStringLiteral("delivery_address"), order.deliveryAddress},
        {QStringLiteral("rider_name"), order.riderName},
        {QStringLiteral("delivery_task_status"), order.deliveryTaskStatus},
        {QStringLiteral("sub_shop_id"), order.subShopId ? QJsonValue(*order.subShopId) : QJsonValue()},
    };
    // A member id that no longer has a record goes out as null, as for an order without a member.
    if (order.memberId && members.contains(*order.memberId)) {
        const QJsonObject &m = members[*order.memberId];
        json.insert(QStringLiteral("member"),
                    QJsonObject{
                        {QStringLiteral("id"), *order.memberId},
                        {QStringLiteral("display_name"), memberName(m)},
                        {QStringLiteral("phone"), m.value(QStringLiteral("phone"))},
                        {QStringLiteral("level_name"), m.value(QStringLiteral("dish_member_level_name"))},
                        {QStringLiteral("member_point"), m.value(QStringLiteral("member_point"))},
                    });
    } else {
        json.insert(QStringLiteral("member"), QJsonValue());
    }
    if (full) {
        QJsonArray lines;
        // Unlike the summary above, the detailed list includes cancelled lines with their status.
        // Payments for which counts() is false are left out, as they are in totals().
        for (const DevLine &line : order.lines)
            lines.append(lineJson(line));
        QJsonArray pays;
        for (const DevPay &pay : order.pays)
            if (pay.counts())
                pays.append(payJson(pay));
        json.insert(QStringLiteral("dish_order_items"), lines);
        json.insert(QStringLiteral("pay_records"), pays);
    }
    return json;
}

// Works on a copy, so the computed status and minutes never end up in the stored table.
// occupied_minutes is null for a table without an active order.
QJsonObject DevShop::tableJson(const QJsonObject &table) const
{
    QJsonObject json = table;
    const QString status = tableStatus(table);
    json.insert(QStringLiteral("status"), status);
    json.insert(QStringLiteral("occupied_minutes"), QJsonValue());
    if (const auto active = activeOrderOfTable(table.value(QStringLiteral("id")).toInteger())) {
        QDateTime since = orders[*active].createdAt;
        // The order found first has the lowest id, which need not be the oldest, as creation times
        // can be set after the order is made. The table counts as occupied since its earliest
        // active order.
        for (const DevOrder &o : orders)
            if (o.tableId == orders[*active].tableId && o.isActive() && o.createdAt < since)
                since = o.createdAt;
        json.insert(QStringLiteral("occupied_minutes"), int(since.secsTo(now()) / 60));
    }
    return json;
}

// Returns the first group that cannot reach its minimum, or an empty string when the set meal can
// be sold. With a minimum of 2 and three dishes of which two are sold out, 1 is available and the
// group blocks the sale. Optional groups never block; a dish that no longer exists counts as
// unavailable.
QString DevShop::comboUnsellableReason(const QJsonObject &dish) const
{
    for (const QJsonValue &g : dish.value(QStringLiteral("combo_groups")).toArray()) {
        const QJsonObject group = g.toObject();
        const int minSelect = group.value(QStringLiteral("min_select")).toInt();
        int available = 0;
        for (const QJsonValue &i : group.value(QStringLiteral("combo_items")).toArray()) {
            const qint64 id = i.toObject().value(QStringLiteral("dish_id")).toInteger();
            if (dishes.contains(id) && !dishes[id].value(QStringLiteral("sold_out")).toBool())
                ++available;
        }
        if (minSelect > 0 && available < minSelect)
            return QStringLiteral("「%1」可选菜品不足，暂不可售").arg(group.value(QStringLiteral("name")).toString());
    }
    return QString();
}

// Adds the category name and, for set meals, the current name and availability of the dishes
// inside, all on a copy. These are looked up per call because sold_out changes as orders reach the
// kitchen.
QJsonObject DevShop::dishJson(const QJsonObject &dish) const
{
    QJsonObject json = dish;
    const qint64 categoryId = dish.value(QStringLiteral("dish_category_id")).toInteger();
    for (const QJsonValue &c : dishCategories)
        if (c.toObject().value(QStringLiteral("id")).toInteger() == categoryId)
            json.insert(QStringLiteral("category_name"), c.toObject().value(QStringLiteral("name")));
    if (dish.value(QStringLiteral("dish_type")).toString() == QLatin1String("combo")) {
        QJsonArray groups;
        for (const QJsonValue &g : dish.value(QStringLiteral("combo_groups")).toArray()) {
            QJsonObject group = g.toObject();
            QJsonArray items;
            for (const QJsonValue &i : group.value(QStringLiteral("combo_items")).toArray()) {
                QJsonObject item = i.toObject();
                const qint64 id = item.value(QStringLiteral("dish_id")).toInteger();
                const bool known = dishes.contains(id);
                item.insert(QStringLiteral("name"),
                            known ? dishes[id].value(QStringLiteral("name")).toString() : QString());
                item.insert(QStringLiteral("available"),
                            known && !dishes[id].value(QStringLiteral("sold_out")).toBool());
                if (!item.contains(QStringLiteral("quantity")))
                    item.insert(QStringLiteral("quantity"), 1);
                items.append(item);
            }
            group.insert(QStringLiteral("combo_items"), items);
            groups.append(group);
        }
        json.insert(QStringLiteral("combo_groups"), groups);
        const QString reason = comboUnsellableReason(dish);
        json.insert(QStringLiteral("combo_sellable"), reason.isEmpty());
        json.insert(QStringLiteral("combo_unsellable_reason"), reason.isEmpty() ? QJsonValue() : QJsonValue(reason));
    }
    return json;
}

QJsonObject DevShop::memberJson(const QJsonObject &member) const
{
    QJsonObject shown = member;
    shown.remove(QStringLiteral("card_user_id")); // the seed's note for the card-holder search
    return shown;
}

// A real name made of blanks counts as missing, so the nickname is used instead.
QString DevShop::memberName(const QJsonObject &member)
{
    const QString realName = member.value(QStringLiteral("real_name")).toString().trimmed();
    return realName.isEmpty() ? member.value(QStringLiteral("nickname")).toString().trimmed() : realName;
}

// Checks a selection against the dish as it is now and returns a priced line, changing nothing in
// the shop. The price is for one portion; the caller still has to set the id and quantity before
// adding the line to an order. Any mismatch is refused.
DevLine DevShop::priceLine(const QJsonObject &dish, const QList<qint64> &valueIds,
                           const QJsonArray &comboSelections) const
{
    const QString name = dish.value(QStringLiteral("name")).toString();
    if (dish.value(QStringLiteral("status")).toString(QStringLiteral("enable")) != QLatin1String("enable"))
        refuse(QStringLiteral("「%1」已下架").arg(name));
    if (dish.value(QStringLiteral("sold_out")).toBool())
        refuse(QStringLiteral("「%1」已沽清").arg(name));

    DevLine line;
    line.dishId = dish.value(QStringLiteral("id")).toInteger();
    line.dishName = name;
    line.dishType = dish.value(QStringLiteral("dish_type")).toString(QStringLiteral("single"));
    const Fen salesPrice = fenOf(dish.value(QStringLiteral("sales_price"))).value_or(0);

    // Specifications: exactly one value of every group that offers a choice; the chosen values'
    // prices replace the dish's price when they add up to anything.
    QList<qint64> remaining = valueIds;
    Fen valuePrices = 0;
    QStringList valueNames;
    for (const QJsonValue &g : dish.value(QStringLiteral("dish_attributes")).toArray()) {
        const QJsonObject group = g.toObject();
        if (group.value(QStringLiteral("status")).toString(QStringLiteral("enable")) != QLatin1String("enable"))
            continue;
        int chosen = 0;
        bool offered = false;
        for (const QJsonValue &v : group.value(QStringLiteral("dish_attribute_values")).toArray()) {
            const QJsonObject value = v.toObject();
            if (value.value(QStringLiteral("status")).toString(QStringLiteral("enable")) != QLatin1String("enable"))
                continue;
            offered = true;
            const qint64 id = value.value(QStringLiteral("id")).toInteger();
            if (!remaining.contains(id))
                continue;
            // Removes every copy, so an id sent twice counts as one choice and its price is added
            // once.
            remaining.removeAll(id);
            ++chosen;
            line.attributeValueIds.append(id);
            valuePrices += fenOf(value.value(QStringLiteral("price"))).value_or(0);
            valueNames.append(value.value(QStringLiteral("name")).toString());
        }
        const QString groupName = group.value(QStringLiteral("name")).toString();
        // A group whose values are all disabled offers nothing and so demands no choice; otherwise
        // the dish could never be ordered.
        if (offered && chosen == 0)
            refuse(QStringLiteral("「%1」请选择「%2」").arg(name, groupName));
        if (chosen > 1)
            refuse(QStringLiteral("「%1」的「%2」只能选一项").arg(name, groupName));
    }
    if (!remaining.isEmpty())
        refuse(QStringLiteral("「%1」的规格已变更，请重新选择").arg(name));
    line.attributeValueNames = valueNames.join(QLatin1Char(','));
    // With a sales price of 2000 and chosen values priced 1800 and 0 the line costs 1800; if the
    // values are all priced 0 it stays at 2000.
    line.price = valuePrices != 0 ? valuePrices : salesPrice;

    if (line.dishType != QLatin1String("combo")) {
        if (!comboSelections.isEmpty())
            refuse(QStringLiteral("「%1」不是套餐").arg(name));
        return line;
    }

    // Set meal: every group within its limits, only available dishes, surcharges added once per pick.
    const QString reason = comboUnsellableReason(dish);
    if (!reason.isEmpty())
        refuse(reason);
    QMap<qint64, QList<qint64>> picks;
    for (const QJsonValue &s : comboSelections) {
        const QJsonObject selection = s.toObject();
        QList<qint64> ids;
        for (const QJsonValue &id : selection.value(QStringLiteral("dish_ids")).toArray())
            ids.append(id.toInteger());
        // Appends rather than assigns, so a group sent in two parts is merged and its limits are
        // checked on the combined picks.
        picks[selection.value(QStringLiteral("group_id")).toInteger()] += ids;
    }
    const QJsonArray groups = dish.value(QStringLiteral("combo_groups")).toArray();
    // The loop further down visits the dish's own groups, so picks for a group that does not exist
    // would go unnoticed without this check.
    for (auto it = picks.cbegin(); it != picks.cend(); ++it) {
        const bool known = std::any_of(groups.begin(), groups.end(), [&](const QJsonValue &g) {
            return g.toObject().value(QStringLiteral("id")).toInteger() == it.key();
        });
        if (!known)
            refuse(QStringLiteral("「%1」的套餐内容已变更，请重新选择").arg(name));
    }
    for (const QJsonValue &g : groups) {
        const QJsonObject group = g.toObject();
        const qint64 groupId = group.value(QStringLiteral("id")).toInteger();
        const QString groupName = group.value(QStringLiteral("name")).toString();
        // A group without picks gives an empty list, which then fails if the group has a minimum.
        const QList<qint64> picked = picks.value(groupId);
        const int minSelect = group.value(QStringLiteral("min_select")).toInt();
        const int maxSelect = group.value(QStringLiteral("max_select")).toInt();
        if (picked.size() < minSelect)
            refuse(QStringLiteral("请选择「%1」").arg(groupName));
        // A missing or negative max_select counts as 0, so any pick in such a group is refused.
        if (picked.size() > std::max(0, maxSelect))
            refuse(QStringLiteral("「%1」最多选 %2 项").arg(groupName).arg(maxSelect));
        for (qint64 dishId : picked) {
            QJsonObject item;
            for (const QJsonValue &i : group.value(QStringLiteral("combo_items")).toArray())
                if (i.toObject().value(QStringLiteral("dish_id")).toInteger() == dishId)
                    item = i.toObject();
            // An empty item means the picked dish is not offered in this group. The same dish
            // twice in one group is refused as well, so picks cannot be doubled to reach the
            // minimum.
            if (item.isEmpty() || picked.count(dishId) > 1)
                refuse(QStringLiteral("「%1」的套餐内容已变更，请重新选择").arg(name));
            // value() gives an empty object for an unknown dish, so a removed dish is refused
            // together with the sold-out ones.
            const QJsonObject part = dishes.value(dishId);
            if (part.isEmpty() || part.value(QStringLiteral("sold_out")).toBool())
                refuse(QStringLiteral("套餐里的「%1」已沽清，请换一个")
                           .arg(part.value(QStringLiteral("name")).toString()));
            line.comboExtraFee += fenOf(item.value(QStringLiteral("extra_price"))).value_or(0);
            line.comboItems.append(QJsonObject{
                {QStringLiteral("dish_id"), dishId},
                {QStringLiteral("group_id"), groupId},
                {QStringLiteral("group_name"), groupName},
                {QStringLiteral("name"), part.value(QStringLiteral("name")).toString()},
                {QStringLiteral("quantity"), item.value(QStringLiteral("quantity")).toInt(1)},
            });
        }
    }
    // Replaces the price set above: a set meal starts from its sales price, so 5800 with picks
    // surcharged 300 and 0 comes to 6100. comboExtraFee is already contained in the price and must
    // not be added again.
    line.price = salesPrice + line.comboExtraFee;
    return line;
}
