/*
 * Checks fen-based money against fixed tables: yuan doubles become whole fen, amounts are written
 * as two-decimal text, typed counts are read, and subtraction and the held range are probed at
 * their limits. Each slot ending in _data fills a table that Qt Test feeds row by row to the slot
 * of the same name without the ending, which fetches the columns by name and compares. The slots
 * share no state, so none depends on another having run.
 */
#include "core/utils/money.h"
#include "core/utils/typed_amount.h"

#include <QTest>

#include <limits>

class MoneyTest : public QObject
{
    Q_OBJECT
private slots:
    // Rounding acts on yuan times 100 as a double, with halves going away from zero. 0.125 gives
    // exactly 12.5 and so 13, while 1.005 gives 100.49999999999999 and so 100.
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
        // NaN, infinity and 1e300 have no fen value in a qint64, and converting such a double to
        // an integer is undefined in C++. The rows pin 0 fen as the answer for all three.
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
        // Integer division of -5 by 100 gives 0 and loses the sign, so the minus has to come from
        // the amount itself and not from its yuan part.
        QTest::newRow("negative fen") << qint64(-5) << QStringLiteral("-0.05");
        // The least qint64 has no positive counterpart, so text built by negating the amount first
        // would overflow on this row.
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
        // The double nearest 2.675 lies slightly below it, yet its product with 100 rounds to
        // exactly 267.5 and then to 268 fen. Printing the double directly with two decimals would
        // give 2.67.
        QTest::newRow("2.675: 267.5 fen on the product") << 2.675 << QStringLiteral("2.68");
        QTest::newRow("0.015 as the order pane's totals round it") << 0.015 << QStringLiteral("0.02");
        // Unlike parse, which turns NaN and infinity into 0 fen, the text keeps them recognisable,
        // so a broken total cannot pass for a real zero.
        QTest::newRow("not a number stays visible") << qQNaN() << QStringLiteral("nan");
        QTest::newRow("8.5") << 8.5 << QStringLiteral("8.50");
        QTest::newRow("9") << 9.0 << QStringLiteral("9.00");
        QTest::newRow("10") << 10.0 << QStringLiteral("10.00");
        QTest::newRow("10.5") << 10.5 << QStringLiteral("10.50");
        QTest::newRow("12.30") << 12.30 << QStringLiteral("12.30");
        QTest::newRow("100") << 100.0 << QStringLiteral("100.00");
        QTest::newRow("0.05") << 0.05 << QStringLiteral("0.05");
        QTest::newRow("0") << 0.0 << QStringLiteral("0.00");
        // -0.1 fen rounds to a negative zero, whose sign must not reach the text.
        QTest::newRow("tiny negative is not -0.00") << -0.001 << QStringLiteral("0.00");
        // 1e17 yuan is 1e19 fen, above the qint64 limit of about 9.22e18, so this text cannot be
        // made by way of parse, which would yield 0.
        QTest::newRow("a total past what fen can hold is not 0.00") << 1e17 << QStringLiteral("100000000000000000.00");
        QTest::newRow("1.005: the product lies under the half") << 1.005 << QStringLiteral("1.00");
        QTest::newRow("infinity stays visible") << std::numeric_limits<double>::infinity() << QStringLiteral("inf");
    }
    void textOfYuan()
    {
        QFETCH(double, yuan);
        QFETCH(QString, text);
        QCOMPARE(Money::text(yuan), text);
        // The currency mark goes in front of the finished text, before a minus sign too: -0.125
        // reads ¥-0.13.
        QCOMPARE(Money::markedText(yuan), QStringLiteral("¥") + text);
    }

    // Counts typed by the cashier (stock, limits, uses of a card): whole and at least 0, or none.
    void typedCount_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("count"); // -1: none
        QTest::newRow("whole") << " 12 " << qint64(12);
        QTest::newRow("zero") << "0" << qint64(0);
        // The value decides, not the spelling: 3.0 is whole and accepted, 2.5 is not.
        QTest::newRow("whole written with a fraction part") << "3.0" << qint64(3);
        QTest::newRow("empty") << "  " << qint64(-1);
        QTest::newRow("fraction") << "2.5" << qint64(-1);
        QTest::newRow("negative") << "-1" << qint64(-1);
        QTest::newRow("not a number") << "abc" << qint64(-1);
        QTest::newRow("nan") << "nan" << qint64(-1);
        QTest::newRow("infinite") << "1e999" << qint64(-1);
        // Above 2^53, about 9.0e15, neighbouring whole numbers share one double, so a typed 1e17
        // could not be told from its neighbours and is refused.
        QTest::newRow("past the whole numbers a double holds") << "1e17" << qint64(-1);
    }
    void typedCount()
    {
        QFETCH(QString, text);
        QFETCH(qint64, count);
        const std::optional<qint64> read = TypedAmount::count(text);
        QCOMPARE(read.value_or(-1), count);
    }

    // The difference in fen, or none where it would leave a qint64 (a signed overflow, undefined
    // behaviour, with a plain subtraction).
    void minus_data()
    {
        constexpr qint64 most = std::numeric_limits<qint64>::max();
        constexpr qint64 least = std::numeric_limits<qint64>::min();
        QTest::addColumn<qint64>("left");
        QTest::addColumn<qint64>("right");
        QTest::addColumn<bool>("fits");
        QTest::addColumn<qint64>("difference");
        QTest::newRow("below zero") << qint64(1250) << qint64(1300) << true << qint64(-50);
        QTest::newRow("the largest amount less nothing") << most << qint64(0) << true << most;
        // -1 - (2^63 - 1) is exactly -2^63, the last difference that still fits.
        QTest::newRow("down to the least amount") << qint64(-1) << most << true << least;
        QTest::newRow("the least amount less one fen") << least << qint64(1) << false << qint64(0);
        QTest::newRow("the largest amount less minus one fen") << most << qint64(-1) << false << qint64(0);
        // Twice 2^62 - 1 is 2^63 - 2, one below the largest qint64. One fen more on each side, as
        // in the next row, gives 2^63, which no longer fits.
        QTest::newRow("the largest held amount less the least held one")
            << (qint64(1) << 62) - 1 << -((qint64(1) << 62) - 1) << true << most - 1;
        QTest::newRow("amounts beyond the held range either way")
            << (qint64(1) << 62) << -(qint64(1) << 62) << false << qint64(0);
    }
    void minus()
    {
        QFETCH(qint64, left);
        QFETCH(qint64, right);
        QFETCH(bool, fits);
        QFETCH(qint64, difference);
        const std::optional<Money> result = Money(left).minus(Money(right));
        QCOMPARE(result.has_value(), fits);
        // The difference column is a mere filler 0 where fits is false, and an empty result must
        // not be dereferenced.
        if (fits)
            QCOMPARE(result->cents(), difference);
    }

    // What the desk holds: under 2^62 fen either way, so two such amounts always subtract.
    void holds_data()
    {
        QTest::addColumn<double>("yuan");
        QTest::addColumn<bool>("held");
        QTest::newRow("zero") << 0.0 << true;
        QTest::newRow("4.6e16 yuan") << 4.6e16 << true;
        QTest::newRow("-4.6e16 yuan") << -4.6e16 << true;
        // The nearest double is 46116860184273880, and its product with 100 rounds to exactly
        // 2^62. The bound is exclusive, so it is not held, nor is its negative.
        QTest::newRow("2^62 fen exactly") << 46116860184273879.04 << false;
        QTest::newRow("-2^62 fen exactly") << -46116860184273879.04 << false;
        // 9.2e18 fen would still fit a qint64, but two such amounts of opposite sign could not be
        // subtracted.
        QTest::newRow("9.2e16 yuan, still under 2^63 fen") << 9.2e16 << false;
        QTest::newRow("not a number") << qQNaN() << false;
        QTest::newRow("infinity") << qInf() << false;
    }
    void holds()
    {
        QFETCH(double, yuan);
        QFETCH(bool, held);
        QCOMPARE(Money::holds(yuan), held);
    }

    void equality()
    {
        QVERIFY(Money::parse(0.1) == Money(10));
        QVERIFY(!(Money(10) == Money(11)));
    }
};

// No application object is created, as nothing here needs an event loop.
QTEST_APPLESS_MAIN(MoneyTest)
#include "tst_money.moc"
