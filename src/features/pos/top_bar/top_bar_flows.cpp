#include "features/pos/top_bar/top_bar_flows.h"

#include "core/api/api_exception.h"
#include "data/models/model_read_error.h"
#include "features/pos/dialogs/holds_box_model.h"
#include "state/pos_notifier.h"
#include "state/pos_orders.h"
#include "state/session.h"
#include "features/pos/dialogs/switch_context_dialog_model.h"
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
    const FlowRun run(this);
    if (!run.pos)
        co_return;
    co_await run.pos->refreshHolds();
    if (!run.holds())
        co_return;
    const std::optional<DishOrder> order = co_await showHoldsSheet(run.pos);
    if (!order || !run.holds())
        co_return;
    _launch(run.pos->orders().pickUpHold(*order), QStringLiteral("held-orders box: pick up"));
}

QCoro::Task<> TopBarFlows::switchContext()
{
    const FlowRun run(this);
    if (!run.session)
        co_return;
    const SessionState state = run.session->state();
    if (!state.admin)
        co_return;
    const std::optional<SwitchContextChoice> choice = co_await showSwitchContextDialog(
        state.admin->currentShopId, state.admin->currentSubShopId, state.canteenShops(), state.subShops);
    if (!choice || !run.shown.holds() || !run.session)
        co_return;

    std::optional<QString> failure;
    try {
        if (choice->isShop) {
            if (!choice->shopId)
                co_return;
            co_await run.session->switchShop(*choice->shopId);
        } else {
            co_await run.session->switchSubShop(choice->subShopId);
        }
        if (!run.holds())
            co_return;
        co_await run.pos->reloadForContextChange();
        if (!run.shown.holds() || !run.session || !run.session->state().admin)
            co_return;
        const QString label = contextName(*run.session->state().admin);
        _say(QStringLiteral("已切换到「%1」").arg(label));
    } catch (const ApiException &e) {
        failure = e.message();
    } catch (const ModelReadError &e) {
        failure = e.userMessage();
    }
    if (failure && run.shown.holds())
        _say(*failure);
}
