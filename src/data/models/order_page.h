#pragma once

#include "data/models/dish_order.h"

#include <QList>
#include <QMetaType>

// One page of orders for the takeout list and the order history, with the list's total count on the
// back-end.
struct OrderPage
{
    Q_GADGET
    Q_PROPERTY(qint64 total MEMBER total)

public:
    QList<DishOrder> items;
    qint64 total = 0;

    friend bool operator==(const OrderPage &, const OrderPage &) = default;
};

Q_DECLARE_METATYPE(OrderPage)
