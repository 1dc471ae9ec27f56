#pragma once

#include "features/pos/page_flows.h"

// The workbench page's flows of the "营业" menu: the daily report and the cashier shift, each behind
// its read permission.
class ReportFlows : public PageFlows
{
    Q_OBJECT
public:
    explicit ReportFlows(PageFlowContext *context, QObject *parent = nullptr);

    // The actions of this area: key, title, icon, right and flow.
    static const QList<PageAction> &actions();

    // The daily report sheet (its action asks for "report.read" first).
    QCoro::Task<> openDailyReport();
    // The shift sheet (its action asks for "canteen_shift.read" first).
    QCoro::Task<> openShift();
};
