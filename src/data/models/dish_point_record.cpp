/*
 * Reads one points change from JSON and supplies its type label and signed amount as display text,
 * both worked out from the stored fields on each call.
 */
#include "data/models/dish_point_record.h"

#include "data/models/json_read.h"

#include <QHash>

DishPointRecord DishPointRecord::fromJson(const QJsonObject &json)
{
    using namespace JsonRead;
    DishPointRecord record;
    record.changeType = toText(json.value(u"change_type"));
    record.points = toInt(json.value(u"points"));
    record.balanceAfter = toInt(json.value(u"balance_after"));
    record.note = toText(json.value(u"note"));
    record.userNickname = toText(json.value(u"user_nickname"));
    record.createdAt = toText(json.value(u"created_at"));
    return record;
}

QString DishPointRecord::typeText() const
{
    static const QHash<QString, QString> labels{
        {QStringLiteral("earn"), QStringLiteral("消费获得")},   {QStringLiteral("spend"), QStringLiteral("积分抵扣")},
        {QStringLiteral("refund"), QStringLiteral("退款返还")}, {QStringLiteral("expire"), QStringLiteral("过期作废")},
        {QStringLiteral("adjust"), QStringLiteral("人工调整")},
    };
    // An unknown or empty type gets a general label, so this method never returns the raw key.
    return labels.value(changeType, QStringLiteral("积分变动"));
}

QString DishPointRecord::signedPoints() const
{
    // Only gains need a sign added: 20 gives "+20", -20 already prints as "-20", and 0 stays "0".
    if (points >= 1)
        return u'+' + QString::number(points);
    return QString::number(points);
}
