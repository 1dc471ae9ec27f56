/*
 * Keeps the daily report sheet in step with the workbench's report and moves it from day to day.
 * Reads go through the workbench's shift part, which stores the result in its state; stateChanged
 * then brings it back here, where it is turned into rows for three lists. The sheet's date moves
 * ahead of the read and is matched with the report's day once no read is running.
 */
#include "features/reports/daily_report_sheet_model.h"

#include "core/async/guard.h"
#include "core/async/launch.h"
#include "core/platform/app_clock.h"
#include "core/platform/clock.h"
#include "core/utils/money.h"
#include "features/reports/settlement_summary_rows.h"
#include "state/pos_notifier.h"
#include "state/pos_shift.h"
#include "ui/dialog_service.h"

#include <cmath>

namespace {

constexpr qint64 kDaySeconds = 24 * 60 * 60;

} // namespace

DailyReportSheetModel::DailyReportSheetModel(PosNotifier *pos, Clock *clock, QObject *parent)
    : QObject(parent)
    , m_pos(pos)
    , m_clock(clock ? clock : appClock())
    , m_summary(this)
    , m_orderTypes(this)
    , m_shifts(this)
{
    m_date = _now();
    // The workbench signals for unrelated changes too, so the last shown report and flag are kept
    // to compare against.
    if (pos)
        connect(pos, &PosNotifier::stateChanged, this, [this] {
            // Only the report and its flag are drawn here.
            const PosState &s = m_pos->state();
            if (s.dailyReport == m_shownReport && s.loadingReport == m_shownLoading)
                return;
            // When only the loading flag flips, the rows are left alone and just the spinner or
            // progress is drawn anew.
            const bool reportChanged = s.dailyReport != m_shownReport;
            m_shownReport = s.dailyReport;
            m_shownLoading = s.loadingReport;
            if (reportChanged)
                _showReport();
            emit changed();
        });
    // A report already in the state raises no signal, so it is taken over here.
    if (pos) {
        m_shownReport = pos->state().dailyReport;
        m_shownLoading = pos->state().loadingReport;
        _showReport();
    }
}

void DailyReportSheetModel::_showReport()
{
    QList<SummaryRow> summary;
    QList<ReportRow> types;
    QList<ReportRow> shifts;
    // Without a report the three lists stay empty, and setting them below clears the rows of the
    // previous one.
    if (m_shownReport) {
        summary = ::summaryRows(m_shownReport->summary, false);
        for (const OrderTypeAmount &entry : m_shownReport->orderTypeBreakdown)
            types.append(orderTypeRow(entry));
        for (const ShiftRecord &shift : m_shownReport->shifts)
            shifts.append(shiftRow(shift));
    }
    m_summary.rows.set(std::move(summary));
    m_orderTypes.rows.set(std::move(types));
    m_shifts.rows.set(std::move(shifts));
}

QDateTime DailyReportSheetModel::_now() const
{
    return (m_clock ? m_clock.data() : appClock())->now();
}

// Zero-padded, so 5 March 2024 gives "2024-03-05"; step sends this form as the day to read.
QString DailyReportSheetModel::ymd(const QDateTime &day)
{
    const QDate d = day.date();
    return QStringLiteral("%1-%2-%3")
        .arg(d.year(), 4, 10, QLatin1Char('0'))
        .arg(d.month(), 2, 10, QLatin1Char('0'))
        .arg(d.day(), 2, 10, QLatin1Char('0'));
}

bool DailyReportSheetModel::sameDay(const QDateTime &a, const QDateTime &b)
{
    return a.date() == b.date();
}

QString DailyReportSheetModel::hhmm(const QString &text)
{
    // Sixteen characters reach just past the minutes: "2024-03-05 09:30:00" gives "09:30". Shorter
    // text is returned whole.
    if (text.size() < 16)
        return text;
    return text.mid(11, 5);
}

QString DailyReportSheetModel::orderTypeLabel(const QString &orderType)
{
    if (orderType == QLatin1String("hall_food"))
        return QStringLiteral("堂食");
    if (orderType == QLatin1String("room_service"))
        return QStringLiteral("送房");
    if (orderType == QLatin1String("takeout"))
        return QStringLiteral("配送");
    if (orderType == QLatin1String("pickup"))
        return QStringLiteral("自取");
    // An unknown type shows its raw key, so its amount still has a label.
    return orderType;
}

ReportRow DailyReportSheetModel::orderTypeRow(const OrderTypeAmount &entry)
{
    return ReportRow{entry.orderType, orderTypeLabel(entry.orderType),
                     QString::number(entry.orderCount) + QStringLiteral(" 单"), Money::markedText(entry.amount),
                     Tone::Plain};
}

