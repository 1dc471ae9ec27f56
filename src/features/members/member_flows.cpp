#include "features/members/member_flows.h"

#include "features/members/member_hub_sheet_model.h"
#include "features/members/member_picker_model.h"
#include "state/pos_members.h"
#include "state/pos_notifier.h"

#include <QHash>

#include <optional>

namespace {

using Flow = QCoro::Task<> (MemberFlows::*)();

const QHash<QString, Flow> &flowsByKey()
{
    static const QHash<QString, Flow> flows{
        {QStringLiteral("memberHub"), &MemberFlows::openMemberHub},
        {QStringLiteral("attachMember"), &MemberFlows::attachMember},
        {QStringLiteral("detachMember"), &MemberFlows::detachMember},
    };
    return flows;
}

} // namespace

MemberFlows::MemberFlows(PageFlowContext *context, QObject *parent)
    : PageFlows(context, QStringLiteral("members"), parent)
{
}

QStringList MemberFlows::keys() const
{
    return flowsByKey().keys();
}

bool MemberFlows::trigger(const QString &key)
{
    return _start(this, flowsByKey(), key);
}

QCoro::Task<> MemberFlows::openMemberHub()
{
    QPointer<PosNotifier> workbench = pos();
    if (!workbench)
        co_return;
    co_await showMemberHubSheet(workbench);
}

QCoro::Task<> MemberFlows::attachMember()
{
    QPointer<PageFlows> self(this);
    QPointer<PosNotifier> workbench = pos();
    if (!workbench)
        co_return;
    const std::optional<CanteenMember> member = co_await showMemberPicker(workbench);
    if (!_still(self) || !workbench || !member)
        co_return;
    co_await workbench->members().attachMember(*member);
}

QCoro::Task<> MemberFlows::detachMember()
{
    QPointer<PageFlows> self(this);
    QPointer<PosNotifier> workbench = pos();
    if (!workbench)
        co_return;
    const QString title = QStringLiteral("摘除会员");
    const QString message = QStringLiteral("摘除后本单按原价结算，确认吗？");
    const bool yes = co_await _ask(title, message);
    if (!yes || !_still(self) || !workbench)
        co_return;
    co_await workbench->members().detachMember();
}
