#pragma once

#include "features/pos/page_flows.h"

#include <QPointer>

class HistoryNotifier;
class TakeoutNotifier;

// The workbench page's flows of the "订单" menu's takeout list and order history: each opens its
// sheet, with no permission needed for either. The takeout badge (paid takeout orders waiting to
// be shipped) is read once the page is up, on the page's refresh and on the network's return;
// closing the takeout sheet reads nothing more (the sheet's own reads keep it current).
class OrdersFlows : public PageFlows
{
    Q_OBJECT
public:
    // takeout, history: the session's holders (none: that sheet does not open, and without the
    // takeout holder there is no badge to read).
    OrdersFlows(PageFlowContext *context, TakeoutNotifier *takeout, HistoryNotifier *history,
                QObject *parent = nullptr);

    // The actions of this area: key, title, icon, right and flow.
    static const QList<PageAction> &actions();

    // The badge of "外卖单".
    int waitingCount() const;

    QCoro::Task<> openTakeout();
    QCoro::Task<> openHistory();
    // The takeout badge; a failed read keeps the last count, silently.
    QCoro::Task<> refreshBadges() override;

signals:
    void waitingCountChanged();

private:
    void _onTakeoutChanged();

    QPointer<TakeoutNotifier> m_takeout;
    QPointer<HistoryNotifier> m_history;
    int m_waiting = 0;
};
