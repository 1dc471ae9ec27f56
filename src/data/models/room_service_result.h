#pragma once

#include "data/models/dish_order.h"

#include <QMetaType>

// The answer of opening a room-service order: the order, and whether it is the room's open
// room-service order returned instead of a new one.
struct RoomServiceResult
{
    Q_GADGET
    Q_PROPERTY(DishOrder order MEMBER order)
    Q_PROPERTY(bool reused MEMBER reused)

public:
    DishOrder order;
    bool reused = false;

    friend bool operator==(const RoomServiceResult &, const RoomServiceResult &) = default;
};

Q_DECLARE_METATYPE(RoomServiceResult)
