#pragma once

#include "features/pos/page_flows.h"

#include <QPointer>

class KdsNotifier;

// The workbench page's kitchen flows: "出餐看板" opens the kitchen board for an account that may
// read orders, and once it is closed, while the page is still shown, the board's badge is read
// again. The page's refresh and the network's return read the badge too. The badge is the number of
// orders the kitchen still hands out, as the board's holder last read it.
class KitchenFlows : public PageFlows
{
    Q_OBJECT
public:
    // kds: the kitchen board's holder of the signed-in session (none: the board does not open).
    KitchenFlows(PageFlowContext *context, KdsNotifier *kds, QObject *parent = nullptr);

    // The actions of this area: key, title, icon, right and flow.
    static const QList<PageAction> &actions();

    // The badge of "出餐看板".
    int todoCount() const;

    // The board; its action asks for "dish_order.read" first, a refusal goes to the snack bar and
    // the board stays shut.
    QCoro::Task<> openKds();
    // The board's badge; a failed read keeps the last counts, silently.
    QCoro::Task<> refreshBadges() override;

signals:
    void todoCountChanged();

private:
    void _onKdsChanged();

    QPointer<KdsNotifier> m_kds;
    int m_todoCount = 0;
};
