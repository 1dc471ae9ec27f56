/*
 * Fetches orders, tables, dishes and their categories by turning the arguments into query keys,
 * awaiting one read and converting the list's entries to models. Filters without a value leave
 * their key out rather than send it empty. Apart from orderPage, the list reads ask for page 1
 * only and drop the total, so a result as long as its limit may be incomplete. activeOrderOfTable
 * builds on orders; the others call the client directly.
 */
#include "data/repositories/canteen_repository.h"

#include "core/api/api_client.h"
#include "data/repositories/repository_support.h"

using namespace RepositorySupport;

CanteenRepository::CanteenRepository(ApiClient *api, QObject *parent)
    : QObject(parent)
    , m_api(api)
{
}

// The status is passed on as one text, commas included, so several statuses still cost one
// request.
QCoro::Task<QList<DishOrder>> CanteenRepository::orders(QString status, std::optional<qint64> diningTableId, int per)
{
    ApiQuery query;
    if (!status.isEmpty())
        query.add(QStringLiteral("status"), status);
    if (diningTableId)
        query.add(QStringLiteral("dining_table_id"), *diningTableId);
    // Added to orders, tables and dishes; the two category reads go out without it.
    addSubShop(query, m_api);
    query.add(QStringLiteral("page"), 1).add(QStringLiteral("per"), per);
    const ApiList list = co_await m_api->getList(canteenPath(QStringLiteral("/dish_orders")), query);
    co_return records<DishOrder>(list.data);
}

QCoro::Task<std::optional<DishOrder>> CanteenRepository::activeOrderOfTable(qint64 tableId)
{
    // Asks for a single entry, so with two open orders on the table the caller gets whichever the
    // back-end lists first.
    const QList<DishOrder> open = co_await orders(QStringLiteral("pending,confirmed,checkouted"), tableId, 1);
    // None means that the read succeeded without a usable entry; a failed request throws instead.
    // The check must also precede first(), which needs a non-empty list.
    if (open.isEmpty())
        co_return std::nullopt;
    co_return open.first();
}

QCoro::Task<DishOrder> CanteenRepository::order(qint64 orderId)
{
    const QJsonValue data = co_await m_api->getData(orderPath(orderId));
    co_return DishOrder::fromJson(requireObject(data, QStringLiteral("order")));
}

// All filters combine in one query, and the texts are not checked for form.
QCoro::Task<OrderPage> CanteenRepository::orderPage(QString status, int per, int page, QString orderType,
                                                    QString tradeNo, QString beginAt, QString endAt)
{
    ApiQuery query;
    if (!status.isEmpty())
        query.add(QStringLiteral("status"), status);
    if (!orderType.isEmpty())
        query.add(QStringLiteral("order_type"), orderType);
    // Only the trade number is trimmed; the other texts are tested for emptiness alone, so a
    // status of blanks would be sent.
    if (const auto trade = trimmedText(tradeNo))
        query.add(QStringLiteral("trade_no"), *trade);
    if (!beginAt.isEmpty())
        query.add(QStringLiteral("begin_at"), beginAt);
    if (!endAt.isEmpty())
        query.add(QStringLiteral("end_at"), endAt);
    addSubShop(query, m_api);
    query.add(QStringLiteral("page"), page).add(QStringLiteral("per"), per);
    const ApiList list = co_await m_api->getList(canteenPath(QStringLiteral("/dish_orders")), query);
    OrderPage result;
    result.items = records<DishOrder>(list.data);
    // The total goes beyond this page: 45 orders at 20 per page make three pages, the last with 5.
    // Items can be fewer than the page held, since non-object entries are skipped.
    result.total = list.total;
    co_return result;
}

QCoro::Task<QList<DiningTable>> CanteenRepository::tables(std::optional<qint64> categoryId, QString keyword, int per)
{
    ApiQuery query;
    if (categoryId)
        query.add(QStringLiteral("dining_table_category_id"), *categoryId);
    // The trimmed text is what gets sent: " A1 " searches for "A1".
    if (const auto name = trimmedText(keyword))
        query.add(QStringLiteral("dining_table_name"), *name);
    addSubShop(query, m_api);
    query.add(QStringLiteral("page"), 1).add(QStringLiteral("per"), per);
    const ApiList list = co_await m_api->getList(canteenPath(QStringLiteral("/dining_tables")), query);
    co_return records<DiningTable>(list.data);
}

// With the default limit, a shop with 320 dishes gets at most 300 of them here.
QCoro::Task<QList<Dish>> CanteenRepository::dishes(int per)
{
    ApiQuery query;
    addSubShop(query, m_api);
    query.add(QStringLiteral("page"), 1).add(QStringLiteral("per"), per);
    const ApiList list = co_await m_api->getList(canteenPath(QStringLiteral("/dishes")), query);
    co_return records<Dish>(list.data);
}

QCoro::Task<QList<DishCategory>> CanteenRepository::dishCategories()
{
    ApiQuery query;
    // A fixed limit that callers cannot raise; tableCategories uses the same.
    query.add(QStringLiteral("page"), 1).add(QStringLiteral("per"), 200);
    const ApiList list = co_await m_api->getList(canteenPath(QStringLiteral("/dish_categories")), query);
    co_return records<DishCategory>(list.data);
}

QCoro::Task<QList<DiningTableCategory>> CanteenRepository::tableCategories()
{
    ApiQuery query;
    query.add(QStringLiteral("page"), 1).add(QStringLiteral("per"), 200);
    const ApiList list = co_await m_api->getList(canteenPath(QStringLiteral("/dining_table_categories")), query);
    co_return records<DiningTableCategory>(list.data);
}
