#include "features/pos/pos_page_controller.h"

#include "core/api/api_exception.h"
#include "core/async/launch.h"
#include "core/permission/permissions.h"
#include "core/utils/money.h"
#include "features/pos/dialogs/pick_sub_shop_dialog.h"
#include "features/pos/dialogs/switch_table_dialog_model.h"
#include "features/pos/dialogs/table_order_dialog_model.h"
#include "features/pos/dialogs/using_table_dialog_model.h"
#include "features/pos/sheets/combo_sheet_model.h"
#include "features/pos/sheets/spec_sheet_model.h"
#include "features/pos/top_bar/top_bar_flows.h"
#include "state/pos_notifier.h"
#include "ui/snack_bar_service.h"

#include <QGuiApplication>
#include <QHash>

namespace {

const QString kCreateOrder = QStringLiteral("dish_order.create");

// Minutes a table's order may stand untouched before a tap asks instead of taking it over.
constexpr qint64 kAdoptQuietlyBelowMinutes = 10;

QString flowName(const char *name)
{
    return QStringLiteral("workbench: ") + QLatin1String(name);
}

} // namespace

PosPageController::PosPageController(QObject *parent)
    : PosPageController(posProvider(), sessionProvider(), SnackBarService::instance(), parent)
{
}

PosPageController::PosPageController(PosNotifier *pos, SessionNotifier *session, SnackBarService *snackBar,
                                     QObject *parent)
    : QObject(parent)
    , m_pos(pos)
    , m_session(session)
    , m_snackBar(snackBar)
    , m_topBarFlows(new TopBarFlows(
          pos, session, snackBar, [this] { return m_shown; }, this))
{
    if (m_pos) {
        connect(m_pos, &PosNotifier::stateChanged, this, &PosPageController::stateChanged);
        connect(m_pos, &PosNotifier::toastRaised, this, &PosPageController::_relayToast);
    }
    if (qApp) {
        m_appState = qApp->applicationState();
        connect(qApp, &QGuiApplication::applicationStateChanged, this, &PosPageController::_onApplicationState);
    }
}

PosPageController::~PosPageController() = default;

void PosPageController::setShown(bool shown)
{
    if (shown == m_shown)
        return;
    m_shown = shown;
    emit shownChanged();
}

bool PosPageController::booting() const
{
    return m_pos && m_pos->booting();
}

bool PosPageController::busy() const
{
    return m_pos && m_pos->busy();
}

int PosPageController::holdsCount() const
{
    return m_pos ? int(m_pos->state().holds.size()) : 0;
}

void PosPageController::_say(const QString &text)
{
    if (m_snackBar)
        m_snackBar->show(text);
}

void PosPageController::_relayToast(const QString &text)
{
    if (!m_pos || text.isEmpty())
        return;
    _say(text);
    m_pos->clearToast();
}

void PosPageController::_onApplicationState(Qt::ApplicationState state)
{
    const bool wasAway = m_appState != Qt::ApplicationActive;
    m_appState = state;
    if (state == Qt::ApplicationActive && wasAway)
        resumed();
}

void PosPageController::resumed()
{
    if (!m_pos)
        return;
    // Both at once; nobody waits for them.
    launchTask(m_pos->refreshTables(), flowName("resume tables"));
    launchTask(m_pos->refreshHolds(), flowName("resume holds"));
}

// ---- Checks and questions -----------------------------------------------------------------------

bool PosPageController::_can(const QString &key)
{
    const std::optional<AdminSession> admin = m_session ? m_session->state().admin : std::nullopt;
    if (adminCan(admin, key))
        return true;
    _say(permissionLockReason(key));
    return false;
}

QCoro::Task<bool> PosPageController::_ask(QString title, QString message, ConfirmOptions options)
{
    co_return co_await showConfirmDialog(title, message, options);
}

// ---- Entry points -------------------------------------------------------------------------------

void PosPageController::tapTable(qint64 tableId)
{
    if (!m_pos)
        return;
    for (const DiningTable &table : m_pos->state().tables) {
        if (table.id == tableId) {
            launchTask(_onTapTable(table), flowName("table tap"));
            return;
        }
    }
}

void PosPageController::tapDish(qint64 dishId)
{
    if (!m_pos)
        return;
    for (const Dish &dish : m_pos->state().dishes) {
        if (dish.id == dishId) {
            launchTask(_onTapDish(dish), flowName("dish tap"));
            return;
        }
    }
}

void PosPageController::openPickup()
{
    launchTask(_openPickup(), flowName("takeaway"));
}

void PosPageController::confirm()
{
    launchTask(_confirm(), flowName("confirm"));
}

void PosPageController::editInfo()
{
    launchTask(_editInfo(), flowName("order info"));
}

void PosPageController::switchTable()
{
    launchTask(_switchTable(), flowName("switch table"));
}

