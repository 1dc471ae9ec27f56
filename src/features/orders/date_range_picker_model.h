#pragma once

#include "ui/sheet_type.h"

#include <QDate>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <optional>

// The days a range picker answers with; `to` is never before `from`.
struct PickedDays
{
    QDate from;
    QDate to;

    friend bool operator==(const PickedDays &, const PickedDays &) = default;
};

// The date-range picker (DateRangePicker.qml, one month at a time on a MonthGrid): the first tap
// picks the first day, the second the last (a tap before the first day starts again from it, and
// so does a tap once both are picked); days outside [first, last] take no tap. Confirm needs a
// first day; without a last day the range is that one day.
class DateRangePickerModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by showDateRangePicker")
    CANTEEN_SHEET("DateRangePicker")
    Q_PROPERTY(int year READ year NOTIFY changed)
    // 0 for January, as MonthGrid counts.
    Q_PROPERTY(int month READ month NOTIFY changed)
    Q_PROPERTY(QString monthTitle READ monthTitle NOTIFY changed)
    Q_PROPERTY(bool canPrevious READ canPrevious NOTIFY changed)
    Q_PROPERTY(bool canNext READ canNext NOTIFY changed)
    // "<first> 至 <last>", or what to tap next.
    Q_PROPERTY(QString rangeText READ rangeText NOTIFY changed)
    Q_PROPERTY(bool canConfirm READ canConfirm NOTIFY changed)
    // A DayState for each day of the month shown, the 1st first.
    Q_PROPERTY(QVariantList dayStates READ dayStates NOTIFY changed)
    // What the picker answers with: {"from": "yyyy-MM-dd", "to": "yyyy-MM-dd"}, empty before a pick.
    Q_PROPERTY(QVariantMap answer READ answer NOTIFY changed)

public:
    enum DayState {
        // Outside the days that may be picked.
        Unavailable,
        Normal,
        First,
        Last,
        Inside,
        // The first and the last day at once.
        Single,
    };
    Q_ENUM(DayState)

    // Shows the month of initialTo (of last when none).
    DateRangePickerModel(QDate first, QDate last, QDate initialFrom, QDate initialTo, QObject *parent = nullptr);

    int year() const { return m_shown.year(); }
    int month() const { return m_shown.month() - 1; }
    QString monthTitle() const;
    bool canPrevious() const;
    bool canNext() const;
    QString rangeText() const;
    bool canConfirm() const { return m_from.isValid(); }
    QVariantList dayStates() const;
    QVariantMap answer() const;
    std::optional<PickedDays> picked() const;
    DayState stateOf(const QDate &day) const;

    // A day of the month shown (1 to 31).
    Q_INVOKABLE void pickDay(int day);
    Q_INVOKABLE void previousMonth();
    Q_INVOKABLE void nextMonth();

    // The days of an answer; none for anything that is not two days in order.
    static std::optional<PickedDays> daysOf(const QVariant &answer);

signals:
    void changed();

private:
    QDate m_first;
    QDate m_last;
    QDate m_from;
    QDate m_to;
    // The first day of the month shown.
    QDate m_shown;
};

// The picker for the order history's "自定义" at the moment now: from 1 January three years
// before now's year to today, starting on the day of now − 6 × 24 h up to today. None when
// cancelled.
QCoro::Task<std::optional<PickedDays>> showDateRangePicker(QDateTime now);
