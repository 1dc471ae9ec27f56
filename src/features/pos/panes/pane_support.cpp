#include "features/pos/panes/pane_support.h"

#include "core/permission/permissions.h"

QVariantMap PaneButton::toMap() const
{
    return QVariantMap{{QStringLiteral("key"), key},
                       {QStringLiteral("text"), text},
                       {QStringLiteral("enabled"), enabled},
                       {QStringLiteral("tooltip"), tooltip},
                       {QStringLiteral("refusal"), refusal},
                       {QStringLiteral("danger"), danger},
                       {QStringLiteral("filled"), filled},
                       {QStringLiteral("busyEnabled"), busyEnabled},
                       {QStringLiteral("busyFilled"), busyFilled}};
}

PaneButton withBusyLook(PaneButton idle, const PaneButton &busy)
{
    Q_ASSERT(idle.key == busy.key);
    idle.busyEnabled = busy.enabled;
    idle.busyFilled = busy.filled;
    return idle;
}

QList<PaneButton> withBusyLook(QList<PaneButton> idle, const QList<PaneButton> &busy)
{
    Q_ASSERT(idle.size() == busy.size());
    for (qsizetype i = 0; i < idle.size() && i < busy.size(); ++i)
        idle[i] = withBusyLook(std::move(idle[i]), busy.at(i));
    return idle;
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
    button.enabled = flag && gate.allowed;
    button.tooltip = gate.allowed ? tooltip : gate.reason;
    button.refusal = gate.allowed ? QString() : gate.reason;
    return button;
}
