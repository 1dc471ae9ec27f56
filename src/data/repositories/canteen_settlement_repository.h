#pragma once

#include "data/models/payment_results.h"
#include "data/models/settlement_summary.h"

#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

class ApiClient;

// The daily report, refunds and cashier shifts. Each method is one request through the client;
// every result is read from an object "data" (anything else is a ModelReadError).
class CanteenSettlementRepository : public QObject
{
    Q_OBJECT
public:
    explicit CanteenSettlementRepository(ApiClient *api, QObject *parent = nullptr);

    ApiClient *api() const { return m_api; }

    // The report of date (year-month-day); none or empty for the back-end's current day.
    QCoro::Task<DailyReport> dailyReport(std::optional<QString> date = std::nullopt);
    QCoro::Task<RefundResult> refund(qint64 orderId, double amount);
    // The signed-in cashier's shift state.
    QCoro::Task<CurrentShift> currentShift();
    // Opens a shift with the float in the drawer; a blank note is left out. The new shift is the
    // answer's "shift" object.
    QCoro::Task<ShiftRecord> openShift(double openingCash, std::optional<QString> notes = std::nullopt);
    // Hands the shift over with the counted cash; the answer is the closed shift with its figures.
    QCoro::Task<CurrentShift> closeShift(qint64 shiftId, double closingCash,
                                         std::optional<QString> notes = std::nullopt);

private:
    ApiClient *m_api;
};
