/*
 * Takes an area's action from its key to the end of its flow. trigger checks the key and launches
 * run, which looks the action up, asks its right and waits for its flow; _told wraps the launched
 * task so that an unreadable answer reaches the cashier. The page's context is held weakly, so
 * each helper has an answer for when it is gone: null, false or nothing.
 */
#include "features/pos/page_flows.h"

#include "core/async/launch.h"
#include "data/models/model_read_error.h"
#include "state/pos_notifier.h"
#include "state/session.h"

PageFlows::PageFlows(PageFlowContext *context, QString area, const QList<PageAction> &actions, QObject *parent)
    : QObject(parent)
    , m_context(context)
    , m_area(std::move(area))
    , m_actions(actions)
{
    if (context)
        context->enroll(this);
}

QStringList PageFlows::keys() const
{
    QStringList keys;
    for (const PageAction &action : m_actions)
        keys.append(action.key);
    return keys;
}

bool PageFlows::trigger(const QString &key)
{
    if (!PageActions::find(m_actions, key))
        return false;
    // True says only that the task was launched; the right is asked inside run and may still
    // refuse it.
    _launch(run(key), key);
    return true;
}

QCoro::Task<> PageFlows::run(QString key)
{
    const PageAction *action = PageActions::find(m_actions, key);
    if (!action || !action->flow)
        co_return;
    if (!action->permission.isEmpty() && !_can(action->permission))
        co_return;
    co_await action->flow(this);
}

QCoro::Task<> PageFlows::refreshBadges()
{
    co_return;
}

PosNotifier *PageFlows::pos() const
{
    return m_context ? m_context->pos() : nullptr;
}

SessionNotifier *PageFlows::session() const
{
    return m_context ? m_context->session() : nullptr;
}

bool PageFlows::_can(const QString &key)
{
    // Without a context the right counts as refused, and no snack bar tells it.
    return m_context && m_context->can(key);
}

QCoro::Task<bool> PageFlows::_ask(QString title, QString message, ConfirmOptions options)
{
    if (!m_context)
        co_return false;
    co_return co_await m_context->ask(title, message, options);
}

void PageFlows::_say(const QString &text)
{
    if (m_context)
        m_context->say(text);
}

FlowRun::FlowRun(PageFlows *flows)
    : pos(flows->pos())
    , session(flows->session())
{
    // A copy, so the flow keeps the order it started with even when the workbench moves on to
    // another.
    if (pos && pos->state().order)
        order = *pos->state().order;
    // Asked once the flows object is known to live (a guard asks its objects first).
    const QPointer<PageFlows> page(flows);
    const auto pageShown = [page] { return page->m_context && page->m_context->shown(); };
    shown.watch(flows).require(pageShown);
    watch(flows).require(pageShown).watch(pos);
}

void PageFlows::_launch(QCoro::Task<> &&task, const QString &what)
{
    launchTask(_told(std::move(task)), m_area + QStringLiteral(": ") + what);
}

// Takes the task by value so that the coroutine frame owns it across the wait; a reference to the
// caller's task could dangle after the first suspension. Errors other than ModelReadError pass on
// to launchTask.
QCoro::Task<> PageFlows::_told(QCoro::Task<> task)
{
    // An error is told while this object lives (a wait that fails has no value to hold back).
    const Guard run(this);
    try {
        co_await std::move(task);
    } catch (const ModelReadError &e) {
        if (run.holds())
            _say(e.userMessage());
    }
}
