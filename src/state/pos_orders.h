#pragma once

#include "data/models/dish_order.h"
#include "state/pos_area.h"

#include <QList>
#include <QString>
#include <QtGlobal>

#include <QCoro/QCoroTask>

#include <optional>

class CanteenOrderRepository;

// What is done to a whole order: its diner count and remark, the kitchen, the prints, the
// checkout, voiding and reopening, and the held orders.
class PosOrders : public PosArea
{
public:
    explicit PosOrders(PosNotifier &pos);

    // Diner count and remark of the current order, with its lock version.
    QCoro::Task<> updateOrderInfo(int peopleCount, QString remark);
    // Sends the current order to the kitchen.
    QCoro::Task<> confirmOrder();
    QCoro::Task<> printOrder();
    QCoro::Task<> printLabel();
    // Checks the current order out, reloads tables and held orders, then clears `order`.
    QCoro::Task<> checkout();
    // Checks out when the shop checks out automatically and nothing is owed (or the order is
    // charged to a room).
    QCoro::Task<> autoCheckoutIfSettled();
    // True when the order was voided.
    QCoro::Task<bool> voidOrder(qint64 orderId);
    // Reopens a checked-out order and makes it the current one, read again; true when the
    // back-end took it.
    QCoro::Task<bool> returnToOrder(qint64 orderId);
    // Puts the current order aside (it stays open on the back-end). Sends nothing.
    void closeOrder();
    // Makes a held order current, read again from the back-end.
    QCoro::Task<> pickUpHold(DishOrder hold);

private:
    // Sends one print request for the current order and says so.
    QCoro::Task<> _print(QCoro::Task<> (CanteenOrderRepository::*send)(qint64), QString done);
};
