/*
 * Holds a range of days being picked and the month on view, and turns taps into a range. A tap
 * changes the two days and the arrows change the month, and each change that goes through emits
 * changed, on which the texts, cell states and answer are worked out afresh from the same dates.
 * The answer leaves the sheet as a map of two ISO strings, and daysOf reads it back and checks it.
 */
#include "features/orders/date_range_picker_model.h"

#include "state/history_notifier.h"
#include "ui/dialog_service.h"

namespace {

// A month is held as its 1st, so two months compare with plain < and >, and day n is addDays(n -
// 1).
QDate monthOf(const QDate &day)
{
    return QDate(day.year(), day.month(), 1);
}

// Written by answer() and read by daysOf(); the two must use the same keys, or the days come back
// as none.
const QString kFrom = QStringLiteral("from");
const QString kTo = QStringLiteral("to");

} // namespace

DateRangePickerModel::DateRangePickerModel(QDate first, QDate last, QDate initialFrom, QDate initialTo, QObject *parent)
    : QObject(parent)
    , m_first(first)
    , m_last(last)
    , m_from(initialFrom)
    , m_to(initialTo)
    , m_shown(monthOf(initialTo.isValid() ? initialTo : last))
{
}

QString DateRangePickerModel::monthTitle() const
{
    return QStringLiteral("%1年%2月").arg(m_shown.year()).arg(m_shown.month());
}

// Compares months, not days: with m_first on 15 March, April can go back to March, though part of
// March takes no tap.
bool DateRangePickerModel::canPrevious() const
{
    return m_shown > monthOf(m_first);
}

bool DateRangePickerModel::canNext() const
{
    return m_shown < monthOf(m_last);
}

QString DateRangePickerModel::rangeText() const
{
    if (!m_from.isValid())
        return QStringLiteral("请选择开始日期");
    if (!m_to.isValid())
        return historyDayText(m_from) + QStringLiteral(" 至 （请选择结束日期）");
    return historyDayText(m_from) + QStringLiteral(" 至 ") + historyDayText(m_to);
}

std::optional<PickedDays> DateRangePickerModel::picked() const
{
    if (!m_from.isValid())
        return std::nullopt;
    return PickedDays{m_from, m_to.isValid() ? m_to : m_from};
}

DateRangePickerModel::DayState DateRangePickerModel::stateOf(const QDate &day) const
{
    if (!day.isValid() || day < m_first || day > m_last)
        return Unavailable;
    if (!m_from.isValid())
        return Normal;
    // While the last day is open the first stands in for it, so a lone pick shows as Single.
    const QDate to = m_to.isValid() ? m_to : m_from;
    // Must come before the next two tests, as a one-day range would match First already.
    if (day == m_from && day == to)
        return Single;
    if (day == m_from)
        return First;
    if (day == to)
        return Last;
    if (day > m_from && day < to)
        return Inside;
    return Normal;
}

QVariantList DateRangePickerModel::dayStates() const
{
    QVariantList states;
    for (int day = 1; day <= m_shown.daysInMonth(); ++day)
        states.append(int(stateOf(m_shown.addDays(day - 1))));
    return states;
}

QVariantMap DateRangePickerModel::answer() const
{
    const std::optional<PickedDays> days = picked();
    if (!days)
        return {};
    return {{kFrom, days->from.toString(Qt::ISODate)}, {kTo, days->to.toString(Qt::ISODate)}};
}

void DateRangePickerModel::pickDay(int day)
{
    if (day < 1 || day > m_shown.daysInMonth())
        return;
    const QDate picked = m_shown.addDays(day - 1);
    // Uses the bounds the cells are drawn with, so a day shown as Unavailable can't be picked.
    if (stateOf(picked) == Unavailable)
        return;
    // Tapping 10, 14, 12 gives 10 alone, then 10 to 14, then 12 alone. With only 10 picked, 8
    // moves the start to 8 and a second 10 closes a one-day range, so m_to is never before m_from.
    if (!m_from.isValid() || m_to.isValid() || picked < m_from) {
        m_from = picked;
        m_to = QDate();
    } else {
        m_to = picked;
    }
    emit changed();
}

void DateRangePickerModel::previousMonth()
{
    if (!canPrevious())
        return;
    m_shown = m_shown.addMonths(-1);
    emit changed();
}

void DateRangePickerModel::nextMonth()
{
    if (!canNext())
        return;
    m_shown = m_shown.addMonths(1);
    emit changed();
}

std::optional<PickedDays> DateRangePickerModel::daysOf(const QVariant &answer)
{
    const QVariantMap map = answer.toMap();
    // A missing key or unreadable text gives an invalid date, so the empty map of an unpicked
    // range ends as none below.
    const QDate from = QDate::fromString(map.value(kFrom).toString(), Qt::ISODate);
    const QDate to = QDate::fromString(map.value(kTo).toString(), Qt::ISODate);
    if (!from.isValid() || !to.isValid() || to < from)
        return std::nullopt;
    return PickedDays{from, to};
}

QCoro::Task<std::optional<PickedDays>> showDateRangePicker(QDateTime now)
{
    const QDate today = now.date();
    // With today this makes seven days: 10 May at 15:00 gives 4 May.
    const QDate weekAgo = now.addSecs(-6 * 24 * 60 * 60).date();
    auto *model = new DateRangePickerModel(QDate(today.year() - 3, 1, 1), today, weekAgo, today);
    const std::optional<QVariantMap> answer = co_await DialogService::instance()->openSheet<QVariantMap>(model);
    if (!answer)
        co_return std::nullopt;
    co_return DateRangePickerModel::daysOf(*answer);
}
