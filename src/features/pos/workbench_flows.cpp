/*
 * Runs the workbench's dialogs and order actions as coroutines, from a tap to the call on the
 * workbench or session. Entry points look up the tapped id in the current state and launch a flow
 * with its own copy of the record. After each guarded wait a flow tests whether it may go on
 * before it touches the page again. Where a dialog's answer is a nested optional, the outer level
 * is empty when the run no longer holds and the inner one when the dialog gave no answer. Opening
 * an order keeps a fixed sequence: right, sub-shop, input, then the write.
 */
#include "features/pos/workbench_flows.h"

#include "core/api/api_exception.h"
#include "core/utils/money.h"
#include "data/models/model_read_error.h"
#include "features/pos/dialogs/pick_sub_shop_dialog.h"
#include "features/pos/dialogs/switch_table_dialog_model.h"
#include "features/pos/dialogs/table_order_dialog_model.h"
#include "features/pos/dialogs/using_table_dialog_model.h"
#include "features/pos/sheets/combo_sheet_model.h"
#include "features/pos/sheets/spec_sheet_model.h"
#include "state/pos_lines.h"
#include "state/pos_notifier.h"
#include "state/pos_orders.h"
#include "state/pos_tables.h"
#include "state/session.h"
#include "ui/snack_bar_service.h"

namespace {

// Tested inside the flows that open orders, since a table tap may also just take over an existing
// order, which does not need this right.
const QString kCreateOrder = QStringLiteral("dish_order.create");

// Minutes a table's order may stand untouched before a tap asks instead of taking it over.
constexpr qint64 kAdoptQuietlyBelowMinutes = 10;

} // namespace

const QList<PageAction> &WorkbenchFlows::actions()
{
    // Built on the first call and kept for the life of the process, so the returned reference
    // stays valid. The fourth column is the right: "voidOrder" names one here, while "pickup"
    // leaves it empty because _openPickup tests its right itself.
    static const QList<PageAction> table{
        {QStringLiteral("confirm"), QStringLiteral("下单送厨"), QString(), QString(),
         PageActions::flow<&WorkbenchFlows::_confirm>},
        {QStringLiteral("checkout"), QStringLiteral("结账"), QString(), QString(),
         PageActions::flow<&WorkbenchFlows::_checkout>},
        {QStringLiteral("editInfo"), QStringLiteral("人数与备注"), QString(), QString(),
         PageActions::flow<&WorkbenchFlows::_editInfo>},
        {QStringLiteral("switchTable"), QStringLiteral("换台"), QString(), QString(),
         PageActions::flow<&WorkbenchFlows::_switchTable>},
        {QStringLiteral("voidOrder"), QStringLiteral("作废"), QString(), QStringLiteral("dish_order.update"),
         PageActions::flow<&WorkbenchFlows::_voidOrder>},
        {QStringLiteral("printOrder"), QStringLiteral("打印小票"), QString(), QString(),
         PageActions::flow<&WorkbenchFlows::_printOrder>},
        {QStringLiteral("printLabel"), QStringLiteral("打标签"), QString(), QString(),
         PageActions::flow<&WorkbenchFlows::_printLabel>},
        {QStringLiteral("closeOrder"), QStringLiteral("收起订单"), QStringLiteral("close"), QString(),
         PageActions::flow<&WorkbenchFlows::_closeOrder>},
        {QStringLiteral("pickup"), QStringLiteral("外带 / 打包开单"), QStringLiteral("storefront"), QString(),
         PageActions::flow<&WorkbenchFlows::_openPickup>},
        {QStringLiteral("refresh"), QStringLiteral("刷新"), QStringLiteral("refresh"), QString(),
         PageActions::flow<&WorkbenchFlows::_refreshAll>},
        {QStringLiteral("logout"), QStringLiteral("退出"), QStringLiteral("logout"), QString(),
         PageActions::flow<&WorkbenchFlows::_logout>},
    };
    return table;
}

WorkbenchFlows::WorkbenchFlows(PageFlowContext *context, QObject *parent)
    : PageFlows(context, QStringLiteral("workbench"), actions(), parent)
{
}

// ---- Entry points -------------------------------------------------------------------------------

void WorkbenchFlows::tapTable(qint64 tableId)
{
    if (!pos())
        return;
    // The id is resolved against the tables held now; an id that has gone from the list does
    // nothing.
    for (const DiningTable &table : pos()->state().tables) {
        if (table.id == tableId) {
            // The flow takes the table by value, so its copy survives a state change while the
            // coroutine waits.
            _launch(_onTapTable(table), QStringLiteral("table tap"));
            return;
        }
    }
}

