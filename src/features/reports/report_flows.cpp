#include "features/reports/report_flows.h"

#include "features/reports/daily_report_sheet_model.h"
#include "features/reports/shift_sheet_model.h"
#include "state/pos_notifier.h"

#include <QHash>

namespace {

using Flow = QCoro::Task<> (ReportFlows::*)();

const QHash<QString, Flow> &flowsByKey()
{
    static const QHash<QString, Flow> flows{
        {QStringLiteral("dailyReport"), &ReportFlows::openDailyReport},
        {QStringLiteral("shift"), &ReportFlows::openShift},
    };
    return flows;
}

} // namespace

ReportFlows::ReportFlows(PageFlowContext *context, QObject *parent)
    : PageFlows(context, QStringLiteral("reports"), parent)
{
}

QStringList ReportFlows::keys() const
{
    return flowsByKey().keys();
}

bool ReportFlows::trigger(const QString &key)
{
    return _start(this, flowsByKey(), key);
}

QCoro::Task<> ReportFlows::openDailyReport()
{
    QPointer<PosNotifier> workbench = pos();
    if (!workbench || !_can(QStringLiteral("report.read")))
        co_return;
    co_await showDailyReportSheet(workbench);
}

QCoro::Task<> ReportFlows::openShift()
{
    QPointer<PosNotifier> workbench = pos();
    if (!workbench || !_can(QStringLiteral("canteen_shift.read")))
        co_return;
    co_await showShiftSheet(workbench);
}
