/*
 * Reads a flash sale from the back-end's JSON and words it for the screen. fromJson fills an event
 * through the strict readers and sends only the two times through the lenient _timeFromText. The
 * display methods then work from the stored fields and change nothing. subtitle is put together
 * from priceZh, originPriceZh and salesZh, and periodZh from displayStamp, so a change to one of
 * these parts shows in the combined text too.
 */
#include "data/models/seckill_event.h"

#include "core/utils/money.h"
#include "data/models/json_read.h"

#include <QStringList>

#include <cmath>

SeckillEvent SeckillEvent::fromJson(const QJsonObject &json)
{
    using namespace JsonRead;
    SeckillEvent event;
    event.id = strictNumberInt(json.value(u"id"), QStringLiteral("id"));
    event.dishId = strictNumberInt(json.value(u"dish_id"), QStringLiteral("dish_id"));
    event.dishName = strictText(json.value(u"dish_name"), QStringLiteral("dish_name"));
    event.seckillPrice = strictNumberMoney(json.value(u"seckill_price"), QStringLiteral("seckill_price"));
    event.originPrice = strictNumberMoney(json.value(u"origin_price"), QStringLiteral("origin_price"));
    event.stock = strictNumberInt(json.value(u"stock"), QStringLiteral("stock"));
    event.soldCount = strictNumberInt(json.value(u"sold_count"), QStringLiteral("sold_count"));
    event.perUserLimit = strictNumberInt(json.value(u"per_user_limit"), QStringLiteral("per_user_limit"));
    // No field name is passed for the times because a bad time does not fail the read: the event
    // is still returned, with that end left empty.
    event.startTime = _timeFromText(json.value(u"start_time"));
    event.endTime = _timeFromText(json.value(u"end_time"));
    event.status = strictText(json.value(u"status"), QStringLiteral("status"), QStringLiteral("pending"));
    return event;
}

std::optional<QDateTime> SeckillEvent::_timeFromText(const QJsonValue &value)
{
    if (!value.isString())
        return std::nullopt;
    QString text = value.toString().trimmed();
    if (text.isEmpty())
        return std::nullopt;
    // "2026-03-09 08:05:00" is ISO 8601 with a blank for the "T"; without a zone it is local time.
    const qsizetype blank = text.indexOf(u' ');
    // Only the first blank is replaced, which is why the text is trimmed beforehand: a leading
    // blank would otherwise take the "T". A text that already has its "T" and no blank passes
    // unchanged.
    if (blank >= 0)
        text[blank] = u'T';
    const QDateTime time = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!time.isValid())
        return std::nullopt;
    return time;
}

QString SeckillEvent::_saleAmountText(double amount)
{
    // The finite test comes first because truncating infinity gives infinity again, which would
    // pass as a whole amount. 12.0 gives "12", while 9.9 goes on to Money::text.
    if (std::isfinite(amount) && std::trunc(amount) == amount) {
        // A whole amount without decimals; the sign of a negative zero is not shown.
        return amount == 0.0 ? QStringLiteral("0") : QString::number(amount, 'f', 0);
    }
    return Money::text(amount);
}

QString SeckillEvent::displayStamp(const QDateTime &time)
{
    // Day and hour are both taken from the converted value, since the conversion can move a time
    // past midnight into another date.
    const QDateTime local = time.toLocalTime();
    return QStringLiteral("%1-%2").arg(local.date().month()).arg(local.date().day(), 2, 10, QLatin1Char('0')) + u' '
           + local.time().toString(QStringLiteral("HH:mm"));
}

// The three status checks compare exactly, so "pending" or an unknown status answers false to all
// of them.
bool SeckillEvent::isActive() const
{
    return status == QLatin1String("active");
}

bool SeckillEvent::isFinished() const
{
    return status == QLatin1String("finished");
}

bool SeckillEvent::isDisabled() const
{
    return status == QLatin1String("disabled");
}

QString SeckillEvent::priceZh() const
{
    return QStringLiteral("¥") + _saleAmountText(seckillPrice);
}

QString SeckillEvent::originPriceZh() const
{
    // An equal price is no reduction: 15 against 15 gives an empty text, which subtitle then
    // leaves out together with its separator.
    if (originPrice > 0 && originPrice > seckillPrice)
        return QStringLiteral("原价 ¥") + _saleAmountText(originPrice);
    return QString();
}

QString SeckillEvent::salesZh() const
{
    return QStringLiteral("已售 %1 / %2").arg(soldCount).arg(stock);
}

QString SeckillEvent::subtitle() const
{
    QStringList parts{priceZh()};
    const QString origin = originPriceZh();
    if (!origin.isEmpty())
        parts.append(origin);
    parts.append(salesZh());
    return parts.join(QStringLiteral(" · "));
}

QString SeckillEvent::periodZh() const
{
    // Both ends are tested before they are dereferenced below; a sale with only one known end is
    // shown as having no time.
    if (!startTime || !endTime)
        return QStringLiteral("未设置时间");
    return displayStamp(*startTime) + QStringLiteral(" ~ ") + displayStamp(*endTime);
}
