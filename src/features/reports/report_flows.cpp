/*
 * Ties each report action to its title, icon, permission and flow, and runs each flow as a
 * coroutine that opens one sheet and ends when that sheet is closed.
 */
#include "features/reports/report_flows.h"

#include "features/reports/daily_report_sheet_model.h"
#include "features/reports/shift_sheet_model.h"
#include "state/pos_notifier.h"

const QList<PageAction> &ReportFlows::actions()
{
    static const QList<PageAction> table{
        {QStringLiteral("dailyReport"), QStringLiteral("日结"), QStringLiteral("assessment"),
         QStringLiteral("report.read"), PageActions::flow<&ReportFlows::openDailyReport>},
        {QStringLiteral("shift"), QStringLiteral("交班"), QStringLiteral("swap_horiz"),
         QStringLiteral("canteen_shift.read"), PageActions::flow<&ReportFlows::openShift>},
    };
    return table;
}

ReportFlows::ReportFlows(PageFlowContext *context, QObject *parent)
    : PageFlows(context, QStringLiteral("reports"), actions(), parent)
{
}

QCoro::Task<> ReportFlows::openDailyReport()
{
    const FlowRun run(this);
    // Both sheets read from the workbench, so without a notifier the flow ends before one is made.
    if (!run.pos)
        co_return;
    co_await showDailyReportSheet(run.pos);
}

QCoro::Task<> ReportFlows::openShift()
{
    const FlowRun run(this);
    if (!run.pos)
        co_return;
    co_await showShiftSheet(run.pos);
}
