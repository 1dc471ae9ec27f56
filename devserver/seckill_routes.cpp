// Flash-sale events: list, create, change, switch off and on again.
#include "dev_shop.h"

#include <limits>

namespace {

// The stored event with its status as of now: a disabled event stays disabled, any other follows
// its period.
QJsonObject eventJson(const DevShop &shop, const QJsonObject &event)
{
    QJsonObject json = event;
    // The stored flag stays on the server side; the client learns of it only through the status
    // put in below.
    json.remove(QStringLiteral("disabled"));
    // The name is looked up for every reply instead of being stored with the event, so a renamed
    // dish shows its current name.
    const QString name =
        shop.dishes.value(event.value(QStringLiteral("dish_id")).toInteger()).value(QStringLiteral("name")).toString();
    json.insert(QStringLiteral("dish_name"), name);
    QString status = QStringLiteral("active");
    const QDateTime start = timeOf(event.value(QStringLiteral("start_time")));
    const QDateTime end = timeOf(event.value(QStringLiteral("end_time")));
    // The order of the tests matters: disabled wins over the period, and an event that has not
    // begun is pending whatever its stock. The start is inclusive and the end exclusive, so an
    // event from 10:00 to 12:00 is active at 10:00 and finished at 12:00. Selling out ends it
    // early: 10 sold of a stock of 10 is finished even with hours left.
    if (event.value(QStringLiteral("disabled")).toBool())
        status = QStringLiteral("disabled");
    else if (start.isValid() && shop.now() < start)
        status = QStringLiteral("pending");
    else if ((end.isValid() && shop.now() >= end)
             || event.value(QStringLiteral("sold_count")).toInt() >= event.value(QStringLiteral("stock")).toInt())
        status = QStringLiteral("finished");
    json.insert(QStringLiteral("status"), status);
    return json;
}

// Applies the given fields of a create or update body to event, checking each.
void apply(DevShop &shop, QJsonObject &event, const QJsonObject &changes)
{
    if (changes.contains(QStringLiteral("target_id"))) {
        const QJsonObject &dish = shop.dish(changes.value(QStringLiteral("target_id")).toInteger());
        event.insert(QStringLiteral("dish_id"), dish.value(QStringLiteral("id")));
        // The origin price is a copy taken now. A later change of the dish's own price does not
        // reach the event until a body sends target_id again.
        event.insert(QStringLiteral("origin_price"), dish.value(QStringLiteral("sales_price")).toDouble());
    }
    if (changes.contains(QStringLiteral("seckill_price"))) {
        // A price that yields no value becomes 0 and so falls under the same refusal as zero or a
        // negative one.
        const Fen price =
            requestFen(changes.value(QStringLiteral("seckill_price")), QStringLiteral("seckill_price")).value_or(0);
        if (price <= 0)
            refuse(QStringLiteral("秒杀价需大于 0"));
        event.insert(QStringLiteral("seckill_price"), yuan(price));
    }
    for (const char *key : {"stock", "per_user_limit"}) {
        const QString name = QLatin1String(key);
        if (!changes.contains(name))
            continue;
        // toInt gives -1 for a whole number beyond an int too: that one is refused for what it is.
        if (changes.value(name).toDouble() > std::numeric_limits<int>::max())
            refuse(QStringLiteral("参数 %1 超出范围").arg(name));
        // A fraction such as 2.5, or a number sent as text, also gives -1 and is refused below as
        // less than one.
        const int value = changes.value(name).toInt(-1);
        if (value < 1)
            refuse(name == QLatin1String("stock") ? QStringLiteral("库存需至少 1 份")
                                                  : QStringLiteral("每人限购需至少 1 份"));
        event.insert(name, value);
    }
    for (const char *key : {"start_time", "end_time"}) {
        const QString name = QLatin1String(key);
        if (!changes.contains(name))
            continue;
        const QDateTime time = timeOf(changes.value(name));
        if (!time.isValid())
            refuse(QStringLiteral("时间格式不对：%1").arg(changes.value(name).toString()));
        // The time is stored as stamp writes it, not as it was sent, so stored events share one
        // format.
        event.insert(name, stamp(time));
    }
    // Only these two can be set; pending and finished are worked out in eventJson. Sending active
    // merely clears the flag, so the reply may still say pending or finished.
    if (changes.contains(QStringLiteral("status"))) {
        const QString status = changes.value(QStringLiteral("status")).toString();
        if (status != QLatin1String("disabled") && status != QLatin1String("active"))
            refuse(QStringLiteral("不支持的状态：%1").arg(status));
        event.insert(QStringLiteral("disabled"), status == QLatin1String("disabled"));
    }
    // Both closing checks look at the merged event, not at the body. An update with only an
    // end_time of 09:00 is thus refused against a stored start of 10:00, and so is an equal time.
    // Likewise a new target_id alone is refused if the dish costs 10 and the stored flash price is
    // 12.
    if (timeOf(event.value(QStringLiteral("start_time"))) >= timeOf(event.value(QStringLiteral("end_time"))))
        refuse(QStringLiteral("结束时间需晚于开始时间"));
    if (event.value(QStringLiteral("seckill_price")).toDouble()
        >= event.value(QStringLiteral("origin_price")).toDouble())
        refuse(QStringLiteral("秒杀价需低于原价"));
}

DevResponse list(DevShop &shop, const DevCall &call)
{
    QList<QJsonObject> rows;
    // The list needs a name of its own: both iterators of the loop must come from the same list,
    // and each call of values() makes a new one.
    const QList<QJsonObject> events = shop.seckillEvents.values();
    for (auto it = events.crbegin(); it != events.crend(); ++it) // newest first
        rows.append(eventJson(shop, *it));
    return pageOf(rows, call.page(), call.perPage(QStringLiteral("size"), 50));
}

DevResponse create(DevShop &shop, const DevCall &call)
{
    const QJsonObject changes = call.value(QStringLiteral("seckill_event")).toObject();
    // apply skips fields that are absent, which suits an update but would let an incomplete event
    // through here, so presence is checked first.
    for (const char *key : {"target_id", "seckill_price", "stock", "per_user_limit", "start_time", "end_time"})
        if (!changes.contains(QLatin1String(key)))
            refuse(QStringLiteral("缺少参数 %1").arg(QLatin1String(key)));
    // The id and sold_count are set here and cannot come from the body, as apply takes over only
    // the fields it knows.
    QJsonObject event{{QStringLiteral("id"), shop.nextId()}, {QStringLiteral("sold_count"), 0}};
    apply(shop, event, changes);
    shop.seckillEvents.insert(event.value(QStringLiteral("id")).toInteger(), event);
    return DevResponse::ok(eventJson(shop, event));
}

DevResponse update(DevShop &shop, const DevCall &call)
{
    const qint64 id = call.pathId();
    // This must come before the lookup with [], which would add an empty event under an unknown
    // id.
    if (!shop.seckillEvents.contains(id))
        refuse(QStringLiteral("秒杀活动不存在"));
    // The changes go into a copy that is put back only once apply has returned, so a refusal
    // halfway through leaves the stored event untouched.
    QJsonObject event = shop.seckillEvents[id];
    apply(shop, event, call.value(QStringLiteral("seckill_event")).toObject());
    shop.seckillEvents.insert(id, event);
    return DevResponse::ok(eventJson(shop, event));
}

} // namespace

// The handlers have no name outside this file, so this object is the only way to them. PUT serves
// both editing and switching off and on, since the status is just another field for apply.
static DevRoutes seckillRoutes([](DevServer &server) {
    shopRoute(server, "GET", canteenPath(QStringLiteral("/seckill_events")), list);
    shopRoute(server, "POST", canteenPath(QStringLiteral("/seckill_events")), create);
    shopRoute(server, "PUT", canteenPath(QStringLiteral("/seckill_events/:id")), update);
});