void WorkbenchFlows::tapDish(qint64 dishId)
{
    if (!pos())
        return;
    // Same lookup as for tables: an unknown id is ignored, and the flow gets its own copy of the
    // dish.
    for (const Dish &dish : pos()->state().dishes) {
        if (dish.id == dishId) {
            _launch(_onTapDish(dish), QStringLiteral("dish tap"));
            return;
        }
    }
}

std::optional<DishOrderItem> WorkbenchFlows::_item(qint64 itemId) const
{
    // Empty without a workbench, without a current order or for an unknown line. A found item
    // therefore also proves that pos() was there, which the callers rely on when they use it next.
    if (!pos() || !pos()->state().order)
        return std::nullopt;
    for (const DishOrderItem &item : pos()->state().order->dishOrderItems)
        if (item.id == itemId)
            return item;
    return std::nullopt;
}

void WorkbenchFlows::changeQuantity(qint64 itemId, int change)
{
    const std::optional<DishOrderItem> item = _item(itemId);
    // Only single steps pass: 1 and -1 go on, while 0 or 2 is dropped.
    if (!item || pos()->busy() || (change != 1 && change != -1))
        return;
    _launch(pos()->lines().changeQuantity(*item, change), QStringLiteral("quantity"));
}

void WorkbenchFlows::removeItem(qint64 itemId)
{
    const std::optional<DishOrderItem> item = _item(itemId);
    if (!item || pos()->busy())
        return;
    // Runs at once without a question, unlike cancelItem, whose flow asks the cashier first.
    _launch(pos()->lines().removeItem(*item), QStringLiteral("remove line"));
}

void WorkbenchFlows::cancelItem(qint64 itemId)
{
    const std::optional<DishOrderItem> item = _item(itemId);
    if (!item || pos()->busy())
        return;
    _launch(_cancelItem(*item), QStringLiteral("return line"));
}

void WorkbenchFlows::reprintKitchenItem(qint64 itemId)
{
    const std::optional<DishOrderItem> item = _item(itemId);
    if (!item)
        return;
    _launch(pos()->lines().reprintKitchenItem(*item), QStringLiteral("reprint line"));
}

void WorkbenchFlows::networkRestored()
{
    _launch(_onNetworkRestored(), QStringLiteral("network return"));
}

QCoro::Task<> WorkbenchFlows::_printOrder()
{
    const FlowRun run(this);
    if (run.pos)
        co_await run.pos->orders().printOrder();
}

QCoro::Task<> WorkbenchFlows::_printLabel()
{
    const FlowRun run(this);
    if (run.pos)
        co_await run.pos->orders().printLabel();
}

QCoro::Task<> WorkbenchFlows::_closeOrder()
{
    if (pos())
        pos()->orders().closeOrder();
    // Closing needs no wait; co_return makes this a coroutine, so it fits the actions table like
    // the other flows.
    co_return;
}

// ---- Tables -------------------------------------------------------------------------------------

QCoro::Task<> WorkbenchFlows::_onTapTable(DiningTable table)
{
    const FlowRun run(this);
    if (!run.pos)
        co_return;
    // Tested before the probe, so a disabled table costs no request and opens no dialog.
    if (table.isDisabled()) {
        _say(QStringLiteral("「%1」已停用").arg(table.name));
        co_return;
    }
    // The tapped table may be out of date, so its present state is read before anything is
    // decided.
    const std::optional<TableProbe> probe = co_await run(run.pos->tables().probeTable(table));
    if (!probe || !probe->ok)
        co_return;
    // The probe's newer record is preferred; the tapped copy serves when the probe brought none.
    const DiningTable target = probe->freshTable.value_or(table);

    bool forceNew = false;
    if (probe->activeOrder) {
        // An order untouched for 9 minutes is recent, one for 10 is not, and an unknown time
        // counts as recent.
        const bool recent = !probe->occupiedMinutes || *probe->occupiedMinutes < kAdoptQuietlyBelowMinutes;
        // A recent order is taken over silently only if the list did not show the table as free.
        // If it did, the cashier expected an empty table and is asked, however recent the order
        // is.
        if (!probe->listedFree && recent) {
            run.pos->tables().adoptTableOrder(*probe->activeOrder);
            co_return;
        }
        const std::optional<std::optional<UsingTableChoice::Value>> choice =
            co_await run(showUsingTableDialog(probe->occupiedMinutes, *probe->activeOrder, target));
        if (!choice || !*choice)
            co_return;
        if (**choice == UsingTableChoice::continueExisting) {
            run.pos->tables().adoptTableOrder(*probe->activeOrder);
            co_return;
        }
        // Tested by name, so an answer other than the two known ones opens nothing.
        if (**choice != UsingTableChoice::createNew)
            co_return;
        // Set only after the cashier chose a new order despite the active one; a table without an
        // active order is opened with false.
        forceNew = true;
    }
    co_await _openTable(target, forceNew);
}

