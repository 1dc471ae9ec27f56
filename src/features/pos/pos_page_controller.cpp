/*
 * Passes what the user does on the page to the flow objects that carry it out. The constructor
 * builds the flows around one shared PageFlowContext and lists them in m_flows; trigger and run
 * search that list in order for a key, while taps on tables, dishes and order lines go straight to
 * the WorkbenchFlows. The controller also decides when the panes are made, from the notifier's
 * booting flag and a short wait at the start, and reloads tables and holds when the application
 * becomes active again.
 */
#include "features/pos/pos_page_controller.h"

#include "core/async/launch.h"
#include "features/checkout/order_feature_flows.h"
#include "features/checkout/payment_flows.h"
#include "features/kitchen/kitchen_flows.h"
#include "features/members/member_flows.h"
#include "features/orders/orders_flows.h"
#include "features/pos/page_flow_context.h"
#include "features/pos/top_bar/top_bar_flows.h"
#include "features/pos/workbench_flows.h"
#include "features/reports/report_flows.h"
#include "state/history_notifier.h"
#include "state/kds_notifier.h"
#include "state/pos_notifier.h"
#include "state/pos_tables.h"
#include "state/takeout_notifier.h"
#include "ui/snack_bar_service.h"

#include <QGuiApplication>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcPosPage, "canteen.pos.page")

PosPageController::PosPageController(QObject *parent)
    : PosPageController(posProvider(), sessionProvider(), SnackBarService::instance(), kdsProvider(), takeoutProvider(),
                        historyProvider(), parent)
{
}

PosPageController::PosPageController(PosNotifier *pos, SessionNotifier *session, SnackBarService *snackBar,
                                     KdsNotifier *kds, TakeoutNotifier *takeout, HistoryNotifier *history,
                                     QObject *parent)
    : QObject(parent)
    , m_pos(pos)
    , m_snackBar(snackBar)
{
    // The context gets a callable, not a value, so a flow that asks later sees m_shown as it is
    // then and not as it was at construction.
    m_context = new PageFlowContext(
        pos, session, snackBar, [this] { return m_shown; }, this);
    m_workbench = new WorkbenchFlows(m_context, this);
    m_payments = new PaymentFlows(m_context, this);
    m_orderFeatures = new OrderFeatureFlows(m_context, this);
    m_topBar = new TopBarFlows(m_context, this);
    m_members = new MemberFlows(m_context, this);
    m_kitchen = new KitchenFlows(m_context, kds, this);
    m_reports = new ReportFlows(m_context, this);
    m_orders = new OrdersFlows(m_context, takeout, history, this);
    m_flows = {m_workbench, m_payments, m_orderFeatures, m_topBar, m_members, m_kitchen, m_reports, m_orders};
    connect(m_kitchen, &KitchenFlows::todoCountChanged, this, &PosPageController::kdsTodoChanged);
    connect(m_orders, &OrdersFlows::waitingCountChanged, this, &PosPageController::takeoutWaitingChanged);
    if (m_pos && m_snackBar)
        m_snackBar->follow(m_pos, this);
    if (m_pos) {
        // Direct connections run in the order they were made, so the page's own stateChanged goes
        // out before any panesMadeChanged caused by the same change.
        connect(m_pos, &PosNotifier::stateChanged, this, &PosPageController::stateChanged);
        connect(m_pos, &PosNotifier::stateChanged, this, &PosPageController::_syncPanes);
    }
    // The panes are made while the first load's answers are on their way, not after them. The
    // load starts in the next turn of the event loop (the workbench's holder starts it so) and
    // its requests are handed to the network in the turn after; the panes wait for both, so that
    // making them holds none of the requests back.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Posting from inside a posted call is what makes this two turns; two calls posted
            // side by side could run in the same one. With this as the context object, a call
            // still waiting is dropped if the controller is destroyed.
            QMetaObject::invokeMethod(
                this,
                [this] {
                    m_firstReadsLeft = true;
                    _syncPanes();
                },
                Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
    // Settles the panes at once when nothing is booting, which includes having no notifier.
    _syncPanes();
    if (qApp) {
        // Read here so that the first change is judged against the real state: from inactive to
        // active is then a return, and reloads.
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

void PosPageController::_syncPanes()
{
    const bool booting = this->booting();
    if (!booting)
        m_firstLoad = false;
    // While m_firstLoad holds, a booting workbench gives false until the two turns are over and
    // true after them; when booting ends the value stays true and no signal goes out. Should
    // booting come on again, m_firstLoad has been cleared, so the panes go away until it ends.
    const bool made = !booting || (m_firstLoad && m_firstReadsLeft);
    if (made == m_panesMade)
        return;
    m_panesMade = made;
    emit panesMadeChanged();
}

bool PosPageController::busy() const
{
    return m_pos && m_pos->busy();
}

int PosPageController::holdsCount() const
{
    return m_pos ? int(m_pos->state().holds.size()) : 0;
}

int PosPageController::kdsTodo() const
{
    // Needs no null check, unlike m_pos: the constructor makes the flows whatever it is given.
    return m_kitchen->todoCount();
}

int PosPageController::takeoutWaiting() const
{
    return m_orders->waitingCount();
}

QStringList PosPageController::flowKeys() const
{
    QStringList keys;
    // Keys are joined as they come, so one known to two flows would be listed twice.
    for (const PageFlows *flows : m_flows)
        keys += flows->keys();
    return keys;
}

void PosPageController::_onApplicationState(Qt::ApplicationState state)
{
    // Must be read before the next line overwrites it. Active, inactive, active calls resumed
    // once, at the last step.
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
    launchTask(m_pos->tables().refreshTables(), QStringLiteral("workbench: resume tables"));
    launchTask(m_pos->refreshHolds(), QStringLiteral("workbench: resume holds"));
}

// ---- Entry points -------------------------------------------------------------------------------

void PosPageController::tapTable(qint64 tableId)
{
    m_workbench->tapTable(tableId);
}

void PosPageController::tapDish(qint64 dishId)
{
    m_workbench->tapDish(dishId);
}

void PosPageController::changeQuantity(qint64 itemId, int change)
{
    m_workbench->changeQuantity(itemId, change);
}

void PosPageController::removeItem(qint64 itemId)
{
    m_workbench->removeItem(itemId);
}

void PosPageController::cancelItem(qint64 itemId)
{
    m_workbench->cancelItem(itemId);
}

void PosPageController::reprintKitchenItem(qint64 itemId)
{
    m_workbench->reprintKitchenItem(itemId);
}

void PosPageController::networkRestored()
{
    m_workbench->networkRestored();
}

void PosPageController::trigger(const QString &key)
{
    // A flow that returns true has taken the key and ends the search, so the order of m_flows
    // decides between two that know the same one. A key that no flow takes is logged and has no
    // other effect.
    for (PageFlows *flows : m_flows)
        if (flows->trigger(key))
            return;
    qCWarning(lcPosPage) << "no flow for the key" << key;
}

// The key is taken by value because the coroutine may be suspended after the caller's string is
// gone; a reference could dangle.
QCoro::Task<> PosPageController::run(QString key)
{
    for (PageFlows *flows : m_flows)
        if (PageActions::find(flows->actions(), key)) {
            // The task finishes only after the flow does, so a caller can await the whole action,
            // which trigger does not offer.
            co_await flows->run(key);
            co_return;
        }
    qCWarning(lcPosPage) << "no flow for the key" << key;
}
