#include "ui/session_profile_source.h"

#include "state/session.h"

SessionProfileSource::SessionProfileSource(SessionNotifier *session, QObject *parent)
    : HeldProfileSource(parent)
    , m_session(session)
{
    auto follow = [this] { setProfile(m_session ? m_session->state().admin : std::nullopt); };
    connect(session, &SessionNotifier::stateChanged, this, follow);
    follow();
}
