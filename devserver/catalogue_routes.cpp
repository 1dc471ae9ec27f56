// Catalogue of the demo shop: tables and their categories, dishes and their categories, the shop's
// feature switches and the sold-out switch of a dish.
#include "dev_shop.h"

namespace {

// An element that is not a JSON object becomes an empty row instead of being dropped, so the list
// stays as long as the array.
QList<QJsonObject> rowsOf(const QJsonArray &array)
{
    QList<QJsonObject> rows;
    for (const QJsonValue &v : array)
        rows.append(v.toObject());
    return rows;
}

DevResponse tables(DevShop &shop, const DevCall &call)
{
    // Both filters are optional and combine: without a category id or a name, that test is skipped
    // and the table stays in.
    const auto categoryId = call.queryInt(QStringLiteral("dining_table_category_id"));
    const QString name = call.query(QStringLiteral("dining_table_name")).trimmed();
    QList<QJsonObject> rows;
    for (const QJsonObject &table : shop.tables) {
        if (categoryId && table.value(QStringLiteral("dining_table_category_id")).toInteger() != *categoryId)
            continue;
        // The name matches anywhere and in either case, so "a1" finds both "A1" and "A12".
        if (!name.isEmpty() && !table.value(QStringLiteral("name")).toString().contains(name, Qt::CaseInsensitive))
            continue;
        rows.append(shop.tableJson(table));
    }
    return pageOf(rows, call.page(), call.perPage(QStringLiteral("per"), 500));
}

DevResponse dishes(DevShop &shop, const DevCall &call)
{
    QList<QJsonObject> rows;
    // A dish without a status counts as enabled. Sold-out dishes stay in the list, since only the
    // status is tested here.
    for (const QJsonObject &dish : shop.dishes)
        if (dish.value(QStringLiteral("status")).toString(QStringLiteral("enable")) == QLatin1String("enable"))
            rows.append(shop.dishJson(dish));
    return pageOf(rows, call.page(), call.perPage(QStringLiteral("per"), 300));
}

DevResponse toggleSoldOut(DevShop &shop, const DevCall &call)
{
    // This is a reference into the shop, so the inserts below change the stored dish itself.
    QJsonObject &dish = shop.dish(call.pathId());
    // The switch flips whatever is stored instead of taking a wanted state, so sending the request
    // twice ends where it began. A dish without the field reads as on sale, and its first toggle
    // sells it out.
    const bool soldOut = !dish.value(QStringLiteral("sold_out")).toBool();
    dish.insert(QStringLiteral("sold_out"), soldOut);
    // Putting a dish back on sale with no stock left would sell it out again at once.
    if (!soldOut && dish.contains(QStringLiteral("stock")) && dish.value(QStringLiteral("stock")).toInt() <= 0)
        dish.insert(QStringLiteral("stock"), 99);
    return DevResponse::ok(
        QJsonObject{{QStringLiteral("id"), dish.value(QStringLiteral("id"))}, {QStringLiteral("sold_out"), soldOut}});
}

} // namespace

// Constructing this static object only queues the function; the routes exist once
// DevRoutes::installAll has run it on a server.
static DevRoutes catalogueRoutes([](DevServer &server) {
    shopRoute(server, "GET", canteenPath(QStringLiteral("/dining_tables")), tables);
    shopRoute(server, "GET", canteenPath(QStringLiteral("/dining_table_categories")),
              [](DevShop &shop, const DevCall &call) {
                  return pageOf(rowsOf(shop.tableCategories), call.page(), call.perPage(QStringLiteral("per"), 200));
              });
    shopRoute(server, "GET", canteenPath(QStringLiteral("/dishes")), dishes);
    shopRoute(server, "GET", canteenPath(QStringLiteral("/dish_categories")), [](DevShop &shop, const DevCall &call) {
        return pageOf(rowsOf(shop.dishCategories), call.page(), call.perPage(QStringLiteral("per"), 200));
    });
    shopRoute(server, "POST", canteenPath(QStringLiteral("/dishes/:id/toggle_sold_out")), toggleSoldOut);
    // The features go out whole as one object, not as a page of rows.
    shopRoute(server, "GET", canteenPath(QStringLiteral("/shop_features")),
              [](DevShop &shop, const DevCall &) { return DevResponse::ok(shop.features); });
});
