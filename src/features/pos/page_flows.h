#pragma once

#include "core/async/guard.h"
#include "data/models/dish_order.h"
#include "features/pos/page_action.h"
#include "features/pos/page_flow_context.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <optional>

#include <QCoro/QCoroTask>

class PageFlows;

// The run of one flow: what the flow noted when it started, and whether it may still write once a
// wait ends. It is the flow's Guard (core/async/guard.h), and holds while the flows object lives,
// its page is still shown and the workbench noted at the start still lives. A flow notes one first
// and waits through it; a wait that comes back empty means the page went meanwhile, and the flow
// ends touching nothing:
//
//   const FlowRun run(this);
//   const std::optional<bool> yes = co_await run(_ask(title, message));
//   if (!yes || !*yes)
//       co_return;                // the page went, or the cashier said no
//   co_await run.pos->orders().confirmOrder();
//
// A dialog or sheet that answers std::optional<T> gives std::optional<std::optional<T>>: the outer
// one is the run's, the inner one the dialog's. A step that needs no workbench (the sub-shop's
// choice) waits through `run.shown` instead. A step that must follow whatever the page does (the
// check-out after money was taken, the sign-out, the refresh) waits through a Guard of what it
// writes to, noted beside the run. An error passes through either: a catch that tells the cashier
// asks `run.shown.holds()` first.
class FlowRun : public Guard
{
public:
    explicit FlowRun(PageFlows *flows);

    // Holds while the flows object lives and its page is still shown, whatever the workbench does.
    Guard shown;

    // The workbench and session holders when the flow started (none without the page's context).
    QPointer<PosNotifier> pos;
    QPointer<SessionNotifier> session;
    // The workbench's current order when the flow started (none without a workbench or an order).
    std::optional<DishOrder> order;
};

// The flows of one area of the workbench page (the order's workbench actions, taking money, the top
// bar's boxes, ...), over the page's shared context. The area declares its actions in one table
// (`PageAction`: key, title, icon, right, flow), handed to this base; the page controller hands every
// key of the order pane and the top bar to the flows object that declares it, and the flow runs as a
// task nobody waits for. Each flow notes a FlowRun when it starts and waits through it. Tests run an
// action with `run(key)`, or call the flow coroutines directly, and answer the dialogs with a script.
class PageFlows : public QObject
{
    Q_OBJECT
public:
    // actions: the area's table, which outlives the object (a function's static).
    PageFlows(PageFlowContext *context, QString area, const QList<PageAction> &actions, QObject *parent = nullptr);

    // The actions this area declares, and their keys.
    const QList<PageAction> &actions() const { return m_actions; }
    QStringList keys() const;
    // Starts the action of key as a task nobody waits for; false when the key belongs to another area.
    bool trigger(const QString &key);
    // The action of key, to its end: its right first (a refusal goes to the snack bar and nothing
    // else happens), then its flow. Nothing for a key of another area.
    QCoro::Task<> run(QString key);
    // Reads again the counts this area shows on the top bar (the page's refresh and the network's
    // return wait for each area's in turn). Nothing by default.
    virtual QCoro::Task<> refreshBadges();

protected:
    PageFlowContext *context() const { return m_context; }
    PosNotifier *pos() const;
    SessionNotifier *session() const;

    bool _can(const QString &key);
    QCoro::Task<bool> _ask(QString title, QString message, ConfirmOptions options = {});
    void _say(const QString &text);

    // Starts a task nobody waits for, under a name the log can tell apart. An answer that could
    // not be read and that nothing on the way caught is told to the cashier, not only logged.
    void _launch(QCoro::Task<> &&task, const QString &what);

private:
    friend class FlowRun;
    QCoro::Task<> _told(QCoro::Task<> task);

    QPointer<PageFlowContext> m_context;
    QString m_area;
    const QList<PageAction> &m_actions;
};
