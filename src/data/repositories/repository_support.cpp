/*
 * Turns ids and tails into request paths, adds the session's sub-shop to a query or body, and
 * checks the kind of an answer's data before a model reads it. The three object readers differ
 * just in how they take null or missing data; other kinds reach requireObject, which throws
 * through malformed. No state is kept here: the sub-shop is looked up again at each call.
 */
#include "data/repositories/repository_support.h"

#include "core/api/api_client.h"
#include "core/storage/session_store.h"
#include "data/models/model_read_error.h"

namespace RepositorySupport {

namespace {

QString kindName(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Null: return QStringLiteral("null");
    case QJsonValue::Undefined: return QStringLiteral("missing");
    case QJsonValue::Bool: return QStringLiteral("a flag");
    case QJsonValue::Double: return QStringLiteral("a number");
    case QJsonValue::String: return QStringLiteral("a text");
    case QJsonValue::Array: return QStringLiteral("a list");
    case QJsonValue::Object: return QStringLiteral("an object");
    }
    return QString();
}

// requireObject(null, "create") ends here with "create: the answer holds null, not an object". The
// two-argument arg fills both places in one pass, so a percent sign inside what stays as it is.
[[noreturn]] void malformed(const QJsonValue &data, const QString &what)
{
    throw ModelReadError(QStringLiteral("%1: the answer holds %2, not an object").arg(what, kindName(data)));
}

} // namespace

QString canteenPath(const QString &tail)
{
    return QLatin1String(kCanteenBase) + tail;
}

QString orderPath(qint64 orderId, const QString &tail)
{
    // The tail brings its own slash: order 7 with "/x" gives "/dish_orders/7/x" after the base.
    return canteenPath(QStringLiteral("/dish_orders/") + QString::number(orderId) + tail);
}

QString itemPath(qint64 itemId, const QString &tail)
{
    return canteenPath(QStringLiteral("/dish_order_items/") + QString::number(itemId) + tail);
}

std::optional<qint64> currentSubShop(const ApiClient *api)
{
    // A null client and a client without a session both count as no sub-shop, so addSubShop leaves
    // the key out instead of sending null.
    const SessionStore *session = api ? api->session() : nullptr;
    return session ? session->subShopId() : std::nullopt;
}

void addSubShop(ApiQuery &query, const ApiClient *api)
{
    if (const auto subShop = currentSubShop(api))
        query.add(QStringLiteral("sub_shop_id"), *subShop);
}

void addSubShop(JsonBody &body, const ApiClient *api)
{
    if (const auto subShop = currentSubShop(api))
        body.set(QStringLiteral("sub_shop_id"), *subShop);
}

std::optional<QString> trimmedText(const QString &text)
{
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

BodyArray integers(const QList<qint64> &values)
{
    BodyArray array;
    for (qint64 value : values)
        array.append(value);
    return array;
}

QJsonObject requireObject(const QJsonValue &data, const QString &what)
{
    if (!data.isObject())
        malformed(data, what);
    return data.toObject();
}

QJsonObject objectOrEmpty(const QJsonValue &data, const QString &what)
{
    // Undefined is what QJsonObject::value gives for an absent key, so an absent key and an
    // explicit null are read alike.
    if (data.isNull() || data.isUndefined())
        return {};
    return requireObject(data, what);
}

std::optional<QJsonObject> optionalObject(const QJsonValue &data, const QString &what)
{
    if (data.isNull() || data.isUndefined())
        return std::nullopt;
    return requireObject(data, what);
}

} // namespace RepositorySupport
