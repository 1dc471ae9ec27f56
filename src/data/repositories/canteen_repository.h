#pragma once

#include "data/models/dining_table.h"
#include "data/models/dish.h"
#include "data/models/dish_order.h"
#include "data/models/order_page.h"

#include <QList>
#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

class ApiClient;

// Reads of the catalogue and the orders. Each method is one read through the client (which
// retries reads); nothing is cached, checked or caught here. Lists keep only their JSON-object
// entries. "sub_shop_id" is the session's sub-shop at the moment of the call, sent only when one
// is set.
class CanteenRepository : public QObject
{
    Q_OBJECT
public:
    explicit CanteenRepository(ApiClient *api, QObject *parent = nullptr);

    ApiClient *api() const { return m_api; }

    // Orders of status (one wire status or several joined by commas; empty for all), optionally
    // of one table; first page of per.
    QCoro::Task<QList<DishOrder>> orders(QString status, std::optional<qint64> diningTableId = std::nullopt,
                                         int per = 100);
    // The table's open order (pending, confirmed or checked out), or none.
    QCoro::Task<std::optional<DishOrder>> activeOrderOfTable(qint64 tableId);
    // One order with its lines and payments. A "data" that is not an object is a ModelReadError.
    QCoro::Task<DishOrder> order(qint64 orderId);
    // One page of orders for the takeout list and the history, with the back-end's total count.
    // Empty texts (and a blank trade number) leave their keys out; dates are year-month-day.
    QCoro::Task<OrderPage> orderPage(QString status, int per, int page = 1, QString orderType = QString(),
                                     QString tradeNo = QString(), QString beginAt = QString(),
                                     QString endAt = QString());
    // The tables, optionally of one category and matching a name (trimmed; blank means all).
    QCoro::Task<QList<DiningTable>> tables(std::optional<qint64> categoryId = std::nullopt, QString keyword = QString(),
                                           int per = 500);
    QCoro::Task<QList<Dish>> dishes(int per = 300);
    QCoro::Task<QList<DishCategory>> dishCategories();
    QCoro::Task<QList<DiningTableCategory>> tableCategories();

private:
    ApiClient *m_api;
};