void PosPageController::voidOrder()
{
    launchTask(_voidOrder(), flowName("void"));
}

void PosPageController::checkout()
{
    launchTask(_checkout(), flowName("checkout"));
}

void PosPageController::printOrder()
{
    if (m_pos)
        launchTask(m_pos->printOrder(), flowName("print order"));
}

void PosPageController::printLabel()
{
    if (m_pos)
        launchTask(m_pos->printLabel(), flowName("print label"));
}

void PosPageController::closeOrder()
{
    if (m_pos)
        m_pos->closeOrder();
}

void PosPageController::refreshAll()
{
    launchTask(_refreshAll(), flowName("refresh"));
}

void PosPageController::logout()
{
    launchTask(_logout(), flowName("sign-out"));
}

std::optional<DishOrderItem> PosPageController::_item(qint64 itemId) const
{
    if (!m_pos || !m_pos->state().order)
        return std::nullopt;
    for (const DishOrderItem &item : m_pos->state().order->dishOrderItems)
        if (item.id == itemId)
            return item;
    return std::nullopt;
}

void PosPageController::changeQuantity(qint64 itemId, int change)
{
    const std::optional<DishOrderItem> item = _item(itemId);
    if (!item || m_pos->busy() || (change != 1 && change != -1))
        return;
    launchTask(m_pos->changeQuantity(*item, change), flowName("quantity"));
}

void PosPageController::removeItem(qint64 itemId)
{
    const std::optional<DishOrderItem> item = _item(itemId);
    if (!item || m_pos->busy())
        return;
    launchTask(m_pos->removeItem(*item), flowName("remove line"));
}

void PosPageController::cancelItem(qint64 itemId)
{
    const std::optional<DishOrderItem> item = _item(itemId);
    if (!item || m_pos->busy())
        return;
    launchTask(_cancelItem(*item), flowName("return line"));
}

void PosPageController::reprintKitchenItem(qint64 itemId)
{
    const std::optional<DishOrderItem> item = _item(itemId);
    if (!item)
        return;
    launchTask(m_pos->reprintKitchenItem(*item), flowName("reprint line"));
}

void PosPageController::openHolds()
{
    launchTask(_openHolds(), flowName("held orders"));
}

void PosPageController::switchContext()
{
    launchTask(_switchContext(), flowName("shop switch"));
}

void PosPageController::trigger(const QString &key)
{
    if (_triggerPayment(key))
        return;
    using Handler = void (PosPageController::*)();
    static const QHash<QString, Handler> handlers{
        {QStringLiteral("confirm"), &PosPageController::confirm},
        {QStringLiteral("checkout"), &PosPageController::checkout},
        {QStringLiteral("editInfo"), &PosPageController::editInfo},
        {QStringLiteral("switchTable"), &PosPageController::switchTable},
        {QStringLiteral("voidOrder"), &PosPageController::voidOrder},
        {QStringLiteral("printOrder"), &PosPageController::printOrder},
        {QStringLiteral("printLabel"), &PosPageController::printLabel},
        {QStringLiteral("closeOrder"), &PosPageController::closeOrder},
        {QStringLiteral("pickup"), &PosPageController::openPickup},
        {QStringLiteral("refresh"), &PosPageController::refreshAll},
        {QStringLiteral("logout"), &PosPageController::logout},
        {QStringLiteral("holds"), &PosPageController::openHolds},
        {QStringLiteral("switchContext"), &PosPageController::switchContext},
    };
    if (const Handler handler = handlers.value(key))
        (this->*handler)();
}

void PosPageController::networkRestored()
{
    launchTask(_onNetworkRestored(), flowName("network return"));
}

// ---- Tables -------------------------------------------------------------------------------------

QCoro::Task<> PosPageController::_onTapTable(DiningTable table)
{
    QPointer<PosPageController> self(this);
    QPointer<PosNotifier> pos = m_pos;
    if (!pos)
        co_return;
    if (table.isDisabled()) {
        _say(QStringLiteral("「%1」已停用").arg(table.name));
        co_return;
    }
    const TableProbe probe = co_await pos->probeTable(table);
    if (!probe.ok || !_still(self) || !pos)
        co_return;
    const DiningTable target = probe.freshTable.value_or(table);

    bool forceNew = false;
    if (probe.activeOrder) {
        const bool recent = !probe.occupiedMinutes || *probe.occupiedMinutes < kAdoptQuietlyBelowMinutes;
        if (!probe.listedFree && recent) {
            pos->adoptTableOrder(*probe.activeOrder);
            co_return;
        }
        const std::optional<UsingTableChoice::Value> choice =
            co_await showUsingTableDialog(probe.occupiedMinutes, *probe.activeOrder, target);
        if (!_still(self) || !pos || !choice)
            co_return;
        if (*choice == UsingTableChoice::continueExisting) {
            pos->adoptTableOrder(*probe.activeOrder);
            co_return;
        }
        if (*choice != UsingTableChoice::createNew)
            co_return;
        forceNew = true;
    }
    co_await _openTable(target, forceNew);
}

