#include "features/members/member_flows.h"

#include "core/async/launch.h"
#include "features/members/member_hub_sheet_model.h"
#include "features/members/member_picker_model.h"
#include "state/pos_notifier.h"
#include "ui/confirm_dialog.h"

#include <optional>

MemberFlows::MemberFlows(PosNotifier *pos, std::function<bool()> shown, QObject *parent)
    : QObject(parent)
    , m_pos(pos)
    , m_shown(std::move(shown))
{
}

bool MemberFlows::_still(const QPointer<MemberFlows> &self)
{
    return self && (!self->m_shown || self->m_shown());
}

bool MemberFlows::handles(const QString &key)
{
    return key == QLatin1String("memberHub") || key == QLatin1String("attachMember")
           || key == QLatin1String("detachMember");
}

bool MemberFlows::trigger(const QString &key)
{
    if (key == QLatin1String("memberHub"))
        launchTask(openMemberHub(), QStringLiteral("member hub"));
    else if (key == QLatin1String("attachMember"))
        launchTask(attachMember(), QStringLiteral("attach member"));
    else if (key == QLatin1String("detachMember"))
        launchTask(detachMember(), QStringLiteral("detach member"));
    else
        return false;
    return true;
}

QCoro::Task<> MemberFlows::openMemberHub()
{
    if (!m_pos)
        co_return;
    co_await showMemberHubSheet(m_pos);
}

QCoro::Task<> MemberFlows::attachMember()
{
    QPointer<MemberFlows> self(this);
    QPointer<PosNotifier> pos = m_pos;
    if (!pos)
        co_return;
    const std::optional<CanteenMember> member = co_await showMemberPicker(pos);
    if (!_still(self) || !pos || !member)
        co_return;
    co_await pos->attachMember(*member);
}

QCoro::Task<> MemberFlows::detachMember()
{
    QPointer<MemberFlows> self(this);
    QPointer<PosNotifier> pos = m_pos;
    if (!pos)
        co_return;
    const QString title = QStringLiteral("摘除会员");
    const QString message = QStringLiteral("摘除后本单按原价结算，确认吗？");
    const bool yes = co_await showConfirmDialog(title, message);
    if (!yes || !_still(self) || !pos)
        co_return;
    co_await pos->detachMember();
}
