/*
 * Reads tables and their categories from JSON and answers questions about a table from the stored
 * fields. The status stays the back-end's text, and each predicate compares it with one exact
 * word, so at most one of them holds and an unknown status satisfies none. The seat text is built
 * from the two limits on each call.
 */
#include "data/models/dining_table.h"

#include "data/models/json_read.h"

DiningTable DiningTable::fromJson(const QJsonObject &json)
{
    using namespace JsonRead;
    DiningTable table;
    table.id = toInt(json.value(u"id"));
    table.name = toText(json.value(u"name"));
    table.status = toText(json.value(u"status"), QStringLiteral("enable"));
    table.minPeople = toInt(json.value(u"min_people"));
    table.maxPeople = toInt(json.value(u"max_people"));
    table.lockVersion = toInt(json.value(u"lock_version"));
    // Stays optional so that a table without a time differs from one opened 0 minutes ago.
    table.occupiedMinutes = toOptionalInt(json.value(u"occupied_minutes"));
    return table;
}

bool DiningTable::isFree() const
{
    return status == QLatin1String("enable");
}

bool DiningTable::isOccupied() const
{
    return status == QLatin1String("using");
}

bool DiningTable::isCheckoutPending() const
{
    return status == QLatin1String("checkout");
}

bool DiningTable::isDisabled() const
{
    return status == QLatin1String("disable");
}

QString DiningTable::seatText() const
{
    if (minPeople <= 0 && maxPeople <= 0)
        return QString();
    // A maximum of 0 or less means no upper limit: 4 and 0 give "4 人起".
    if (maxPeople <= 0)
        return QStringLiteral("%1 人起").arg(minPeople);
    // A table with only a maximum still shows its range from 0.
    return QStringLiteral("%1-%2 人").arg(minPeople).arg(maxPeople);
}

DiningTableCategory DiningTableCategory::fromJson(const QJsonObject &json)
{
    using namespace JsonRead;
    DiningTableCategory category;
    category.id = toInt(json.value(u"id"));
    category.name = toText(json.value(u"name"));
    return category;
}
