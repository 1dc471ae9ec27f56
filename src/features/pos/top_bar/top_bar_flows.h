#pragma once

#include "data/models/admin_session.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>

class PosNotifier;
class SessionNotifier;
class SnackBarService;

// The workbench page's flows behind the held-orders box and the shop context chip: each opens its
// dialog through the dialog service, calls the workbench or the session holder and tells the
// cashier the outcome in the snack bar. After every wait a flow goes on only while the page is
// still shown (the predicate the page gives) and this object is alive.
class TopBarFlows : public QObject
{
    Q_OBJECT
public:
    // shown: whether the page is still on the screen; null means always.
    TopBarFlows(PosNotifier *pos, SessionNotifier *session, SnackBarService *snackBar,
                std::function<bool()> shown = nullptr, QObject *parent = nullptr);

    // Re-reads the held orders, opens the box and picks up the order chosen there (started, not
    // awaited: the workbench says the outcome itself).
    QCoro::Task<> openHolds();

    // Needs "sub_shop.switch". Opens the switch, switches shop or sub-shop on the back-end and
    // starts the workbench over for it, then says "已切换到「…」". A back-end error of the switch
    // or of the profile read after it is shown as it is, and the workbench is not reloaded.
    QCoro::Task<> switchContext();

    // The shop and sub-shop names of the profile, empty ones left out, joined with " · ".
    static QString contextName(const AdminSession &admin);

private:
    static bool _still(const QPointer<TopBarFlows> &self);
    // True when the account has the key; otherwise the refusal in the snack bar.
    bool _can(const QString &key);
    void _say(const QString &text);

    QPointer<PosNotifier> m_pos;
    QPointer<SessionNotifier> m_session;
    QPointer<SnackBarService> m_snackBar;
    std::function<bool()> m_shown;
};
