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
    // Whether it takes a tap, and its fill, while the workbench is busy. A pane draws the button
    // by its own busy flag from these, so a busy run going on or off rewrites no button.
    bool busyEnabled = false;
    bool busyFilled = false;

    QVariantMap toMap() const;
    friend bool operator==(const PaneButton &, const PaneButton &) = default;
};

QVariantList toVariantList(const QList<PaneButton> &buttons);

// The buttons as made when idle, each carrying its busy look from the same button made while
// busy (the same rules, so the same buttons in the same order).
PaneButton withBusyLook(PaneButton idle, const PaneButton &busy);
QList<PaneButton> withBusyLook(QList<PaneButton> idle, const QList<PaneButton> &busy);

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
