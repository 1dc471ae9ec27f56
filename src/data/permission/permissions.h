#pragma once

#include "data/models/admin_session.h"

#include <QString>

#include <optional>

// Role permissions by key ("report.read"), checked against the signed-in account's profile. The
// back-end enforces the same keys; these checks decide what the desk enables and what it says.

// True before a profile exists; otherwise the profile's own rule (super admin: everything; no
// permission list: everything; else only the keys listed, compared exactly).
bool adminCan(const std::optional<AdminSession> &profile, const QString &key);

// The Chinese name of a key ("report.read" is "报表-查看"); a key the desk does not know is
// returned unchanged.
QString permissionLabel(const QString &key);

// The refusal text naming the missing permission.
QString permissionLockReason(const QString &key);
