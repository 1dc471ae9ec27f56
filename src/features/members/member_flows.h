#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>

class PosNotifier;

// The workbench page's member flows: the member hub from the top bar, and attaching a member to the
// current order or removing it from the order pane. No permission is checked. After every wait a
// flow goes on only while the page is still shown (the predicate the page gives) and this object
// is alive.
class MemberFlows : public QObject
{
    Q_OBJECT
public:
    // shown: whether the page is still on the screen; null means always.
    MemberFlows(PosNotifier *pos, std::function<bool()> shown = nullptr, QObject *parent = nullptr);

    // Keys of the page this object answers: "memberHub", "attachMember", "detachMember".
    static bool handles(const QString &key);
    // Starts the flow of the key (not awaited); false for a key of another area.
    bool trigger(const QString &key);

    QCoro::Task<> openMemberHub();
    // The single picker; the chosen member goes to the workbench, which needs a current order.
    QCoro::Task<> attachMember();
    // "摘除会员" asked first.
    QCoro::Task<> detachMember();

private:
    static bool _still(const QPointer<MemberFlows> &self);

    QPointer<PosNotifier> m_pos;
    std::function<bool()> m_shown;
};
