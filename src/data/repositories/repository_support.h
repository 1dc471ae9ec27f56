#pragma once

#include "core/api/api_list.h"
#include "core/api/json_writer.h"
#include "core/api/query.h"
#include "data/models/json_read.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

class ApiClient;

// What the repositories share: path prefixes, the sub-shop key, and the few ways an answer's
// "data" is taken apart. Anything an answer cannot give is a ModelReadError, never an
// ApiException: the guards that show back-end messages let it pass.
namespace RepositorySupport {

inline constexpr auto kCanteenBase = "/api/merchant/canteen/v1";
inline constexpr auto kCardBase = "/api/merchant/consumption_card/v1";
inline constexpr auto kCommonBase = "/api/merchant/common/v1";

// kCanteenBase followed by tail ("/dish_orders").
QString canteenPath(const QString &tail);
// kCanteenBase + "/dish_orders/<orderId>" + tail.
QString orderPath(qint64 orderId, const QString &tail = QString());
// kCanteenBase + "/dish_order_items/<itemId>" + tail.
QString itemPath(qint64 itemId, const QString &tail = QString());

// The sub-shop of api's session as it is at this moment, when one is set.
std::optional<qint64> currentSubShop(const ApiClient *api);
// Appends "sub_shop_id" when api's session has a sub-shop.
void addSubShop(ApiQuery &query, const ApiClient *api);
void addSubShop(JsonBody &body, const ApiClient *api);

// The text trimmed, or none when nothing is left.
std::optional<QString> trimmedText(const QString &text);

// Integers as a JSON array.
BodyArray integers(const QList<qint64> &values);

// "data" that a record is read from: it must be an object; anything else (null included) throws
// ModelReadError naming what.
QJsonObject requireObject(const QJsonValue &data, const QString &what);
// "data" read as a map: an object as it is, null or missing as an empty object; any other kind
// throws ModelReadError naming what.
QJsonObject objectOrEmpty(const QJsonValue &data, const QString &what);
// "data" read as an optional object: an object, none for null or missing; any other kind throws.
std::optional<QJsonObject> optionalObject(const QJsonValue &data, const QString &what);

// The records of a list answer: its JSON-object entries read by T::fromJson, others skipped (the
// models' own list reader; an array never fails it).
template<typename T> QList<T> records(const QJsonArray &entries)
{
    return JsonRead::toList<T>(entries, QString());
}

} // namespace RepositorySupport
