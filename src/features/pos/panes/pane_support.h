#pragma once

#include "data/models/admin_session.h"

#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <optional>

// A button a pane draws: what it says, whether it takes a tap and why not. `key` names what a tap
// does (PosPageController::trigger).
struct PaneButton
{
    QString key;
    QString text;
    bool enabled = false;
    QString tooltip;
    // What a tap says while the account may not use it (its right's refusal); empty otherwise.
    QString refusal;
    // Red outline (dangerous) or teal fill (a state that is on).
    bool danger = false;
    bool filled = false;
    // It waits while the workbench is busy: greyed while the pane shows busy, and a tap does
    // nothing while the flag is on. The pane draws this from its own busy flag, so a write going
    // on or off rewrites no button.
    bool waitsWhileBusy = true;

    QVariantMap toMap() const;
    friend bool operator==(const PaneButton &, const PaneButton &) = default;
};

QVariantList toVariantList(const QList<PaneButton> &buttons);

// A permission check as the panes draw it: allowed, and the refusal when not.
struct Gate
{
    bool allowed = true;
    QString reason;
};
Gate gateOf(const std::optional<AdminSession> &profile, const QString &key);

// A button gated by a key: enabled when its own flag holds and the key is allowed; without the
// key its tooltip is the refusal, and a tap on it says so, else the tooltip given.
PaneButton gatedButton(const QString &key, const QString &text, bool flag, const Gate &gate,
                       const QString &tooltip = QString());
