/*
 * Keeps the process-wide profile source in a QPointer, which turns null by itself when the source
 * is destroyed; installing one does not take ownership.
 */
#include "data/permission/profile_source.h"

#include <QPointer>

namespace {
QPointer<ProfileSource> &current()
{
    static QPointer<ProfileSource> source;
    return source;
}
} // namespace

void HeldProfileSource::setProfile(const std::optional<AdminSession> &profile)
{
    if (profile == m_profile)
        return;
    // Stored before the signal, so a slot that calls profile() gets the new value.
    m_profile = profile;
    emit profileChanged();
}

ProfileSource *currentProfileSource()
{
    return current();
}

void setCurrentProfileSource(ProfileSource *source)
{
    current() = source;
}
