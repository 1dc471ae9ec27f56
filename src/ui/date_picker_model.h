#pragma once

#include "ui/sheet_type.h"

#include <QDate>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <optional>

// The days a picker answers with; `to` is never before `from` (the same day for a one-day pick).
struct PickedDays
{
    QDate from;
    QDate to;

    friend bool operator==(const PickedDays &, const PickedDays &) = default;
};

// The month-grid date picker (DatePicker.qml), one month at a time; days outside [first, last]
// take no tap. It picks one day, or a range: in a range the first tap picks the first day, the
// second the last (a tap before the first day starts again from it, and so does a tap once both
// are picked); confirm needs a first day, and without a last day the range is that one day.
class DatePickerModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by showDateRangePicker or by the sheet that shows it")
    CANTEEN_SHEET("DatePicker")
    // The dialog's title; empty for a one-day pick.
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString confirmText READ confirmText NOTIFY changed)
    Q_PROPERTY(int year READ year NOTIFY changed)
    // 0 for January, as MonthGrid counts.
    Q_PROPERTY(int month READ month NOTIFY changed)
    Q_PROPERTY(QString monthTitle READ monthTitle NOTIFY changed)
    Q_PROPERTY(bool canPrevious READ canPrevious NOTIFY changed)
    Q_PROPERTY(bool canNext READ canNext NOTIFY changed)
    // A range's "<first> 至 <last>", or what to tap next; empty for a one-day pick.
    Q_PROPERTY(QString rangeText READ rangeText NOTIFY changed)
    Q_PROPERTY(bool canConfirm READ canConfirm NOTIFY changed)
    // A DayState for each day of the month shown, the 1st first.
    Q_PROPERTY(QVariantList dayStates READ dayStates NOTIFY changed)
    // The day of the month shown that is today and marked so; 0 when none is.
    Q_PROPERTY(int todayInMonth READ todayInMonth NOTIFY changed)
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
        // The first and the last day at once, or the day of a one-day pick.
        Single,
    };
    Q_ENUM(DayState)

    enum class Mode {
        Day,
        Range
    };

    explicit DatePickerModel(QObject *parent = nullptr);

    // A range over [first, last], initialFrom..initialTo picked; shows the month of initialTo (of
    // last when none).
    void showRange(QDate first, QDate last, QDate initialFrom, QDate initialTo);
    // One day of [first, last]: initial, moved to the nearer end when it lies outside, is picked
    // and its month shown; today, when given, is marked.
    void showDay(QDate first, QDate last, QDate initial, QDate today = QDate());

    QString title() const;
    QString confirmText() const;
    int year() const { return m_shown.year(); }
    int month() const { return m_shown.month() - 1; }
    QString monthTitle() const;
    bool canPrevious() const;
    bool canNext() const;
    QString rangeText() const;
    bool canConfirm() const { return m_from.isValid(); }
    QVariantList dayStates() const;
    int todayInMonth() const;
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
    Mode m_mode = Mode::Day;
    QDate m_first;
    QDate m_last;
    QDate m_from;
    QDate m_to;
    QDate m_today;
    // The first day of the month shown.
    QDate m_shown;
};

// Opens a range picker over [first, last] with initialFrom..initialTo picked; none when cancelled.
QCoro::Task<std::optional<PickedDays>> showDateRangePicker(QDate first, QDate last, QDate initialFrom, QDate initialTo);
