#pragma once

#include "data/models/settlement_summary.h"
#include "state/pos_area.h"

#include <QList>
#include <QString>
#include <QtGlobal>

#include <QCoro/QCoroTask>

#include <optional>

// The cashier's shift and the daily report.
class PosShift : public PosArea
{
public:
    explicit PosShift(PosNotifier &pos);

    // The cashier's current shift into `shiftInfo` (loadingShift while it reads).
    QCoro::Task<> loadShift();
    // Opens a shift with the float in the drawer; true once opened.
    QCoro::Task<bool> openShift(std::optional<QString> notes, double openingCash);
    // Hands the shift over; the closed shift with its figures, none after a back-end error.
    QCoro::Task<std::optional<CurrentShift>> closeShift(std::optional<QString> notes, qint64 shiftId,
                                                        double countedCash);
    // The current shift read again into `shiftInfo` after an opening or closing that failed; false
    // when the read failed (shiftInfo then stays, and nothing is said) or may not be written.
    QCoro::Task<bool> readShiftAgain();
    // A shift handed over today as the back-end's daily report lists it; none when it is not
    // listed or the report cannot be read.
    QCoro::Task<std::optional<ShiftRecord>> closedShift(qint64 shiftId);
    // The daily report of a day (year-month-day), none for the back-end's current day.
    QCoro::Task<> loadDailyReport(std::optional<QString> date = std::nullopt);

private:
    friend class PosNotifier;

    // Reads asked for in the previous shop write nowhere (reloadForContextChange()).
    void _dropReads() { m_reportReads.drop(); }

    // Numbers the daily-report reads: only the latest one's answer is shown.
    RequestSerial m_reportReads;
};
