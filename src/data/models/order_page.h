#pragma once

#include "data/models/dish_order.h"
#include "data/models/page.h"

#include <QMetaType>

// One page of orders for the takeout list and the order history.
using OrderPage = Page<DishOrder>;

Q_DECLARE_METATYPE(OrderPage)
