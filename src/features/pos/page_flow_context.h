#pragma once

#include "ui/confirm_dialog.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>

class PageFlows;
class PosNotifier;
class SessionNotifier;
class SnackBarService;

// What every flow of the workbench page shares: the workbench and session holders, the snack bar,
// and whether the page is still on the screen. A flow asks through it and says through it; its
// FlowRun (page_flows.h) asks `shown()` after every wait.
class PageFlowContext : public QObject
{
    Q_OBJECT
public:
    // shown: whether the page is still on the screen; null means always.
    PageFlowContext(PosNotifier *pos, SessionNotifier *session, SnackBarService *snackBar,
                    std::function<bool()> shown = nullptr, QObject *parent = nullptr);

    PosNotifier *pos() const;
    SessionNotifier *session() const;
    SnackBarService *snackBar() const;
    bool shown() const { return !m_shown || m_shown(); }

    // True when the account has the key; otherwise the refusal in the snack bar, and false.
    bool can(const QString &key);
    // The one confirmation dialog; false when the cashier said no or closed it.
    QCoro::Task<bool> ask(QString title, QString message, ConfirmOptions options = {});
    // A new snack bar in place of the one showing.
    void say(const QString &text);

    // The areas' flows over this context, in the order they were made.
    void enroll(PageFlows *area);
    // The top bar's counts of every area, read again one area after the other.
    QCoro::Task<> refreshBadges();

private:
    QPointer<PosNotifier> m_pos;
    QPointer<SessionNotifier> m_session;
    QPointer<SnackBarService> m_snackBar;
    std::function<bool()> m_shown;
    QList<QPointer<PageFlows>> m_areas;
};
