#pragma once

#include "data/models/admin_session.h"
#include "features/pos/page_flows.h"

// The workbench page's flows behind the held-orders box and the shop context chip: each opens its
// dialog through the dialog service, calls the workbench or the session holder and tells the
// cashier the outcome in the snack bar.
class TopBarFlows : public PageFlows
{
    Q_OBJECT
public:
    explicit TopBarFlows(PageFlowContext *context, QObject *parent = nullptr);

    // The actions of this area: key, title, icon, right and flow.
    static const QList<PageAction> &actions();

    // Re-reads the held orders, opens the box and picks up the order chosen there (started, not
    // awaited: the workbench says the outcome itself).
    QCoro::Task<> openHolds();

    // "sub_shop.switch" is asked first (the action's right). Opens the switch, switches shop or sub-shop on the back-end and
    // starts the workbench over for it, then says "已切换到「…」". A back-end error of the switch
    // or of the profile read after it is shown as it is, and the workbench is not reloaded.
    QCoro::Task<> switchContext();

    // The shop and sub-shop names of the profile, empty ones left out, joined with " · ".
    static QString contextName(const AdminSession &admin);
};
