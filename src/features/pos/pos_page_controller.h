#pragma once

#include "state/session.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

class HistoryNotifier;
class KdsNotifier;
class KitchenFlows;
class MemberFlows;
class OrderFeatureFlows;
class OrdersFlows;
class PageFlowContext;
class PageFlows;
class PaymentFlows;
class PosNotifier;
class ReportFlows;
class SnackBarService;
class TakeoutNotifier;
class TopBarFlows;
class WorkbenchFlows;

// The cashier's workbench page: the one object its QML talks to. The flows behind the controls live
// in per-area flow objects over one shared context (can, ask, say, still shown): the workbench's
// own, taking money, the top bar's boxes, and those of the areas opened from the top bar. The
// page's QML forwards taps to the invokables; a key of the order pane or the top bar goes to the
// flows object that lists it. Tests call the flows' coroutines and answer the dialogs with a script.
//
// "Shown" is the page's life: the controller goes with the page, and the page sets `shown` false
// when it leaves the screen. A flow waits through its FlowRun (page_flows.h): a wait that ends after
// the page left comes back empty, and the flow stops.
//
// It also has the snack bar follow the workbench's messages (SnackBarService::follow), and on the
// application's resume re-reads the tables and the held orders.
class PosPageController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool shown READ shown WRITE setShown NOTIFY shownChanged)
    Q_PROPERTY(bool booting READ booting NOTIFY stateChanged)
    // The panes exist: made behind the spinner while the page's first load runs, once its reads
    // have left; after that, while no load runs (a reload takes them down and makes them afresh).
    Q_PROPERTY(bool panesMade READ panesMade NOTIFY panesMadeChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY stateChanged)
    // The held orders, for the top bar's badge.
    Q_PROPERTY(int holdsCount READ holdsCount NOTIFY stateChanged)
    // Orders the kitchen still hands out, for the badge of "出餐看板".
    Q_PROPERTY(int kdsTodo READ kdsTodo NOTIFY kdsTodoChanged)
    // Paid takeout orders waiting to be shipped, for the badge of "外卖单".
    Q_PROPERTY(int takeoutWaiting READ takeoutWaiting NOTIFY takeoutWaitingChanged)
public:
    // Over the registry's workbench and session, and the window's snack bar.
    explicit PosPageController(QObject *parent = nullptr);
    // kds: the kitchen board's holder (none: "出餐看板" does not open); takeout and history
    // likewise for "外卖单" and "历史订单".
    PosPageController(PosNotifier *pos, SessionNotifier *session, SnackBarService *snackBar, KdsNotifier *kds = nullptr,
                      TakeoutNotifier *takeout = nullptr, HistoryNotifier *history = nullptr,
                      QObject *parent = nullptr);
    ~PosPageController() override;

    bool shown() const { return m_shown; }
    void setShown(bool shown);
    bool booting() const;
    bool panesMade() const { return m_panesMade; }
    bool busy() const;
    int holdsCount() const;
    int kdsTodo() const;
    int takeoutWaiting() const;

    // ---- What the panes and the top bar call -------------------------------------------------

    Q_INVOKABLE void tapTable(qint64 tableId);
    Q_INVOKABLE void tapDish(qint64 dishId);
    // A line's buttons, by the line's id in the current order. Nothing while the workbench is
    // busy: a second tap must not start a second write on the same order.
    Q_INVOKABLE void changeQuantity(qint64 itemId, int change);
    Q_INVOKABLE void removeItem(qint64 itemId);
    Q_INVOKABLE void cancelItem(qint64 itemId);
    Q_INVOKABLE void reprintKitchenItem(qint64 itemId);
    // The offline banner saw the network come back.
    Q_INVOKABLE void networkRestored();
    // A control of the order pane or the top bar by its key ("confirm", "voidOrder", "holds",
    // ...), handed to the area whose flows list it; an unknown key is logged and does nothing.
    Q_INVOKABLE void trigger(const QString &key);
    // The same action to its end, for a caller that waits for it (nothing for an unknown key).
    QCoro::Task<> run(QString key);
    // The application came to the foreground again.
    Q_INVOKABLE void resumed();

    // ---- The flows, by area ------------------------------------------------------------------

    WorkbenchFlows *workbench() const { return m_workbench; }
    PaymentFlows *payments() const { return m_payments; }
    OrderFeatureFlows *orderFeatures() const { return m_orderFeatures; }
    TopBarFlows *topBar() const { return m_topBar; }
    MemberFlows *members() const { return m_members; }
    KitchenFlows *kitchen() const { return m_kitchen; }
    ReportFlows *reports() const { return m_reports; }
    OrdersFlows *orders() const { return m_orders; }
    // Every key some area's flows answer to.
    QStringList flowKeys() const;

signals:
    void shownChanged();
    void stateChanged();
    void panesMadeChanged();
    void kdsTodoChanged();
    void takeoutWaitingChanged();

private:
    void _onApplicationState(Qt::ApplicationState state);
    void _syncPanes();

    QPointer<PosNotifier> m_pos;
    QPointer<SnackBarService> m_snackBar;
    bool m_shown = true;
    // The page's first load has not come in yet; its reads have left (two turns of the event
    // loop after the page was made); the panes exist.
    bool m_firstLoad = true;
    bool m_firstReadsLeft = false;
    bool m_panesMade = false;
    PageFlowContext *m_context = nullptr;
    WorkbenchFlows *m_workbench = nullptr;
    PaymentFlows *m_payments = nullptr;
    OrderFeatureFlows *m_orderFeatures = nullptr;
    TopBarFlows *m_topBar = nullptr;
    MemberFlows *m_members = nullptr;
    KitchenFlows *m_kitchen = nullptr;
    ReportFlows *m_reports = nullptr;
    OrdersFlows *m_orders = nullptr;
    // In the order the keys are looked up.
    QList<PageFlows *> m_flows;
    Qt::ApplicationState m_appState = Qt::ApplicationActive;
};