QCoro::Task<> WorkbenchFlows::_openTable(DiningTable target, bool forceNew)
{
    const FlowRun run(this);
    // The right comes first, so a cashier without it is not led through dialogs that end in a
    // refusal.
    if (!_can(kCreateOrder))
        co_return;
    // The sub-shop must be settled before the order is written, and choosing one reloads the
    // workbench, so it goes ahead of the input dialog.
    const std::optional<bool> subShopReady = co_await run.shown(_ensureSubShopSelected());
    if (!subShopReady || !*subShopReady)
        co_return;
    const std::optional<std::optional<TableOrderInput>> input = co_await run(showOpenTableDialog(target));
    if (!input || !*input)
        co_return;
    const TableOrderInput &opened = **input;
    const std::optional<OpenTableOutcome> outcome =
        co_await run.shown(run.pos->tables().openTable(target, opened.peopleCount, opened.remark, forceNew));
    // With forceNew false, another till can take the table between the probe and this write. The
    // conflict flow then reads the table again and lets the cashier decide.
    if (outcome && *outcome == OpenTableOutcome::tableOccupied)
        co_await _resolveTableConflict(target);
}

QCoro::Task<> WorkbenchFlows::_resolveTableConflict(DiningTable table)
{
    const FlowRun run(this);
    if (!run.pos)
        co_return;
    // A new probe is needed, as the earlier one did not describe the order now in the way. If no
    // active order is found any more, the flow ends and the cashier can tap again.
    const std::optional<TableProbe> probe = co_await run(run.pos->tables().probeTable(table));
    if (!probe || !probe->ok || !probe->activeOrder)
        co_return;
    const DiningTable target = probe->freshTable.value_or(table);
    // Asks however recent the order is: the cashier has just filled in a new order, so taking over
    // another one silently would surprise.
    const std::optional<std::optional<UsingTableChoice::Value>> choice =
        co_await run(showUsingTableDialog(probe->occupiedMinutes, *probe->activeOrder, target));
    if (!choice || !*choice)
        co_return;
    if (**choice == UsingTableChoice::continueExisting) {
        run.pos->tables().adoptTableOrder(*probe->activeOrder);
        co_return;
    }
    if (**choice != UsingTableChoice::createNew)
        co_return;
    if (!_can(kCreateOrder))
        co_return;
    // Same sequence as in _openTable, including the input dialog, since what was typed there is
    // not passed to this flow.
    const std::optional<bool> subShopReady = co_await run.shown(_ensureSubShopSelected());
    if (!subShopReady || !*subShopReady)
        co_return;
    const std::optional<std::optional<TableOrderInput>> input = co_await run(showOpenTableDialog(target));
    if (!input || !*input)
        co_return;
    const TableOrderInput &opened = **input;
    // Forced, because the cashier has seen the other order and chosen a new one. The outcome is
    // not looked at, so this flow does not start another conflict round.
    co_await run.pos->tables().openTable(target, opened.peopleCount, opened.remark, true);
}

// True means the caller may go on opening its order; false means the choice was dropped, the
// switch failed or the page is no longer shown.
QCoro::Task<bool> WorkbenchFlows::_ensureSubShopSelected()
{
    const FlowRun run(this);
    if (!session())
        co_return true;
    // A copy, so the list given to the dialog stays unchanged while the session's state moves on.
    const SessionState state = session()->state();
    // Nothing to ask without an account, with a sub-shop already chosen, or with fewer than two to
    // choose from: one sub-shop passes, two with none chosen ask.
    if (!state.admin || state.admin->currentSubShopId || state.subShops.size() < 2)
        co_return true;

    const std::optional<std::optional<qint64>> choice = co_await run.shown(showPickSubShopDialog(state.subShops));
    // The session is tested again because it may have gone while the dialog was open.
    if (!choice || !*choice || !session())
        co_return false;
    // The workbench starts over for the new sub-shop, so the switch waits through the whole run. An
    // error passes through the guard: it is told only while the page is still shown.
    std::optional<QString> failure;
    // Both kinds of error become text here, so one test below decides for either whether it is
    // still told.
    try {
        if (!co_await run(session()->switchSubShop(*choice)))
            co_return false;
    } catch (const ApiException &e) {
        failure = e.message();
    } catch (const ModelReadError &e) {
        failure = e.userMessage();
    }
    if (failure) {
        if (run.shown.holds())
            _say(*failure);
        co_return false;
    }
    // Awaited before the caller goes on, so the order is opened on a workbench reloaded for the
    // new sub-shop. The answer is true only if the page is still shown afterwards.
    co_return co_await run.shown(run.pos->reloadForContextChange());
}

