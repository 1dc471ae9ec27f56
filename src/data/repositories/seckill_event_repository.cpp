/*
 * Lists, creates and changes flash-sale events, all under one path. create and update wrap their
 * fields in a "seckill_event" object and read the answer back as an event, so an answer without an
 * object throws. disable has no request of its own but goes through update. Both writers format
 * times with _stamp, which keeps the text form in one place.
 */
#include "data/repositories/seckill_event_repository.h"

#include "core/api/api_client.h"
#include "data/repositories/repository_support.h"

using namespace RepositorySupport;

namespace {

const QString kEvents = QStringLiteral("/seckill_events");

} // namespace

SeckillEventRepository::SeckillEventRepository(ApiClient *api, QObject *parent)
    : QObject(parent)
    , m_api(api)
{
}

QCoro::Task<QList<SeckillEvent>> SeckillEventRepository::events()
{
    ApiQuery query;
    query.add(QStringLiteral("page"), 1).add(QStringLiteral("size"), 50);
    const ApiList list = co_await m_api->getList(canteenPath(kEvents), query);
    co_return records<SeckillEvent>(list.data);
}

QCoro::Task<SeckillEvent> SeckillEventRepository::create(qint64 dishId, double seckillPrice, qint64 stock,
                                                         qint64 perUserLimit, QDateTime startTime, QDateTime endTime)
{
    // All six fields are sent here, unlike in update; the dish goes out under the key "target_id".
    JsonBody event;
    event.set(QStringLiteral("target_id"), dishId)
        .set(QStringLiteral("seckill_price"), BodyValue::money(seckillPrice))
        .set(QStringLiteral("stock"), stock)
        .set(QStringLiteral("per_user_limit"), perUserLimit)
        .set(QStringLiteral("start_time"), _stamp(startTime))
        .set(QStringLiteral("end_time"), _stamp(endTime));
    JsonBody body;
    body.set(QStringLiteral("seckill_event"), event);
    const QJsonValue data = co_await m_api->postData(canteenPath(kEvents), body);
    co_return SeckillEvent::fromJson(requireObject(data, QStringLiteral("create")));
}

QCoro::Task<SeckillEvent> SeckillEventRepository::update(qint64 id, SeckillEventChanges changes)
{
    // The tests below ask whether a field was given, not what it holds: a stock of 0 is sent,
    // while an unset stock leaves the key out.
    JsonBody event;
    if (changes.dishId)
        event.set(QStringLiteral("target_id"), *changes.dishId);
    if (changes.seckillPrice)
        event.set(QStringLiteral("seckill_price"), BodyValue::money(*changes.seckillPrice));
    if (changes.stock)
        event.set(QStringLiteral("stock"), *changes.stock);
    if (changes.perUserLimit)
        event.set(QStringLiteral("per_user_limit"), *changes.perUserLimit);
    if (changes.startTime)
        event.set(QStringLiteral("start_time"), _stamp(*changes.startTime));
    if (changes.endTime)
        event.set(QStringLiteral("end_time"), _stamp(*changes.endTime));
    if (changes.status)
        event.set(QStringLiteral("status"), *changes.status);
    JsonBody body;
    body.set(QStringLiteral("seckill_event"), event);
    const QJsonValue data =
        co_await m_api->putData(canteenPath(kEvents + QLatin1Char('/') + QString::number(id)), body);
    co_return SeckillEvent::fromJson(requireObject(data, QStringLiteral("update")));
}

QCoro::Task<SeckillEvent> SeckillEventRepository::disable(qint64 id)
{
    // The other fields stay unset, so the request carries the status alone and leaves prices and
    // times unmentioned.
    SeckillEventChanges changes;
    changes.status = QStringLiteral("disabled");
    co_return co_await update(id, changes);
}

QString SeckillEventRepository::_stamp(const QDateTime &time)
{
    // Converted before the date is taken, since the shift can change the day: 20:05:42 UTC on 8
    // March 2026 becomes "2026-03-09 04:05:00" on a desk at UTC+8. Seconds are cut off, not
    // rounded.
    const QDateTime local = time.toLocalTime();
    const QDate date = local.date();
    const QTime clock = local.time();
    return QString::number(date.year()) + QLatin1Char('-') + _two(date.month()) + QLatin1Char('-') + _two(date.day())
           + QLatin1Char(' ') + _two(clock.hour()) + QLatin1Char(':') + _two(clock.minute()) + QStringLiteral(":00");
}

QString SeckillEventRepository::_two(int number)
{
    // Pads to a minimum width of two in base 10: 8 gives "08" and 12 stays "12".
    return QStringLiteral("%1").arg(number, 2, 10, QLatin1Char('0'));
}
