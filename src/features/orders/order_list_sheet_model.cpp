/*
 * Answers the sheet's flags, footer and paging from the list a subclass supplies through
 * _orders(). Nothing is cached here: the getters ask for the list again, and a null one reads as
 * an empty list that is not loading. m_open starts true and close() clears it, which stops further
 * pages, order details and the holder's messages.
 */
#include "features/orders/order_list_sheet_model.h"

#include "core/async/launch.h"
#include "features/orders/history_detail_model.h"
#include "state/pos_notifier.h"
#include "ui/snack_bar_service.h"

OrderListSheetModel::OrderListSheetModel(PosNotifier *pos, QString area, QObject *parent)
    : QObject(parent)
    , m_pos(pos)
    , m_area(std::move(area))
{
}

bool OrderListSheetModel::loading() const
{
    const PagedList<DishOrder> *orders = _orders();
    return orders && orders->loading;
}

bool OrderListSheetModel::blank() const
{
    const PagedList<DishOrder> *orders = _orders();
    return !orders || orders->isBlank();
}

QString OrderListSheetModel::footerText() const
{
    const PagedList<DishOrder> *orders = _orders();
    const qsizetype shown = orders ? orders->items.size() : 0;
    const qint64 total = orders ? orders->total : 0;
    return QStringLiteral("已加载 %1 / %2 单").arg(shown).arg(total);
}

bool OrderListSheetModel::hasMore() const
{
    const PagedList<DishOrder> *orders = _orders();
    return orders && orders->hasMore();
}

bool OrderListSheetModel::loadingMore() const
{
    const PagedList<DishOrder> *orders = _orders();
    return orders && orders->loadingMore;
}

void OrderListSheetModel::loadMore()
{
    // The _orders() test also guards _readMore(), which may use the holder without a null check of
    // its own.
    if (m_open && _orders())
        launchTask(_readMore(), m_area + QStringLiteral(" further page"));
}

void OrderListSheetModel::openDetail(qint64 orderId)
{
    if (m_open)
        launchTask(showHistoryOrderDetail(orderId, m_pos), m_area + QStringLiteral(" order detail"));
}

void OrderListSheetModel::close()
{
    m_open = false;
}

void OrderListSheetModel::_follow(StateHolderSignals *holder)
{
    // The lambda captures this rather than a copy of m_open, so a later close() is seen when it
    // runs.
    SnackBarService::instance()->follow(holder, this, SnackBarService::Turn::Replace, [this] { return m_open; });
}
