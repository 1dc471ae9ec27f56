#pragma once

#include "features/pos/page_flows.h"

// The workbench page's flows of the "营业" menu: the daily report and the cashier shift, each behind
// its read permission.
class ReportFlows : public PageFlows
{
    Q_OBJECT
public:
    explicit ReportFlows(PageFlowContext *context, QObject *parent = nullptr);

    // "dailyReport", "shift".
    QStringList keys() const override;
    bool trigger(const QString &key) override;

    // With "report.read": the daily report sheet.
    QCoro::Task<> openDailyReport();
    // With "canteen_shift.read": the shift sheet.
    QCoro::Task<> openShift();
};
