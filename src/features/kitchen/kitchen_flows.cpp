#include "features/kitchen/kitchen_flows.h"

#include "features/kitchen/kds_sheet_model.h"
#include "state/kds_notifier.h"

const QList<PageAction> &KitchenFlows::actions()
{
    static const QList<PageAction> table{
        {QStringLiteral("kds"), QStringLiteral("出餐看板"), QStringLiteral("soup_kitchen"),
         QStringLiteral("dish_order.read"), PageActions::flow<&KitchenFlows::openKds>},
    };
    return table;
}

KitchenFlows::KitchenFlows(PageFlowContext *context, KdsNotifier *kds, QObject *parent)
    : PageFlows(context, QStringLiteral("kitchen"), actions(), parent)
    , m_kds(kds)
{
    if (m_kds) {
        connect(m_kds, &KdsNotifier::stateChanged, this, &KitchenFlows::_onKdsChanged);
        m_todoCount = int(m_kds->todoOrderCount());
    }
}

int KitchenFlows::todoCount() const
{
    return m_todoCount;
}

void KitchenFlows::_onKdsChanged()
{
    const int count = m_kds ? int(m_kds->todoOrderCount()) : 0;
    // A state change that leaves the count as it was, say 4 and again 4, ends here without a
    // signal.
    if (count == m_todoCount)
        return;
    m_todoCount = count;
    emit todoCountChanged();
}

QCoro::Task<> KitchenFlows::openKds()
{
    KdsNotifier *const kds = m_kds;
    if (!kds)
        co_return;
    // Once the board is shut its badge is read again, while the page is still shown and the
    // board's holder lives.
    const FlowRun run(this);
    const Guard shownWithBoard = Guard(run.shown).watch(kds);
    if (!co_await shownWithBoard(showKdsSheet(kds, session())))
        co_return;
    co_await kds->refreshBadge();
}

QCoro::Task<> KitchenFlows::refreshBadges()
{
    QPointer<KdsNotifier> kds = m_kds;
    if (!kds)
        co_return;
    co_await kds->refreshBadge();
}