ReportRow DailyReportSheetModel::shiftRow(const ShiftRecord &shift)
{
    ReportRow row;
    row.key = QStringLiteral("#%1").arg(shift.id);
    row.label = QStringLiteral("#%1 %2").arg(shift.id).arg(shift.adminName);
    // An open shift returns early, as its end time and cash difference are not settled yet.
    if (shift.isOpen()) {
        row.label += QStringLiteral("（在班）");
        row.middle = QStringLiteral("起 ") + hhmm(shift.startTime);
        row.right = QStringLiteral("未交班");
        row.tone = Tone::Muted;
        return row;
    }
    row.middle = hhmm(shift.startTime) + QLatin1Char('-') + hhmm(shift.endTime);
    const double d = shift.cashDifference;
    // Less than half a cent counts as none, so 0.004 shows as ¥0.00 in the muted tone. For -3.5
    // the minus is written before the ¥ and the amount is passed without its sign, so it appears
    // once.
    if (std::abs(d) < 0.005) {
        row.right = QStringLiteral("差异 ¥0.00");
        row.tone = Tone::Muted;
    } else {
        row.right = QStringLiteral("差异 ") + (d > 0 ? QLatin1Char('+') : QLatin1Char('-')) + QStringLiteral("¥")
                    + Money::text(std::abs(d));
        row.tone = d > 0 ? Tone::Positive : Tone::Error;
    }
    return row;
}

bool DailyReportSheetModel::isToday() const
{
    // Asks the clock on each call, so a sheet left open past midnight stops calling its day today.
    return sameDay(m_date, _now());
}

QString DailyReportSheetModel::dateText() const
{
    return ymd(m_date) + (isToday() ? QStringLiteral("（今天）") : QString());
}

bool DailyReportSheetModel::showSpinner() const
{
    // For the first read, with nothing to show yet; showProgress covers a read while an older
    // report stays visible.
    return m_pos && m_pos->state().loadingReport && !m_pos->state().dailyReport;
}

bool DailyReportSheetModel::showProgress() const
{
    return m_pos && m_pos->state().loadingReport && m_pos->state().dailyReport;
}

bool DailyReportSheetModel::hasReport() const
{
    return m_pos && m_pos->state().dailyReport;
}

void DailyReportSheetModel::start()
{
    launchTask(load(std::nullopt), QStringLiteral("daily report: read"));
}

bool DailyReportSheetModel::step(int days)
{
    // The time of day is kept: from the 5th at 15:00, -1 gives the 4th at 15:00 and +1 leads back.
    // One more day lies after now and is refused, with date and report unchanged.
    const QDateTime next = m_date.addSecs(days * kDaySeconds);
    if (next > _now())
        return false;
    m_date = next;
    emit changed();
    launchTask(load(ymd(next)), QStringLiteral("daily report: read a day"));
    return true;
}

QCoro::Task<> DailyReportSheetModel::load(std::optional<QString> date)
{
    co_await _load(std::move(date));
}

QCoro::Task<> DailyReportSheetModel::_load(std::optional<QString> date)
{
    const Guard run(this);
    const QPointer<PosNotifier> pos = m_pos;
    if (!pos)
        co_return;
    // Counts overlapping reads: after two quick steps it is 2, the first to end leaves 1 and stops
    // below, and only the last one adjusts the date.
    ++m_reading;
    // A failed guard means the model is gone, so not even the counter may be touched.
    if (!co_await run(pos->shift().loadDailyReport(std::move(date))))
        co_return;
    --m_reading;
    if (m_reading > 0 || !pos)
        co_return;
    // Once the last read has ended, the date row names the day of the report shown: the day the
    // back-end chose for the first read, or the day before a failed step.
    const std::optional<QString> shown = pos->state().reportDate;
    // A missing or unreadable date gives an invalid day, and the date row then stays as it is.
    const QDate day = shown ? QDate::fromString(*shown, Qt::ISODate) : QDate();
    if (!day.isValid() || day == m_date.date())
        co_return;
    // Keeps the time of day, as step does; a result later than now is not taken over.
    const QDateTime moved(day, m_date.time());
    if (moved > _now())
        co_return;
    m_date = moved;
    emit changed();
}

QCoro::Task<> showDailyReportSheet(PosNotifier *pos)
{
    auto *model = new DailyReportSheetModel(pos);
    // The first read starts before the sheet is opened, so the sheet does not have to ask for it.
    model->start();
    co_await DialogService::instance()->openSheet<bool>(model);
}
