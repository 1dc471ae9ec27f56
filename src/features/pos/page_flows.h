#pragma once

#include "features/pos/page_flow_context.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

// The flows of one area of the workbench page (the order's workbench actions, taking money, the top
// bar's boxes, ...), over the page's shared context. The page controller hands every key of the
// order pane and the top bar to the flows object that lists it; the flow runs as a task nobody
// waits for. Tests call the flow coroutines directly and answer the dialogs with a script.
class PageFlows : public QObject
{
    Q_OBJECT
public:
    PageFlows(PageFlowContext *context, QString area, QObject *parent = nullptr);

    // The keys this area's flows answer to.
    virtual QStringList keys() const = 0;
    // Starts the flow behind key; false when the key belongs to another area.
    virtual bool trigger(const QString &key) = 0;
    // Reads again the counts this area shows on the top bar (the page's refresh and the network's
    // return wait for each area's in turn). Nothing by default.
    virtual QCoro::Task<> refreshBadges();

protected:
    PageFlowContext *context() const { return m_context; }
    PosNotifier *pos() const;
    SessionNotifier *session() const;

    bool _can(const QString &key);
    QCoro::Task<bool> _ask(QString title, QString message, ConfirmOptions options = {});
    void _say(const QString &text);
    // Alive and the page still on the screen.
    static bool _still(const QPointer<PageFlows> &self);

    // Starts a task nobody waits for, under a name the log can tell apart.
    void _launch(QCoro::Task<> &&task, const QString &what);

    // Looks the key up in an area's table of flows and starts it.
    template<typename Flows>
    bool _start(Flows *self, const QHash<QString, QCoro::Task<> (Flows::*)()> &flows, const QString &key)
    {
        const auto flow = flows.value(key);
        if (!flow)
            return false;
        _launch((self->*flow)(), key);
        return true;
    }

private:
    QPointer<PageFlowContext> m_context;
    QString m_area;
};
