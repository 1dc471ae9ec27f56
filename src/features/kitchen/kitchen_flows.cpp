#include "features/kitchen/kitchen_flows.h"

#include "features/kitchen/kds_sheet_model.h"
#include "state/kds_notifier.h"

#include <QHash>

namespace {

using Flow = QCoro::Task<> (KitchenFlows::*)();

const QHash<QString, Flow> &flowsByKey()
{
    static const QHash<QString, Flow> flows{
        {QStringLiteral("kds"), &KitchenFlows::openKds},
    };
    return flows;
}

} // namespace

KitchenFlows::KitchenFlows(PageFlowContext *context, KdsNotifier *kds, QObject *parent)
    : PageFlows(context, QStringLiteral("kitchen"), parent)
    , m_kds(kds)
{
    if (m_kds) {
        connect(m_kds, &KdsNotifier::stateChanged, this, &KitchenFlows::_onKdsChanged);
        m_todoCount = int(m_kds->todoOrderCount());
    }
}

QStringList KitchenFlows::keys() const
{
    return flowsByKey().keys();
}

bool KitchenFlows::trigger(const QString &key)
{
    return _start(this, flowsByKey(), key);
}

int KitchenFlows::todoCount() const
{
    return m_todoCount;
}

void KitchenFlows::_onKdsChanged()
{
    const int count = m_kds ? int(m_kds->todoOrderCount()) : 0;
    if (count == m_todoCount)
        return;
    m_todoCount = count;
    emit todoCountChanged();
}

QCoro::Task<> KitchenFlows::openKds()
{
    QPointer<PageFlows> self(this);
    QPointer<KdsNotifier> kds = m_kds;
    if (!_can(QStringLiteral("dish_order.read")) || !kds)
        co_return;
    co_await showKdsSheet(kds, session());
    if (!_still(self) || !kds)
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
