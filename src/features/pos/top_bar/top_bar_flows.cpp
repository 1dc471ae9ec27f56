/*
 * Runs the top bar's two flows: picking up a held order and switching the shop or sub-shop. The
 * action table binds each key to its coroutine and is handed to PageFlows by the constructor. Both
 * flows wait through a FlowRun and stop as soon as a wait comes back empty, so nothing further
 * happens for a page that has left the screen.
 */
#include "features/pos/top_bar/top_bar_flows.h"

#include "core/api/api_exception.h"
#include "data/models/model_read_error.h"
#include "features/pos/dialogs/holds_box_model.h"
#include "features/pos/dialogs/switch_context_dialog_model.h"
#include "state/pos_notifier.h"
#include "state/pos_orders.h"
#include "state/session.h"
#include "ui/snack_bar_service.h"

#include <QStringList>

#include <optional>

// The table is built on the first call and shared by later ones.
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

// Empty names are dropped before joining, so a lone shop name gets no stray separator, and two
// empty names give an empty string.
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
    // The held orders are re-read before the box opens, so that it does not start from an old
    // list.
    if (!co_await run(run.pos->refreshHolds()))
        co_return;
    const std::optional<std::optional<DishOrder>> order = co_await run(showHoldsSheet(run.pos));
    // The outer optional is empty when the guarded wait was cut short, the inner one when the box
    // closed without an order; both end the flow.
    if (!order || !*order)
        co_return;
    // The pick-up is launched and not awaited, so this flow ends without its result.
    _launch(run.pos->orders().pickUpHold(**order), QStringLiteral("held-orders box: pick up"));
}

QCoro::Task<> TopBarFlows::switchContext()
{
    const FlowRun run(this);
    if (!run.session)
        co_return;
    // A copy taken before the dialog: it supplies the current ids and the choices offered. The new
    // names are read from the session again after the switch.
    const SessionState state = run.session->state();
    if (!state.admin)
        co_return;
    // After the dialog and after the reload the session holder is read: those waits need it too.
    const Guard shownWithSession = Guard(run.shown).watch(run.session);
    const std::optional<std::optional<SwitchContextChoice>> answer = co_await shownWithSession(showSwitchContextDialog(
        state.admin->currentShopId, state.admin->currentSubShopId, state.canteenShops(), state.subShops));
    if (!answer || !*answer)
        co_return;
    const SwitchContextChoice &choice = **answer;

    // An error of the switch or of the reload passes through the guards: it is told only while the
    // page is still shown.
    std::optional<QString> failure;
    try {
        if (choice.isShop) {
            // The shop branch dereferences the id, so a choice without one ends the flow before
            // anything is switched.
            if (!choice.shopId)
                co_return;
            if (!co_await run(run.session->switchShop(*choice.shopId)))
                co_return;
        } else if (!co_await run(run.session->switchSubShop(choice.subShopId))) {
            co_return;
        }
        // The reload comes after the switch, so that the workbench is read for the new context,
        // and success is announced only once it is through.
        if (!co_await shownWithSession(run.pos->reloadForContextChange()))
            co_return;
        if (!run.session->state().admin)
            co_return;
        const QString label = contextName(*run.session->state().admin);
        _say(QStringLiteral("已切换到「%1」").arg(label));
    } catch (const ApiException &e) {
        failure = e.message();
    } catch (const ModelReadError &e) {
        failure = e.userMessage();
    }
    // Both catches leave their text in failure, so the check that the page is still shown stands
    // in one place.
    if (failure && run.shown.holds())
        _say(*failure);
}
