#pragma once

#include "data/models/dining_table.h"
#include "data/models/dish_order.h"
#include "data/models/room_option.h"
#include "state/pos_area.h"

#include <QList>
#include <QString>
#include <QtGlobal>

#include <QCoro/QCoroTask>

#include <optional>

// What probing a tapped table found.
struct TableProbe
{
    // The table's active order was read without a back-end error.
    bool ok = false;
    // The table's active order (pending, confirmed or checked out), read in full.
    std::optional<DishOrder> activeOrder;
    // The table was listed free and yet an active order exists.
    bool listedFree = false;
    // The table's row in the table list as reloaded by the probe (current lock version); none
    // when the table is no longer listed.
    std::optional<DiningTable> freshTable;
    std::optional<qint64> occupiedMinutes;
};

enum class OpenTableOutcome {
    opened,
    // The table already has an order (business code 2); nothing is shown.
    tableOccupied,
    // The table's lock version was stale (business code 3); the tables were reloaded.
    tableStale,
    // Any other back-end error; its message is the toast.
    failed,
};

// The workbench's tables and the opening of orders: the table list and its category, a tapped
// table probed, an order opened on a table, for takeaway or for a room, and moved to another table.
class PosTables : public PosArea
{
public:
    explicit PosTables(PosNotifier &pos);

    // The tables of the selected category (all when none). Guarded.
    QCoro::Task<> refreshTables();
    // Selects a table category (none = all) and reloads the tables.
    QCoro::Task<> filterTablesByCategory(std::optional<qint64> categoryId);
    // Reads the tapped table's active order in full and reloads the tables. Never changes `order`.
    QCoro::Task<TableProbe> probeTable(DiningTable table);
    // Makes the given order current (continuing a table in use). Sends nothing.
    void adoptTableOrder(const DishOrder &order);
    // Opens an order on the table with its lock version; forceNew opens a further order on a table
    // in use (no lock version then).
    QCoro::Task<OpenTableOutcome> openTable(DiningTable table, int peopleCount, QString remark, bool forceNew);
    // Opens a takeaway order; none after a back-end error (its message is the toast).
    QCoro::Task<std::optional<DishOrder>> openPickup(QString remark = QString());
    // Opens (or switches to) the room's room-service order; false after a back-end error.
    QCoro::Task<bool> startRoomService(QString remark, RoomOption room);
    // Moves the current order to another table. Nothing without a current order.
    QCoro::Task<> switchTable(DiningTable target);
};
