/*
 * Gives the page's flows their shared holders, right check, question and snack bar, and reads the
 * areas' counts again. The holders sit in QPointers, so an accessor returns null once its object
 * is destroyed. Areas add themselves through enroll, and refreshBadges walks them in that order.
 */
#include "features/pos/page_flow_context.h"

#include "core/async/guard.h"
#include "data/permission/permissions.h"
#include "features/pos/page_flows.h"
#include "state/pos_notifier.h"
#include "state/session.h"
#include "ui/snack_bar_service.h"

PageFlowContext::PageFlowContext(PosNotifier *pos, SessionNotifier *session, SnackBarService *snackBar,
                                 std::function<bool()> shown, QObject *parent)
    : QObject(parent)
    , m_pos(pos)
    , m_session(session)
    , m_snackBar(snackBar)
    , m_shown(std::move(shown))
{
}

PosNotifier *PageFlowContext::pos() const
{
    return m_pos;
}

SessionNotifier *PageFlowContext::session() const
{
    return m_session;
}

SnackBarService *PageFlowContext::snackBar() const
{
    return m_snackBar;
}

bool PageFlowContext::can(const QString &key)
{
    // Without a session holder the right is checked for no admin at all.
    const std::optional<AdminSession> admin = m_session ? m_session->state().admin : std::nullopt;
    if (adminCan(admin, key))
        return true;
    say(permissionLockReason(key));
    return false;
}

QCoro::Task<bool> PageFlowContext::ask(QString title, QString message, ConfirmOptions options)
{
    co_return co_await showConfirmDialog(title, message, options);
}

void PageFlowContext::say(const QString &text)
{
    if (!m_snackBar)
        return;
    m_snackBar->hide();
    m_snackBar->show(text);
}

void PageFlowContext::enroll(PageFlows *area)
{
    m_areas.append(area);
}

QCoro::Task<> PageFlowContext::refreshBadges()
{
    const Guard run(this);
    // Walks a copy, since an area may enroll during a wait and change m_areas; the QPointers still
    // show which areas died meanwhile.
    const QList<QPointer<PageFlows>> areas = m_areas;
    for (const QPointer<PageFlows> &area : areas) {
        if (!area)
            continue;
        if (!co_await run(area->refreshBadges()))
            co_return;
    }
}
