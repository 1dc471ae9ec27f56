/*
 * Connects the workbench's order actions to their sheets and keeps the count for the takeout
 * badge. The action table goes to the PageFlows base, and its entries point at openTakeout() and
 * openHistory(). refreshBadges() returns no count: m_waiting is updated from the holder's state in
 * _onTakeoutChanged(), whenever stateChanged arrives.
 */
#include "features/orders/orders_flows.h"

#include "features/orders/history_sheet_model.h"
#include "features/orders/takeout_sheet_model.h"
#include "state/history_notifier.h"
#include "state/takeout_notifier.h"

#include <QTimer>

const QList<PageAction> &OrdersFlows::actions()
{
    // Static, so the constructor can hand the table to its base class before the object itself is
    // built.
    static const QList<PageAction> table{
        {QStringLiteral("takeout"), QStringLiteral("外卖单"), QStringLiteral("delivery_dining"), QString(),
         PageActions::flow<&OrdersFlows::openTakeout>},
        {QStringLiteral("history"), QStringLiteral("历史订单"), QStringLiteral("history"), QString(),
         PageActions::flow<&OrdersFlows::openHistory>},
    };
    return table;
}

OrdersFlows::OrdersFlows(PageFlowContext *context, TakeoutNotifier *takeout, HistoryNotifier *history, QObject *parent)
    : PageFlows(context, QStringLiteral("orders"), actions(), parent)
    , m_takeout(takeout)
    , m_history(history)
{
    if (m_takeout) {
        connect(m_takeout, &TakeoutNotifier::stateChanged, this, &OrdersFlows::_onTakeoutChanged);
        // The holder may already have a count, so the badge starts from it instead of waiting for
        // the next stateChanged.
        m_waiting = int(m_takeout->state().waitingCount);
        // The badge is read right after the page is made, without holding it up.
        QTimer::singleShot(0, this, [this] { _launch(refreshBadges(), QStringLiteral("takeout badge")); });
    }
}

int OrdersFlows::waitingCount() const
{
    return m_waiting;
}

void OrdersFlows::_onTakeoutChanged()
{
    const int count = m_takeout ? int(m_takeout->state().waitingCount) : 0;
    // stateChanged covers the holder's whole state, orders and filter included, so it is passed on
    // only when the count differs.
    if (count == m_waiting)
        return;
    m_waiting = count;
    emit waitingCountChanged();
}

QCoro::Task<> OrdersFlows::openTakeout()
{
    QPointer<TakeoutNotifier> takeout = m_takeout;
    if (!takeout)
        co_return;
    co_await showTakeoutSheet(takeout, pos());
}

QCoro::Task<> OrdersFlows::openHistory()
{
    QPointer<HistoryNotifier> history = m_history;
    if (!history)
        co_return;
    co_await showHistorySheet(history, pos());
}

QCoro::Task<> OrdersFlows::refreshBadges()
{
    QPointer<TakeoutNotifier> takeout = m_takeout;
    if (!takeout)
        co_return;
    co_await takeout->refreshBadge();
}