QCoro::Task<> WorkbenchFlows::_openPickup()
{
    const FlowRun run(this);
    if (!_can(kCreateOrder))
        co_return;
    const std::optional<bool> subShopReady = co_await run.shown(_ensureSubShopSelected());
    if (!subShopReady || !*subShopReady)
        co_return;
    const std::optional<std::optional<TableOrderInput>> input = co_await run(showPickupOrderDialog());
    if (!input || !*input)
        co_return;
    // Only the remark is taken from the input; a pickup order has no table and passes no number of
    // people.
    co_await run.pos->tables().openPickup((*input)->remark);
}

// ---- Dishes -------------------------------------------------------------------------------------

QCoro::Task<> WorkbenchFlows::_onTapDish(Dish dish)
{
    const FlowRun run(this);
    if (!run.pos)
        co_return;
    // Combos are tested first and leave early, so a combo is not asked for spec groups of its own.
    if (dish.isCombo()) {
        const std::optional<std::optional<QList<ComboSelection>>> picks = co_await run(showDishComboSheet(dish));
        if (!picks || !*picks)
            co_return;
        // The picks are the third argument of addDish, so a combo passes an empty list for the
        // spec values before them.
        const QList<qint64> noValues;
        co_await run.pos->lines().addDish(dish, noValues, **picks);
        co_return;
    }
    // Only groups that still offer a value ask; a dish whose groups are all switched off is added
    // as it is.
    if (!dish.specGroups().isEmpty()) {
        const std::optional<std::optional<QList<qint64>>> values = co_await run(showDishSpecSheet(dish));
        if (!values || !*values)
            co_return;
        co_await run.pos->lines().addDish(dish, **values);
        co_return;
    }
    co_await run.pos->lines().addDish(dish);
}

// ---- The current order --------------------------------------------------------------------------

QCoro::Task<> WorkbenchFlows::_confirm()
{
    const FlowRun run(this);
    if (!run.order)
        co_return;
    const DishOrder &order = *run.order;
    const QString title = QStringLiteral("下单送厨");
    const QString message = QStringLiteral("「%1」的菜品将下到后厨并扣减库存，确认吗？").arg(order.tableLabel());
    // No answer and a refusal end alike: only an explicit yes sends the order to the kitchen.
    const std::optional<bool> yes = co_await run(_ask(title, message));
    if (!yes || !*yes)
        co_return;
    co_await run.pos->orders().confirmOrder();
}

QCoro::Task<> WorkbenchFlows::_editInfo()
{
    const FlowRun run(this);
    if (!run.order)
        co_return;
    const DishOrder &order = *run.order;
    // The dialog starts from the order's present values, so an untouched field is written back as
    // it was.
    const std::optional<std::optional<TableOrderInput>> input =
        co_await run(showOrderInfoDialog(int(order.peopleCount), order.remark));
    if (!input || !*input)
        co_return;
    co_await run.pos->orders().updateOrderInfo((*input)->peopleCount, (*input)->remark);
}

QCoro::Task<> WorkbenchFlows::_switchTable()
{
    const FlowRun run(this);
    if (!run.order)
        co_return;
    const DishOrder &order = *run.order;
    // Gets the order's own table id along with the list, so the dialog can tell the current table
    // from the possible targets.
    const std::optional<std::optional<DiningTable>> target =
        co_await run(showSwitchTableDialog(order.diningTableId, run.pos->state().tables));
    if (!target || !*target)
        co_return;
    co_await run.pos->tables().switchTable(**target);
}

QCoro::Task<> WorkbenchFlows::_voidOrder()
{
    const FlowRun run(this);
    if (!run.order)
        co_return;
    const DishOrder &order = *run.order;
    const QString message = QStringLiteral("「%1」本单菜品将全部作废，已扣减的库存会一并返还，桌台释放。\n\n"
                                           "作废后订单不计入营收且无法恢复。钱已收的话请先在「收款记录」里撤销收款。")
                                .arg(order.tableLabel());
    ConfirmOptions options;
    options.confirmText = QStringLiteral("确认作废");
    options.danger = true;
    const QString title = QStringLiteral("作废整单");
    const std::optional<bool> yes = co_await run(_ask(title, message, options));
    if (!yes || !*yes)
        co_return;
    // The id is the one of the order named in the question, so the answer is tied to that order.
    co_await run.pos->orders().voidOrder(order.id);
}

