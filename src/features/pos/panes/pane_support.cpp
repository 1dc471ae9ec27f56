/*
 * Turns a permission check into the state of a button, and buttons into the maps QML reads: gateOf
 * makes the Gate, gatedButton folds it into a PaneButton, and toVariantList flattens a list of
 * them.
 */
#include "features/pos/panes/pane_support.h"

#include "data/permission/permissions.h"

QVariantMap PaneButton::toMap() const
{
    return QVariantMap{{QStringLiteral("key"), key},         {QStringLiteral("text"), text},
                       {QStringLiteral("enabled"), enabled}, {QStringLiteral("tooltip"), tooltip},
                       {QStringLiteral("refusal"), refusal}, {QStringLiteral("danger"), danger},
                       {QStringLiteral("filled"), filled},   {QStringLiteral("waitsWhileBusy"), waitsWhileBusy}};
}

QVariantList toVariantList(const QList<PaneButton> &buttons)
{
    QVariantList list;
    for (const PaneButton &button : buttons)
        list.append(button.toMap());
    return list;
}

Gate gateOf(const std::optional<AdminSession> &profile, const QString &key)
{
    if (adminCan(profile, key))
        return Gate{};
    return Gate{false, permissionLockReason(key)};
}

PaneButton gatedButton(const QString &key, const QString &text, bool flag, const Gate &gate, const QString &tooltip)
{
    PaneButton button;
    button.key = key;
    button.text = text;
    // Both must hold. With flag true and the right missing, the button is off and the gate's
    // reason replaces the caller's tooltip; with flag false and the right held, it is off with an
    // empty refusal.
    button.enabled = flag && gate.allowed;
    button.tooltip = gate.allowed ? tooltip : gate.reason;
    button.refusal = gate.allowed ? QString() : gate.reason;
    return button;
}
