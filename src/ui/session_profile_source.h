#pragma once

#include "data/permission/profile_source.h"

#include <QPointer>

class SessionNotifier;

// The desk's profile source: the signed-in profile of the session holder, signalled only when
// the profile itself changes (not on busy or list changes).
class SessionProfileSource : public HeldProfileSource
{
    Q_OBJECT
public:
    explicit SessionProfileSource(SessionNotifier *session, QObject *parent = nullptr);

private:
    QPointer<SessionNotifier> m_session;
};
