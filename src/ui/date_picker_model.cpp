/*
 * Holds the state of a month-grid picker from opening to answer. showRange or showDay has to run
 * first, since they set the bounds, the picked days and the month that the getters read. Taps then
 * go through pickDay and the month steps, and a change emits the one signal the properties share.
 * The result leaves as a map of ISO strings, which daysOf checks and turns back into dates.
 */
#include "ui/date_picker_model.h"

#include "ui/dialog_service.h"

#include <algorithm>

namespace {

// Reduces a day to the 1st, so months compare as plain dates: 2024-03-17 becomes 2024-03-01.
QDate monthOf(const QDate &day)
{
    return QDate(day.year(), day.month(), 1);
}

const QString kFrom = QStringLiteral("from");
const QString kTo = QStringLiteral("to");

} // namespace

DatePickerModel::DatePickerModel(QObject *parent)
    : QObject(parent)
{
}

void DatePickerModel::showRange(QDate first, QDate last, QDate initialFrom, QDate initialTo)
{
    m_mode = Mode::Range;
    m_first = first;
    m_last = last;
    m_from = initialFrom;
    m_to = initialTo;
    m_today = QDate();
    m_shown = monthOf(initialTo.isValid() ? initialTo : last);
    emit changed();
}

void DatePickerModel::showDay(QDate first, QDate last, QDate initial, QDate today)
{
    m_mode = Mode::Day;
    m_first = first;
    m_last = last;
    // An invalid date sorts before valid ones, so with neither initial nor today the pick falls on
    // first. std::clamp needs first not to be after last.
    const QDate day = std::clamp(initial.isValid() ? initial : today, first, last);
    m_from = day;
    m_to = day;
    m_today = today;
    m_shown = monthOf(day);
    emit changed();
}

QString DatePickerModel::title() const
{
    return m_mode == Mode::Range ? QStringLiteral("选择日期范围") : QString();
}

QString DatePickerModel::confirmText() const
{
    return m_mode == Mode::Range ? QStringLiteral("确认") : QStringLiteral("确定");
}

QString DatePickerModel::monthTitle() const
{
    if (m_mode == Mode::Range)
        return QStringLiteral("%1年%2月").arg(m_shown.year()).arg(m_shown.month());
    return QStringLiteral("%1 年 %2 月").arg(m_shown.year()).arg(m_shown.month());
}

bool DatePickerModel::canPrevious() const
{
    // Compares months, not days: with first on 17 March, March is the earliest month shown
    // although its 1st lies before the bound.
    return m_shown > monthOf(m_first);
}

bool DatePickerModel::canNext() const
{
    return m_shown < monthOf(m_last);
}

QString DatePickerModel::rangeText() const
{
    if (m_mode == Mode::Day)
        return QString();
    if (!m_from.isValid())
        return QStringLiteral("请选择开始日期");
    if (!m_to.isValid())
        return m_from.toString(Qt::ISODate) + QStringLiteral(" 至 （请选择结束日期）");
    return m_from.toString(Qt::ISODate) + QStringLiteral(" 至 ") + m_to.toString(Qt::ISODate);
}

std::optional<PickedDays> DatePickerModel::picked() const
{
    if (!m_from.isValid())
        return std::nullopt;
    return PickedDays{m_from, m_to.isValid() ? m_to : m_from};
}

DatePickerModel::DayState DatePickerModel::stateOf(const QDate &day) const
{
    // The bounds are tested before the picks, so a picked day outside them still reads
    // Unavailable, and pickDay relies on that to refuse a tap.
    if (!day.isValid() || day < m_first || day > m_last)
        return Unavailable;
    if (!m_from.isValid())
        return Normal;
    // A range without its last day counts as one day, so the first tap shows as Single until the
    // second.
    const QDate to = m_to.isValid() ? m_to : m_from;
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

QVariantList DatePickerModel::dayStates() const
{
    QVariantList states;
    for (int day = 1; day <= m_shown.daysInMonth(); ++day)
        states.append(int(stateOf(m_shown.addDays(day - 1))));
    return states;
}

int DatePickerModel::todayInMonth() const
{
    return m_today.isValid() && monthOf(m_today) == m_shown ? m_today.day() : 0;
}

QVariantMap DatePickerModel::answer() const
{
    const std::optional<PickedDays> days = picked();
    if (!days)
        return {};
    return {{kFrom, days->from.toString(Qt::ISODate)}, {kTo, days->to.toString(Qt::ISODate)}};
}

void DatePickerModel::pickDay(int day)
{
    if (day < 1 || day > m_shown.daysInMonth())
        return;
    const QDate picked = m_shown.addDays(day - 1);
    if (stateOf(picked) == Unavailable)
        return;
    if (m_mode == Mode::Day) {
        m_from = picked;
        m_to = picked;
    } else if (!m_from.isValid() || m_to.isValid() || picked < m_from) {
        // With the 5th to the 9th picked, a tap on the 7th leaves only the 7th; a tap on the 3rd
        // then restarts there, while one on the 12th would give 7 to 12.
        m_from = picked;
        m_to = QDate();
    } else {
        // Also reached by a second tap on the first day, which closes a one-day range.
        m_to = picked;
    }
    emit changed();
}

void DatePickerModel::previousMonth()
{
    if (!canPrevious())
        return;
    // m_shown is a 1st, so addMonths never has to shorten the day and the result is a 1st again.
    m_shown = m_shown.addMonths(-1);
    emit changed();
}

void DatePickerModel::nextMonth()
{
    if (!canNext())
        return;
    m_shown = m_shown.addMonths(1);
    emit changed();
}

std::optional<PickedDays> DatePickerModel::daysOf(const QVariant &answer)
{
    const QVariantMap map = answer.toMap();
    const QDate from = QDate::fromString(map.value(kFrom).toString(), Qt::ISODate);
    const QDate to = QDate::fromString(map.value(kTo).toString(), Qt::ISODate);
    // Missing or malformed texts parse to invalid dates, so the empty map of an unpicked answer
    // ends here too.
    if (!from.isValid() || !to.isValid() || to < from)
        return std::nullopt;
    return PickedDays{from, to};
}

QCoro::Task<std::optional<PickedDays>> showDateRangePicker(QDate first, QDate last, QDate initialFrom, QDate initialTo)
{
    auto *model = new DatePickerModel();
    model->showRange(first, last, initialFrom, initialTo);
    const std::optional<QVariantMap> answer = co_await DialogService::instance()->openSheet<QVariantMap>(model);
    if (!answer)
        co_return std::nullopt;
    co_return DatePickerModel::daysOf(*answer);
}
