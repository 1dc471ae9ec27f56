/*
 * Reads the shop and account texts from the session at each call and keeps no copy, so
 * profileChanged only has to tell bindings to read again. Sign-out runs as a task that waits for
 * the cashier's answer.
 */
#include "ui/workbench_frame_model.h"

#include "core/async/launch.h"
#include "state/session.h"
#include "ui/confirm_dialog.h"

WorkbenchFrameModel::WorkbenchFrameModel(QObject *parent)
    : QObject(parent)
    , m_session(sessionProvider())
{
    connect(m_session, &SessionNotifier::stateChanged, this, &WorkbenchFrameModel::profileChanged);
}

QString WorkbenchFrameModel::shopName() const
{
    const AdminSession *admin = _admin();
    return admin ? admin->currentShopName : QString();
}

QString WorkbenchFrameModel::subShopName() const
{
    const AdminSession *admin = _admin();
    return admin ? admin->currentSubShopName : QString();
}

QString WorkbenchFrameModel::accountName() const
{
    const AdminSession *admin = _admin();
    return admin ? admin->displayName() : QString();
}

const AdminSession *WorkbenchFrameModel::_admin() const
{
    // Points into the session's own state, so callers use it at once and don't store it.
    return m_session && m_session->state().admin ? &*m_session->state().admin : nullptr;
}

void WorkbenchFrameModel::signOut()
{
    launchTask(_signOut(), QStringLiteral("sign-out"));
}

QCoro::Task<> WorkbenchFrameModel::_signOut()
{
    // The model can be destroyed while the dialog is open; self tells whether its members may
    // still be touched.
    QPointer<WorkbenchFrameModel> self = this;
    const bool confirmed = co_await showConfirmDialog(QStringLiteral("退出登录"), QStringLiteral("确认退出当前账号？"));
    if (!confirmed || !self || !self->m_session)
        co_return;
    co_await self->m_session->logout();
}
