#include "ui/app_root.h"

#include "core/async/launch.h"
#include "state/session.h"

AppRoot::AppRoot(QObject *parent)
    : QObject(parent)
    , m_session(sessionProvider())
{
    connect(m_session, &SessionNotifier::stateChanged, this, &AppRoot::_sync);
    _sync();

    // The restore runs after the current step of the event loop, so the first frame shows the
    // waiting page; nobody waits for it.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_session)
                launchTask(m_session->bootstrap(), QStringLiteral("session restore"));
        },
        Qt::QueuedConnection);
}

AppRoot::Home AppRoot::homeFor(const SessionState &state)
{
    if (!state.ready)
        return Waiting;
    return state.admin ? Workbench : SignIn;
}

void AppRoot::_sync()
{
    const Home home = m_session ? homeFor(m_session->state()) : Waiting;
    if (home == m_home)
        return;
    m_home = home;
    emit homeChanged();
}
