#include "core/utils/money.h"
#include "core/utils/typed_amount.h"

#include <QTest>

#include <limits>

class MoneyTest : public QObject
{
    Q_OBJECT
private slots:
    void parse_data()
    {
        QTest::addColumn<double>("yuan");
        QTest::addColumn<qint64>("cents");
        QTest::newRow("half fen rounds up") << 0.125 << qint64(13);
        QTest::newRow("negative half fen rounds away from zero") << -0.125 << qint64(-13);
        QTest::newRow("product just under a half") << 1.005 << qint64(100);
        QTest::newRow("whole yuan") << 12.0 << qint64(1200);
        QTest::newRow("binary fraction noise") << 0.1 + 0.2 << qint64(30);
        QTest::newRow("large amount") << 123456789.99 << qint64(12345678999);
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << qint64(0);
        QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << qint64(0);
        QTest::newRow("beyond the range of fen") << 1e300 << qint64(0);
    }
    void parse()
    {
        QFETCH(double, yuan);
        QFETCH(qint64, cents);
        QCOMPARE(Money::parse(yuan).cents(), cents);
    }

    void text_data()
    {
        QTest::addColumn<qint64>("cents");
        QTest::addColumn<QString>("text");
        QTest::newRow("ten fifty") << qint64(1050) << QStringLiteral("10.50");
        QTest::newRow("five fen") << qint64(5) << QStringLiteral("0.05");
        QTest::newRow("zero") << qint64(0) << QStringLiteral("0.00");
        QTest::newRow("negative whole") << qint64(-300) << QStringLiteral("-3.00");
        QTest::newRow("negative fen") << qint64(-5) << QStringLiteral("-0.05");
        QTest::newRow("most negative") << std::numeric_limits<qint64>::min() << QStringLiteral("-92233720368547758.08");
    }
    void text()
    {
        QFETCH(qint64, cents);
        QFETCH(QString, text);
        QCOMPARE(Money(cents).yuan(), text);
    }

    // The desk's text for a yuan amount as the records hold it, every screen's and message's.
    void textOfYuan_data()
    {
        QTest::addColumn<double>("yuan");
        QTest::addColumn<QString>("text");
        QTest::newRow("0.125 half away from zero") << 0.125 << QStringLiteral("0.13");
        QTest::newRow("-0.125") << -0.125 << QStringLiteral("-0.13");
        QTest::newRow("2.675: 267.5 fen on the product") << 2.675 << QStringLiteral("2.68");
        QTest::newRow("0.015 as the order pane's totals round it") << 0.015 << QStringLiteral("0.02");
        QTest::newRow("not a number stays visible") << qQNaN() << QStringLiteral("nan");
        QTest::newRow("8.5") << 8.5 << QStringLiteral("8.50");
        QTest::newRow("9") << 9.0 << QStringLiteral("9.00");
        QTest::newRow("10") << 10.0 << QStringLiteral("10.00");
        QTest::newRow("10.5") << 10.5 << QStringLiteral("10.50");
        QTest::newRow("12.30") << 12.30 << QStringLiteral("12.30");
        QTest::newRow("100") << 100.0 << QStringLiteral("100.00");
        QTest::newRow("0.05") << 0.05 << QStringLiteral("0.05");
        QTest::newRow("0") << 0.0 << QStringLiteral("0.00");
        QTest::newRow("tiny negative is not -0.00") << -0.001 << QStringLiteral("0.00");
        QTest::newRow("a total past what fen can hold is not 0.00") << 1e17 << QStringLiteral("100000000000000000.00");
        QTest::newRow("1.005: the product lies under the half") << 1.005 << QStringLiteral("1.00");
        QTest::newRow("infinity stays visible") << std::numeric_limits<double>::infinity() << QStringLiteral("inf");
    }
    void textOfYuan()
    {
        QFETCH(double, yuan);
        QFETCH(QString, text);
        QCOMPARE(Money::text(yuan), text);
        QCOMPARE(Money::markedText(yuan), QStringLiteral("¥") + text);
    }

    // Counts typed by the cashier (stock, limits, uses of a card): whole and at least 0, or none.
    void typedCount_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("count"); // -1: none
        QTest::newRow("whole") << " 12 " << qint64(12);
        QTest::newRow("zero") << "0" << qint64(0);
        QTest::newRow("whole written with a fraction part") << "3.0" << qint64(3);
        QTest::newRow("empty") << "  " << qint64(-1);
        QTest::newRow("fraction") << "2.5" << qint64(-1);
        QTest::newRow("negative") << "-1" << qint64(-1);
        QTest::newRow("not a number") << "abc" << qint64(-1);
        QTest::newRow("nan") << "nan" << qint64(-1);
        QTest::newRow("infinite") << "1e999" << qint64(-1);
        QTest::newRow("past the whole numbers a double holds") << "1e17" << qint64(-1);
    }
    void typedCount()
    {
        QFETCH(QString, text);
        QFETCH(qint64, count);
        const std::optional<qint64> read = TypedAmount::count(text);
        QCOMPARE(read.value_or(-1), count);
    }

    void differenceAndEquality()
    {
        QCOMPARE((Money(1250) - Money(1300)).cents(), qint64(-50));
        QVERIFY(Money::parse(0.1) == Money(10));
        QVERIFY(!(Money(10) == Money(11)));
    }
};

QTEST_APPLESS_MAIN(MoneyTest)
#include "tst_money.moc"
