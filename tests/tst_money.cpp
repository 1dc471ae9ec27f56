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