QCoro::Task<> WorkbenchFlows::_cancelItem(DishOrderItem item)
{
    const FlowRun run(this);
    const QString title = QStringLiteral("退菜");
    const QString message = QStringLiteral("「%1」将退掉并返还库存，确认吗？").arg(item.dishName);
    const std::optional<bool> yes = co_await run(_ask(title, message));
    if (!yes || !*yes)
        co_return;
    // Goes on with the line copied at the tap, the same one the question named.
    co_await run.pos->lines().cancelItem(item);
}

QCoro::Task<> WorkbenchFlows::_checkout()
{
    const FlowRun run(this);
    if (!run.order)
        co_return;
    const DishOrder &order = *run.order;
    // Unpaid money stops the checkout before any question, except on an order charged to a room,
    // which may close with an amount open.
    if (order.notPay > 0 && !order.chargeToRoom) {
        _say(QStringLiteral("还有 ¥%1 未收，请先点「收款」").arg(Money::text(order.notPay)));
        co_return;
    }
    // The message is put together from up to three parts: the unsent dishes, an overpayment, and
    // the closing question that fits the kind of order.
    QString message = order.isPending() ? QStringLiteral("未下单的菜会一并下单送厨并打印，") : QString();
    // Compared in whole cents: 100 paid on a fee of 88 leaves 1200 cents, so the message names 12
    // yuan too much. This only warns; the cashier can still confirm. An exact payment, or a
    // difference that can't be formed, adds nothing.
    const std::optional<Money> over = Money::parse(order.paidAmount).minus(Money::parse(order.totalFee));
    if (over && over->cents() > 0)
        message += QStringLiteral("这一单已收 ¥%1，比应收 ¥%2 多收 ¥%3，请先退给顾客或核对收款记录。")
                       .arg(Money::text(order.paidAmount), Money::text(order.totalFee), over->yuan());
    // An order with a table names the table it releases; the others name the pickup number, as
    // there is no table to free. The multi-argument arg fills its places in one pass, so a "%2"
    // inside a label is not replaced.
    if (order.needsDiningTable())
        message += QStringLiteral("确认结账并释放「%1」？").arg(order.tableLabel());
    else
        message +=
            QStringLiteral("确认结账？%1单结账后从当前单移出（取餐号 %2）").arg(order.tableLabel(), order.pickupNo);
    const QString title = QStringLiteral("结账");
    const std::optional<bool> yes = co_await run(_ask(title, message));
    if (!yes || !*yes)
        co_return;
    co_await run.pos->orders().checkout();
}

// ---- Whole page ---------------------------------------------------------------------------------

QCoro::Task<> WorkbenchFlows::_logout()
{
    // The sign-out follows the answer while the flows object lives, shown or not.
    const Guard run(this);
    const QString title = QStringLiteral("退出登录");
    const QString message = QStringLiteral("确认退出当前账号？");
    const std::optional<bool> yes = co_await run(_ask(title, message));
    // The session is looked up after the answer, as it may have gone while the question was open.
    if (!yes || !*yes || !session())
        co_return;
    co_await session()->logout();
}

QCoro::Task<> WorkbenchFlows::_refreshAll()
{
    PageFlowContext *const shared = context();
    if (!shared)
        co_return;
    // The workbench, then the top bar's counts of the other areas (the kitchen board's, ...), while
    // the flows object and the page's context live, shown or not.
    const Guard run = Guard(this).watch(shared);
    // The workbench finishes loading before the badges are read. Without a workbench the badges
    // are still refreshed.
    if (PosNotifier *const workbench = pos()) {
        if (!co_await run(workbench->boot()))
            co_return;
    }
    co_await shared->refreshBadges();
}

QCoro::Task<> WorkbenchFlows::_onNetworkRestored()
{
    const FlowRun run(this);
    // A page that is not shown neither reloads nor speaks when the network returns.
    if (!run.shown.holds())
        co_return;
    // The notice says the data has been refreshed, so it waits for the refresh and is dropped if
    // the page is hidden meanwhile.
    if (!co_await run.shown(_refreshAll()))
        co_return;
    if (!context()->snackBar())
        co_return;
    context()->snackBar()->show(QStringLiteral("网络已恢复，数据已刷新，请确认断网期间的操作"), restoredNoticeDuration);
}
