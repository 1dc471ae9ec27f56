#include "ui/perm_gate.h"

#include "data/permission/permissions.h"
#include "data/permission/profile_source.h"

PermGate::PermGate(QObject *parent)
    : PermGate(currentProfileSource(), parent)
{
}

PermGate::PermGate(ProfileSource *source, QObject *parent)
    : QObject(parent)
    , m_source(source)
{
    if (m_source)
        connect(m_source, &ProfileSource::profileChanged, this, &PermGate::_update);
}

void PermGate::setPermission(const QString &permission)
{
    if (permission == m_permission)
        return;
    m_permission = permission;
    emit permissionChanged();
    _update();
}

void PermGate::_update()
{
    const bool allowed = adminCan(m_source ? m_source->profile() : std::nullopt, m_permission);
    const QString reason = allowed ? QString() : permissionLockReason(m_permission);
    if (allowed == m_allowed && reason == m_reason)
        return;
    m_allowed = allowed;
    m_reason = reason;
    emit allowedChanged();
}
