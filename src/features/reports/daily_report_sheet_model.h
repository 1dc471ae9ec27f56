#pragma once

#include "data/models/settlement_summary.h"
#include "features/reports/summary_rows_model.h"
#include "ui/sheet_type.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <optional>

class Clock;
class PosNotifier;

// The daily report sheet ("日结报表"): the settlement figures, the turnover per order type and the
// cashier shifts of one day, stepped back and forth a day at a time but never past now. The report
// itself is read into the workbench state (PosState::dailyReport); this model keeps only the day
// shown and turns the report into rows.
class DailyReportSheetModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by showDailyReportSheet")
    CANTEEN_SHEET("DailyReportSheet")
    Q_PROPERTY(QString dateText READ dateText NOTIFY changed)
    Q_PROPERTY(bool canStepForward READ canStepForward NOTIFY changed)
    Q_PROPERTY(bool showSpinner READ showSpinner NOTIFY changed)
    Q_PROPERTY(bool showProgress READ showProgress NOTIFY changed)
    Q_PROPERTY(bool hasReport READ hasReport NOTIFY changed)
    Q_PROPERTY(SummaryRowsModel *summary READ summary CONSTANT)
    Q_PROPERTY(ReportRowsModel *orderTypes READ orderTypes CONSTANT)
    Q_PROPERTY(ReportRowsModel *shifts READ shifts CONSTANT)
    Q_PROPERTY(bool hasOrderTypes READ hasOrderTypes NOTIFY changed)
    Q_PROPERTY(bool hasShifts READ hasShifts NOTIFY changed)

public:
    // The day shown starts at the clock's now. clock: null for the desk's own clock.
    explicit DailyReportSheetModel(PosNotifier *pos, Clock *clock = nullptr, QObject *parent = nullptr);

    // Year-month-day, the year padded to 4 digits and month and day to 2: "2026-03-07".
    static QString ymd(const QDateTime &day);
    static bool sameDay(const QDateTime &a, const QDateTime &b);
    // The hours and minutes of "yyyy-MM-dd hh:mm:ss"; a text shorter than 16 characters whole.
    static QString hhmm(const QString &text);
    // "堂食", "送房", "配送", "自取", or the type itself for any other.
    static QString orderTypeLabel(const QString &orderType);
    static ReportRow orderTypeRow(const OrderTypeAmount &entry);
    static ReportRow shiftRow(const ShiftRecord &shift);

    QDateTime date() const { return m_date; }
    bool isToday() const;
    // The day, with "（今天）" after it on today.
    QString dateText() const;
    bool canStepForward() const { return !isToday(); }
    // The first read runs and nothing is shown yet.
    bool showSpinner() const;
    // A read runs over a report already shown.
    bool showProgress() const;
    bool hasReport() const;
    // The report's figures without the cash drawer, its order types and its shifts, in the order
    // received; empty while no report was read.
    SummaryRowsModel *summary() { return &m_summary; }
    ReportRowsModel *orderTypes() { return &m_orderTypes; }
    ReportRowsModel *shifts() { return &m_shifts; }
    bool hasOrderTypes() const { return !m_orderTypes.rows.isEmpty(); }
    bool hasShifts() const { return !m_shifts.rows.isEmpty(); }

    // Reads the back-end's current day (started, not awaited).
    Q_INVOKABLE void start();
    // "前一天" and "后一天": a day back or forward (exactly 24 hours), never past now.
    Q_INVOKABLE void stepBack() { step(-1); }
    Q_INVOKABLE void stepForward() { step(1); }
    // Moves the day shown and reads its report (started, not awaited); false when the new day
    // would lie after now, and then nothing changes and nothing is read.
    bool step(int days);

    // The reads start()/step() make, to await in tests.
    QCoro::Task<> load(std::optional<QString> date);

signals:
    void changed();

private:
    QCoro::Task<> _load(std::optional<QString> date);
    QDateTime _now() const;
    void _showReport();

    QPointer<PosNotifier> m_pos;
    QPointer<Clock> m_clock;
    QDateTime m_date;
    // What was last drawn of the workbench state.
    std::optional<DailyReport> m_shownReport;
    bool m_shownLoading = false;
    // Reads this sheet started that have not ended.
    int m_reading = 0;
    SummaryRowsModel m_summary;
    ReportRowsModel m_orderTypes;
    ReportRowsModel m_shifts;
};

// Opens the daily report sheet over the workbench; completes when it is closed.
QCoro::Task<> showDailyReportSheet(PosNotifier *pos);
