/*
 * Runs the workbench page's member actions, each as a coroutine that begins with a FlowRun and
 * ends at once when that has no workbench. Attaching and detaching first wait for the user's
 * answer through the run, then act on the workbench's members(); the hub is just shown. The static
 * table maps the action keys to these flows and is handed to PageFlows by the constructor.
 */
#include "features/members/member_flows.h"

#include "features/members/member_hub_sheet_model.h"
#include "features/members/member_picker_model.h"
#include "state/pos_members.h"
#include "state/pos_notifier.h"

#include <optional>

const QList<PageAction> &MemberFlows::actions()
{
    static const QList<PageAction> table{
        {QStringLiteral("memberHub"), QStringLiteral("会员"), QString(), QString(),
         PageActions::flow<&MemberFlows::openMemberHub>},
        {QStringLiteral("attachMember"), QStringLiteral("挂会员"), QString(), QString(),
         PageActions::flow<&MemberFlows::attachMember>},
        {QStringLiteral("detachMember"), QStringLiteral("摘除"), QString(), QString(),
         PageActions::flow<&MemberFlows::detachMember>},
    };
    return table;
}

MemberFlows::MemberFlows(PageFlowContext *context, QObject *parent)
    : PageFlows(context, QStringLiteral("members"), actions(), parent)
{
}

QCoro::Task<> MemberFlows::openMemberHub()
{
    const FlowRun run(this);
    if (!run.pos)
        co_return;
    co_await showMemberHubSheet(run.pos);
}

QCoro::Task<> MemberFlows::attachMember()
{
    const FlowRun run(this);
    if (!run.pos)
        co_return;
    const std::optional<std::optional<CanteenMember>> member = co_await run(showMemberPicker(run.pos));
    // The outer optional is empty when the run ended during the wait, the inner one when the
    // picker closed without a member.
    if (!member || !*member)
        co_return;
    co_await run.pos->members().attachMember(**member);
}

QCoro::Task<> MemberFlows::detachMember()
{
    const FlowRun run(this);
    if (!run.pos)
        co_return;
    const QString title = QStringLiteral("摘除会员");
    const QString message = QStringLiteral("摘除后本单按原价结算，确认吗？");
    const std::optional<bool> yes = co_await run(_ask(title, message));
    if (!yes || !*yes)
        co_return;
    co_await run.pos->members().detachMember();
}
