#include "top_bar_flows.h"

#include "core/api/api_exception.h"
#include "holds_box_model.h"
#include "state/pos_notifier.h"
#include "state/pos_orders.h"
#include "state/session.h"
#include "switch_context_dialog_model.h"
#include "ui/snack_bar_service.h"

#include <QStringList>

#include <optional>

const QList<PageAction> &TopBarFlows::actions()
{
    static const QList<PageAction> table{
        {QStringLiteral("holds"), QStringLiteral("挂单箱"), QStringLiteral("inventory"), QString(),
         PageActions::flow<&TopBarFlows::openHolds>},
        {QStringLiteral("switchContext"), QStringLiteral("切换门店"), QString(), QStringLiteral("sub_shop.switch"),
         PageActions::flow<&TopBarFlows::switchContext>},
    };
    return table;
}

TopBarFlows::TopBarFlows(PageFlowContext *context, QObject *parent)
    : PageFlows(context, QStringLiteral("top bar"), actions(), parent)
{
}

QString TopBarFlows::contextName(const AdminSession &admin)
{
    QStringList parts;
    for (const QString &name : {admin.currentShopName, admin.currentSubShopName})
        if (!name.isEmpty())
            parts.append(name);
    return parts.join(QStringLiteral(" · "));
}

QCoro::Task<> TopBarFlows::openHolds()
{
    QPointer<PageFlows> self(this);
    QPointer<PosNotifier> workbench = pos();
    if (!workbench)
        co_return;
    co_await workbench->refreshHolds();
    if (!_still(self) || !workbench)
        co_return;
    const std::optional<DishOrder> order = co_await showHoldsSheet(workbench);
    if (!order || !_still(self) || !workbench)
        co_return;
    _launch(workbench->orders().pickUpHold(*order), QStringLiteral("held-orders box: pick up"));
}

QCoro::Task<> TopBarFlows::switchContext()
{
    QPointer<PageFlows> self(this);
    QPointer<PosNotifier> workbench = pos();
    QPointer<SessionNotifier> holder = session();
    if (!holder)
        co_return;
    const SessionState state = holder->state();
    if (!state.admin)
        co_return;
    const std::optional<SwitchContextChoice> choice = co_await showSwitchContextDialog(
        state.admin->currentShopId, state.admin->currentSubShopId, state.canteenShops(), state.subShops);
    if (!choice || !_still(self) || !holder)
        co_return;

    std::optional<QString> failure;
    try {
        if (choice->isShop) {
            if (!choice->shopId)
                co_return;
            co_await holder->switchShop(*choice->shopId);
        } else {
            co_await holder->switchSubShop(choice->subShopId);
        }
        if (!_still(self) || !workbench)
            co_return;
        co_await workbench->reloadForContextChange();
        if (!_still(self) || !holder || !holder->state().admin)
            co_return;
        const QString label = contextName(*holder->state().admin);
        _say(QStringLiteral("已切换到「%1」").arg(label));
    } catch (const ApiException &e) {
        failure = e.message();
    }
    if (failure && _still(self))
        _say(*failure);
}