QCoro::Task<> PosPageController::_openTable(DiningTable target, bool forceNew)
{
    QPointer<PosPageController> self(this);
    if (!_can(kCreateOrder))
        co_return;
    const bool subShopReady = co_await _ensureSubShopSelected();
    if (!subShopReady || !_still(self))
        co_return;
    const std::optional<TableOrderInput> input = co_await showOpenTableDialog(target);
    if (!input || !_still(self) || !m_pos)
        co_return;
    const OpenTableOutcome outcome = co_await m_pos->openTable(target, input->peopleCount, input->remark, forceNew);
    if (outcome == OpenTableOutcome::tableOccupied && _still(self))
        co_await _resolveTableConflict(target);
}

QCoro::Task<> PosPageController::_resolveTableConflict(DiningTable table)
{
    QPointer<PosPageController> self(this);
    QPointer<PosNotifier> pos = m_pos;
    if (!pos)
        co_return;
    const TableProbe probe = co_await pos->probeTable(table);
    if (!_still(self) || !pos || !probe.ok || !probe.activeOrder)
        co_return;
    const DiningTable target = probe.freshTable.value_or(table);
    const std::optional<UsingTableChoice::Value> choice =
        co_await showUsingTableDialog(probe.occupiedMinutes, *probe.activeOrder, target);
    if (!_still(self) || !pos || !choice)
        co_return;
    if (*choice == UsingTableChoice::continueExisting) {
        pos->adoptTableOrder(*probe.activeOrder);
        co_return;
    }
    if (*choice != UsingTableChoice::createNew)
        co_return;
    if (!_can(kCreateOrder))
        co_return;
    const bool subShopReady = co_await _ensureSubShopSelected();
    if (!subShopReady || !_still(self))
        co_return;
    const std::optional<TableOrderInput> input = co_await showOpenTableDialog(target);
    if (!input || !_still(self) || !pos)
        co_return;
    co_await pos->openTable(target, input->peopleCount, input->remark, true);
}

QCoro::Task<bool> PosPageController::_ensureSubShopSelected()
{
    QPointer<PosPageController> self(this);
    if (!m_session)
        co_return true;
    const SessionState state = m_session->state();
    if (!state.admin || state.admin->currentSubShopId || state.subShops.size() < 2)
        co_return true;

    const std::optional<qint64> choice = co_await showPickSubShopDialog(state.subShops);
    if (!choice || !_still(self) || !m_session)
        co_return false;
    std::optional<QString> failure;
    try {
        co_await m_session->switchSubShop(choice);
    } catch (const ApiException &e) {
        failure = e.message();
    }
    if (!_still(self))
        co_return false;
    if (failure) {
        _say(*failure);
        co_return false;
    }
    if (!m_pos)
        co_return false;
    co_await m_pos->reloadForContextChange();
    co_return _still(self);
}

QCoro::Task<> PosPageController::_openPickup()
{
    QPointer<PosPageController> self(this);
    if (!_can(kCreateOrder))
        co_return;
    const bool subShopReady = co_await _ensureSubShopSelected();
    if (!subShopReady || !_still(self))
        co_return;
    const std::optional<TableOrderInput> input = co_await showPickupOrderDialog();
    if (!input || !_still(self) || !m_pos)
        co_return;
    co_await m_pos->openPickup(input->remark);
}

// ---- Dishes -------------------------------------------------------------------------------------

QCoro::Task<> PosPageController::_onTapDish(Dish dish)
{
    QPointer<PosPageController> self(this);
    if (!m_pos)
        co_return;
    if (dish.isCombo()) {
        const std::optional<QList<ComboSelection>> picks = co_await showDishComboSheet(dish);
        if (!picks || !_still(self) || !m_pos)
            co_return;
        const QList<qint64> noValues;
        co_await m_pos->addDish(dish, noValues, *picks);
        co_return;
    }
    // Only groups that still offer a value ask; a dish whose groups are all switched off is added
    // as it is.
    if (!dish.specGroups().isEmpty()) {
        const std::optional<QList<qint64>> values = co_await showDishSpecSheet(dish);
        if (!values || !_still(self) || !m_pos)
            co_return;
        co_await m_pos->addDish(dish, *values);
        co_return;
    }
    co_await m_pos->addDish(dish);
}

// ---- The current order --------------------------------------------------------------------------

