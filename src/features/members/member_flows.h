#pragma once

#include "features/pos/page_flows.h"

// The workbench page's member flows: the member hub from the top bar, and attaching a member to the
// current order or removing it from the order pane. No permission is checked.
class MemberFlows : public PageFlows
{
    Q_OBJECT
public:
    explicit MemberFlows(PageFlowContext *context, QObject *parent = nullptr);

    // The actions of this area: key, title, icon, right and flow.
    static const QList<PageAction> &actions();

    QCoro::Task<> openMemberHub();
    // The single picker; the chosen member goes to the workbench, which needs a current order.
    QCoro::Task<> attachMember();
    // "摘除会员" asked first.
    QCoro::Task<> detachMember();
};
