#pragma once

#include "data/models/dining_table.h"
#include "data/models/dish.h"
#include "data/models/dish_order.h"
#include "data/models/dish_order_item.h"
#include "features/pos/page_flows.h"

#include <QPointer>

#include <chrono>
#include <optional>

// The workbench's own flows: tapping tables and dishes, opening table and takeaway orders, the
// current order's actions and lines, refreshing, the network's return and signing out. A flow
// checks a permission where one is needed, asks or opens a dialog through the dialog service, calls
// the workbench (or the session for the sub-shop and sign-out) and decides on the result.
class WorkbenchFlows : public PageFlows
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds restoredNoticeDuration{4000};

    explicit WorkbenchFlows(PageFlowContext *context, QObject *parent = nullptr);

    // The actions of this area: key, title, icon, right and flow.
    static const QList<PageAction> &actions();

    // A line's buttons, by the line's id in the current order. Nothing while the workbench is
    // busy: a second tap must not start a second write on the same order.
    void tapTable(qint64 tableId);
    void tapDish(qint64 dishId);
    void changeQuantity(qint64 itemId, int change);
    void removeItem(qint64 itemId);
    void cancelItem(qint64 itemId);
    void reprintKitchenItem(qint64 itemId);
    void networkRestored();

    QCoro::Task<> _onTapTable(DiningTable table);
    QCoro::Task<> _resolveTableConflict(DiningTable table);
    // Asks for the sub-shop before an order is opened in a shop with several and none chosen.
    QCoro::Task<bool> _ensureSubShopSelected();
    QCoro::Task<> _openPickup();
    QCoro::Task<> _onTapDish(Dish dish);
    QCoro::Task<> _confirm();
    QCoro::Task<> _editInfo();
    QCoro::Task<> _switchTable();
    QCoro::Task<> _voidOrder();
    QCoro::Task<> _cancelItem(DishOrderItem item);
    QCoro::Task<> _checkout();
    QCoro::Task<> _printOrder();
    QCoro::Task<> _printLabel();
    QCoro::Task<> _closeOrder();
    QCoro::Task<> _logout();
    QCoro::Task<> _refreshAll();
    QCoro::Task<> _onNetworkRestored();

private:
    std::optional<DishOrderItem> _item(qint64 itemId) const;
    QCoro::Task<> _openTable(DiningTable target, bool forceNew);
};
