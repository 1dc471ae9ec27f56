// The one-day date picker's model (the flash-sale editor's): where it opens, which days take a
// tap, what it answers with, and today's mark. The range picker is tested with the order history.

#include "ui/date_picker_model.h"

#include <QTest>

class DatePickerTest : public QObject
{
    Q_OBJECT

private slots:
    // The day it opens on: the initial day, moved to the nearer end when it lies outside the days
    // that may be picked; today when there is none.
    void opensOn_data()
    {
        QTest::addColumn<QDate>("initial");
        QTest::addColumn<QDate>("picked");
        QTest::addColumn<QString>("month");
        QTest::newRow("inside") << QDate(2026, 4, 2) << QDate(2026, 4, 2) << "2026 年 4 月";
        QTest::newRow("before the first day") << QDate(2025, 12, 31) << QDate(2026, 3, 8) << "2026 年 3 月";
        QTest::newRow("after the last day") << QDate(2027, 6, 1) << QDate(2027, 3, 9) << "2027 年 3 月";
        QTest::newRow("none: today") << QDate() << QDate(2026, 3, 9) << "2026 年 3 月";
    }
    void opensOn()
    {
        QFETCH(QDate, initial);
        QFETCH(QDate, picked);
        QFETCH(QString, month);
        DatePickerModel picker;
        picker.showDay(QDate(2026, 3, 8), QDate(2027, 3, 9), initial, QDate(2026, 3, 9));
        QCOMPARE(picker.picked(), (PickedDays{picked, picked}));
        QCOMPARE(picker.monthTitle(), month);
        QCOMPARE(picker.dayStates().at(picked.day() - 1).toInt(), int(DatePickerModel::Single));
        QVERIFY(picker.canConfirm());
        QCOMPARE(picker.title(), QString());
        QCOMPARE(picker.rangeText(), QString());
        QCOMPARE(picker.confirmText(), QStringLiteral("确定"));
    }

    // A tap picks that day alone, never a range; a day outside the range takes no tap; today is
    // marked only in its own month.
    void tapsPickOneDay()
    {
        DatePickerModel picker;
        picker.showDay(QDate(2026, 3, 8), QDate(2027, 3, 9), QDate(2026, 3, 20), QDate(2026, 3, 9));
        QCOMPARE(picker.todayInMonth(), 9);
        QVERIFY(!picker.canPrevious());
        picker.pickDay(7); // the day before yesterday
        QCOMPARE(picker.picked(), (PickedDays{QDate(2026, 3, 20), QDate(2026, 3, 20)}));
        QCOMPARE(picker.dayStates().at(6).toInt(), int(DatePickerModel::Unavailable));
        picker.pickDay(10);
        picker.pickDay(25);
        QCOMPARE(picker.picked(), (PickedDays{QDate(2026, 3, 25), QDate(2026, 3, 25)}));
        QCOMPARE(picker.dayStates().at(9).toInt(), int(DatePickerModel::Normal));
        QCOMPARE(picker.answer(), (QVariantMap{{"from", "2026-03-25"}, {"to", "2026-03-25"}}));
        picker.nextMonth();
        QCOMPARE(picker.todayInMonth(), 0);
        picker.pickDay(1);
        QCOMPARE(DatePickerModel::daysOf(picker.answer()), (PickedDays{QDate(2026, 4, 1), QDate(2026, 4, 1)}));
    }
};

QTEST_GUILESS_MAIN(DatePickerTest)
#include "tst_ui_date_picker.moc"
