#pragma once

#include "data/models/admin_session.h"

#include <QObject>

#include <optional>

// Where the screens' permission checks read the signed-in profile from, with a signal when it
// changes. The session holder feeds the desk's own source; tests put their own.
class ProfileSource : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    virtual std::optional<AdminSession> profile() const = 0;

signals:
    void profileChanged();
};

// A source that simply holds a profile (tests, and the session holder's adapter).
class HeldProfileSource : public ProfileSource
{
    Q_OBJECT
public:
    using ProfileSource::ProfileSource;

    std::optional<AdminSession> profile() const override { return m_profile; }
    // Signals only when the profile differs from the one held.
    void setProfile(const std::optional<AdminSession> &profile);

private:
    std::optional<AdminSession> m_profile;
};

// The source the desk's screens use; null until one is installed.
ProfileSource *currentProfileSource();
void setCurrentProfileSource(ProfileSource *source);