QCoro::Task<> PosPageController::_confirm()
{
    QPointer<PosPageController> self(this);
    if (!m_pos || !m_pos->state().order)
        co_return;
    const DishOrder order = *m_pos->state().order;
    const QString title = QStringLiteral("下单送厨");
    const QString message = QStringLiteral("「%1」的菜品将下到后厨并扣减库存，确认吗？").arg(order.tableLabel());
    const bool yes = co_await _ask(title, message);
    if (!yes || !_still(self) || !m_pos)
        co_return;
    co_await m_pos->confirmOrder();
}

QCoro::Task<> PosPageController::_editInfo()
{
    QPointer<PosPageController> self(this);
    if (!m_pos || !m_pos->state().order)
        co_return;
    const DishOrder order = *m_pos->state().order;
    const std::optional<TableOrderInput> input = co_await showOrderInfoDialog(int(order.peopleCount), order.remark);
    if (!input || !_still(self) || !m_pos)
        co_return;
    co_await m_pos->updateOrderInfo(input->peopleCount, input->remark);
}

QCoro::Task<> PosPageController::_switchTable()
{
    QPointer<PosPageController> self(this);
    if (!m_pos || !m_pos->state().order)
        co_return;
    const DishOrder order = *m_pos->state().order;
    const std::optional<DiningTable> target =
        co_await showSwitchTableDialog(order.diningTableId, m_pos->state().tables);
    if (!target || !_still(self) || !m_pos)
        co_return;
    co_await m_pos->switchTable(*target);
}

QCoro::Task<> PosPageController::_voidOrder()
{
    QPointer<PosPageController> self(this);
    if (!m_pos || !m_pos->state().order)
        co_return;
    const DishOrder order = *m_pos->state().order;
    const QString message = QStringLiteral("「%1」本单菜品将全部作废，已扣减的库存会一并返还，桌台释放。\n\n"
                                           "作废后订单不计入营收且无法恢复。钱已收的话请先在「收款记录」里撤销收款。")
                                .arg(order.tableLabel());
    ConfirmOptions options;
    options.confirmText = QStringLiteral("确认作废");
    options.danger = true;
    const QString title = QStringLiteral("作废整单");
    const bool yes = co_await _ask(title, message, options);
    if (!yes || !_still(self) || !m_pos)
        co_return;
    co_await m_pos->voidOrder(order.id);
}

QCoro::Task<> PosPageController::_cancelItem(DishOrderItem item)
{
    QPointer<PosPageController> self(this);
    const QString title = QStringLiteral("退菜");
    const QString message = QStringLiteral("「%1」将退掉并返还库存，确认吗？").arg(item.dishName);
    const bool yes = co_await _ask(title, message);
    if (!yes || !_still(self) || !m_pos)
        co_return;
    co_await m_pos->cancelItem(item);
}

QCoro::Task<> PosPageController::_checkout()
{
    QPointer<PosPageController> self(this);
    if (!m_pos || !m_pos->state().order)
        co_return;
    const DishOrder order = *m_pos->state().order;
    if (order.notPay > 0 && !order.chargeToRoom) {
        _say(QStringLiteral("还有 ¥%1 未收，请先点「收款」").arg(Money::parse(order.notPay).yuan()));
        co_return;
    }
    QString message = order.isPending() ? QStringLiteral("未下单的菜会一并下单送厨并打印，") : QString();
    if (order.needsDiningTable())
        message += QStringLiteral("确认结账并释放「%1」？").arg(order.tableLabel());
    else
        message +=
            QStringLiteral("确认结账？%1单结账后从当前单移出（取餐号 %2）").arg(order.tableLabel(), order.pickupNo);
    const QString title = QStringLiteral("结账");
    const bool yes = co_await _ask(title, message);
    if (!yes || !_still(self) || !m_pos)
        co_return;
    co_await m_pos->checkout();
}

// ---- Whole page ---------------------------------------------------------------------------------

QCoro::Task<> PosPageController::_logout()
{
    QPointer<PosPageController> self(this);
    const QString title = QStringLiteral("退出登录");
    const QString message = QStringLiteral("确认退出当前账号？");
    const bool yes = co_await _ask(title, message);
    if (!yes || !self || !m_session)
        co_return;
    co_await m_session->logout();
}

QCoro::Task<> PosPageController::_refreshAll()
{
    if (!m_pos)
        co_return;
    co_await m_pos->boot();
}

QCoro::Task<> PosPageController::_onNetworkRestored()
{
    QPointer<PosPageController> self(this);
    if (!_still(self))
        co_return;
    co_await _refreshAll();
    if (!_still(self) || !m_snackBar)
        co_return;
    m_snackBar->show(QStringLiteral("网络已恢复，数据已刷新，请确认断网期间的操作"), restoredNoticeDuration);
}

QCoro::Task<> PosPageController::_openHolds()
{
    co_await m_topBarFlows->openHolds();
}

QCoro::Task<> PosPageController::_switchContext()
{
    co_await m_topBarFlows->switchContext();
}
