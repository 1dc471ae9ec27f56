/*
 * Pins down how values of a JSON answer are read, including those of the wrong type. Most tests
 * pair a table of one-line objects with a body that takes the value under one key through
 * valueOf() and hands it to the reader. The readers fall into two groups: lenient ones fall back
 * to zero, a default or nothing, and strict ones throw ModelReadError for a wrong type. Money
 * readers also refuse amounts beyond a fixed range, whatever group they are in. The last two tests
 * work on plain doubles and cover rounding and display text.
 */
#include "data/models/json_read.h"

#include "core/utils/money.h"

#include "json_fixture.h"

#include <QTest>

#include <cmath>

using namespace JsonRead;

namespace {

// The value under key "v" of a one-line JSON object; "{}" gives a missing value.
QJsonValue valueOf(const QByteArray &objectJson)
{
    // A key that is not there gives an undefined value, which QJsonValue keeps apart from null;
    // the tables therefore have a row for each.
    return jsonObject(objectJson).value(QLatin1String("v"));
}

// Minimal record for the list and nested readers.
struct Line
{
    qint64 id = 0;
    // The id goes through toInt, so an id sent as text is accepted and a record without one gets
    // 0.
    static Line fromJson(const QJsonObject &json) { return Line{toInt(json.value(QLatin1String("id")))}; }
};

// Reduces records to their ids, so that lists compare without an equality operator on Line.
QList<qint64> idsOf(const QList<Line> &lines)
{
    QList<qint64> ids;
    for (const Line &line : lines)
        ids.append(line.id);
    return ids;
}

} // namespace

class JsonReadTest : public QObject
{
    Q_OBJECT
private slots:
    void integer_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("integer") << QByteArray(R"({"v": 42})") << qint64(42);
        QTest::newRow("negative integer") << QByteArray(R"({"v": -8})") << qint64(-8);
        // This is 2^53 + 1, which a double cannot hold: a reader that went through double would
        // return 9007199254740992.
        QTest::newRow("64-bit id") << QByteArray(R"({"v": 9007199254740993})") << qint64(9007199254740993LL);
        QTest::newRow("fraction truncated") << QByteArray(R"({"v": 7.99})") << qint64(7);
        QTest::newRow("12.9 truncated") << QByteArray(R"({"v": 12.9})") << qint64(12);
        QTest::newRow("negative fraction toward zero") << QByteArray(R"({"v": -3.7})") << qint64(-3);
        // A number beyond 64 bits gives 0; it is not clamped to the largest value.
        QTest::newRow("huge number") << QByteArray(R"({"v": 1e300})") << qint64(0);
        QTest::newRow("text whole number") << QByteArray(R"({"v": "7"})") << qint64(7);
        QTest::newRow("text negative") << QByteArray(R"({"v": "-12"})") << qint64(-12);
        QTest::newRow("text with blanks") << QByteArray(R"({"v": " 12 "})") << qint64(12);
        QTest::newRow("text with plus sign") << QByteArray(R"({"v": "+12"})") << qint64(12);
        QTest::newRow("text sign alone") << QByteArray(R"({"v": "-"})") << qint64(0);
        QTest::newRow("text two signs") << QByteArray(R"({"v": "+-12"})") << qint64(0);
        // This is 2^63, one more than a signed 64-bit integer holds. The next row is the largest
        // value that still reads.
        QTest::newRow("text just above the largest") << QByteArray(R"({"v": "9223372036854775808"})") << qint64(0);
        QTest::newRow("text largest") << QByteArray(R"({"v": "9223372036854775807"})")
                                      << std::numeric_limits<qint64>::max();
        // Text must be a whole number as written. The JSON number 7.99 is cut to 7, but the text
        // "7.0" is not a whole number in this sense and gives 0.
        QTest::newRow("text 7.0") << QByteArray(R"({"v": "7.0"})") << qint64(0);
        QTest::newRow("text 3.5") << QByteArray(R"({"v": "3.5"})") << qint64(0);
        QTest::newRow("text abc") << QByteArray(R"({"v": "abc"})") << qint64(0);
        QTest::newRow("empty text") << QByteArray(R"({"v": ""})") << qint64(0);
        // Only ASCII digits count; full-width ones are treated like any other letters.
        QTest::newRow("full-width digits") << QByteArray(R"({"v": "１２"})") << qint64(0);
        QTest::newRow("text overflow") << QByteArray(R"({"v": "99999999999999999999"})") << qint64(0);
        // The negative side reaches one further than the positive side, so the sign has to be part
        // of the range check.
        QTest::newRow("text lowest") << QByteArray(R"({"v": "-9223372036854775808"})")
                                     << std::numeric_limits<qint64>::min();
        QTest::newRow("false") << QByteArray(R"({"v": false})") << qint64(0);
        // A flag is not taken for a number: true gives 0, not 1.
        QTest::newRow("true") << QByteArray(R"({"v": true})") << qint64(0);
        QTest::newRow("null") << QByteArray(R"({"v": null})") << qint64(0);
        QTest::newRow("missing") << QByteArray(R"({})") << qint64(0);
        QTest::newRow("object") << QByteArray(R"({"v": {"a": 1}})") << qint64(0);
        QTest::newRow("array") << QByteArray(R"({"v": [1]})") << qint64(0);
    }
    void integer()
    {
        QFETCH(QByteArray, json);
        QFETCH(qint64, expected);
        QCOMPARE(toInt(valueOf(json)), expected);
    }

    void optionalInteger_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("present");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("missing") << QByteArray(R"({})") << false << qint64(0);
        QTest::newRow("null") << QByteArray(R"({"v": null})") << false << qint64(0);
        // Only null and a missing key mean "none". Text that is no number still counts as present
        // and reads as 0, just as toInt reads it.
        QTest::newRow("empty text is 0, not none") << QByteArray(R"({"v": ""})") << true << qint64(0);
        QTest::newRow("text") << QByteArray(R"({"v": "5"})") << true << qint64(5);
        QTest::newRow("fraction") << QByteArray(R"({"v": 5.5})") << true << qint64(5);
    }
    void optionalInteger()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, present);
        QFETCH(qint64, expected);
        const std::optional<qint64> read = toOptionalInt(valueOf(json));
        QCOMPARE(read.has_value(), present);
        // The value is compared only when there is one, since dereferencing an empty optional is
        // undefined behaviour.
        if (present)
            QCOMPARE(*read, expected);
    }

    // The strict reader keeps null and missing as "none" but throws for everything that is not a
    // JSON integer, even for text and fractions that toInt accepts.
    void strictInteger_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<bool>("present");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("integer") << QByteArray(R"({"v": 5})") << false << true << qint64(5);
        QTest::newRow("64-bit") << QByteArray(R"({"v": 9007199254740993})") << false << true
                                << qint64(9007199254740993LL);
        QTest::newRow("null") << QByteArray(R"({"v": null})") << false << false << qint64(0);
        QTest::newRow("missing") << QByteArray(R"({})") << false << false << qint64(0);
        QTest::newRow("text 5") << QByteArray(R"({"v": "5"})") << true << false << qint64(0);
        QTest::newRow("fraction") << QByteArray(R"({"v": 5.5})") << true << false << qint64(0);
        QTest::newRow("flag") << QByteArray(R"({"v": true})") << true << false << qint64(0);
        QTest::newRow("object") << QByteArray(R"({"v": {}})") << true << false << qint64(0);
    }
    void strictInteger()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, fails);
        QFETCH(bool, present);
        QFETCH(qint64, expected);
        if (fails) {
            QVERIFY_THROWS_EXCEPTION(ModelReadError, toStrictOptionalInt(valueOf(json), QStringLiteral("id")));
            // A row that throws has no value to compare, so its other columns are only
            // placeholders.
            return;
        }
        const std::optional<qint64> read = toStrictOptionalInt(valueOf(json), QStringLiteral("id"));
        QCOMPARE(read.has_value(), present);
        if (present)
            QCOMPARE(*read, expected);
    }

    // jsonInteger draws the same line as the strict reader but never throws in these rows: what is
    // not a JSON integer within 64 bits is simply "none".
    void jsonIntegerOnly_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("present");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("integer") << QByteArray(R"({"v": 3})") << true << qint64(3);
        QTest::newRow("64-bit") << QByteArray(R"({"v": -9007199254740993})") << true << qint64(-9007199254740993LL);
        QTest::newRow("text 3") << QByteArray(R"({"v": "3"})") << false << qint64(0);
        QTest::newRow("fraction") << QByteArray(R"({"v": 3.5})") << false << qint64(0);
        // The number is whole but does not fit in 64 bits, so it counts as none and not as a
        // cut-off figure.
        QTest::newRow("huge number") << QByteArray(R"({"v": 1e300})") << false << qint64(0);
        QTest::newRow("null") << QByteArray(R"({"v": null})") << false << qint64(0);
        QTest::newRow("missing") << QByteArray(R"({})") << false << qint64(0);
        QTest::newRow("object") << QByteArray(R"({"v": {}})") << false << qint64(0);
    }
    void jsonIntegerOnly()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, present);
        QFETCH(qint64, expected);
        const std::optional<qint64> read = jsonInteger(valueOf(json));
        QCOMPARE(read.has_value(), present);
        if (present)
            QCOMPARE(*read, expected);
    }

    void money_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<double>("expected");
        QTest::newRow("number") << QByteArray(R"({"v": 19.9})") << 19.9;
        // Reading does not round to fen. Here 1.005 stays 1.005, whereas roundMoney() further down
        // would make it 1.0.
        QTest::newRow("kept as sent") << QByteArray(R"({"v": 1.005})") << 1.005;
        QTest::newRow("integer") << QByteArray(R"({"v": 8})") << 8.0;
        QTest::newRow("text 19.9") << QByteArray(R"({"v": "19.9"})") << 19.9;
        QTest::newRow("text 12.50") << QByteArray(R"({"v": "12.50"})") << 12.5;
        QTest::newRow("text 8") << QByteArray(R"({"v": "8"})") << 8.0;
        QTest::newRow("text negative") << QByteArray(R"({"v": "-3.25"})") << -3.25;
        QTest::newRow("text 007.50") << QByteArray(R"({"v": "007.50"})") << 7.5;
        QTest::newRow("text +2.5") << QByteArray(R"({"v": "+2.5"})") << 2.5;
        QTest::newRow("text with blanks") << QByteArray(R"({"v": " 12.5 "})") << 12.5;
        QTest::newRow("text .5") << QByteArray(R"({"v": ".5"})") << 0.5;
        // Unlike integers, amounts sent as text may use an exponent or begin with the point.
        QTest::newRow("text 1e2") << QByteArray(R"({"v": "1e2"})") << 100.0;
        QTest::newRow("text of 16 digits") << QByteArray(R"({"v": "1234567890.123456"})") << 1234567890.123456;
        QTest::newRow("text abc") << QByteArray(R"({"v": "abc"})") << 0.0;
        // Number parsers commonly accept "nan" and "inf" as text. As an amount they must become 0,
        // because either one would spread through every sum it enters.
        QTest::newRow("text nan") << QByteArray(R"({"v": "nan"})") << 0.0;
        QTest::newRow("text inf") << QByteArray(R"({"v": "inf"})") << 0.0;
        QTest::newRow("text -infinity") << QByteArray(R"({"v": "-infinity"})") << 0.0;
        QTest::newRow("empty text") << QByteArray(R"({"v": ""})") << 0.0;
        QTest::newRow("true") << QByteArray(R"({"v": true})") << 0.0;
        QTest::newRow("null") << QByteArray(R"({"v": null})") << 0.0;
        QTest::newRow("missing") << QByteArray(R"({})") << 0.0;
        QTest::newRow("object") << QByteArray(R"({"v": {"a": 1}})") << 0.0;
    }
    void money()
    {
        QFETCH(QByteArray, json);
        QFETCH(double, expected);
        const double read = toMoney(valueOf(json));
        QVERIFY(std::isfinite(read));
        // QCOMPARE allows doubles a tiny relative difference, but against 0.0 that allowance
        // vanishes, so the rows expecting zero need an exact zero.
        QCOMPARE(read, expected);
    }

    // An amount beyond what the desk holds (2^62 fen and more either way, where two figures of one
    // answer no longer subtract in fen) is not read as any figure: the answer is refused, by every
    // money reader; the largest amount the desk holds still reads.
    void moneyBeyondTheRangeFails_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("fails");
        // In fen this is 9.3e18, more than the 9.22e18 a signed 64-bit integer can hold.
        QTest::newRow("9.3e16") << QByteArray(R"({"v": 9.3e16})") << true;
        QTest::newRow("-9.3e16") << QByteArray(R"({"v": -9.3e16})") << true;
        QTest::newRow("2^63 fen exactly") << QByteArray(R"({"v": 92233720368547758.08})") << true;
        // 9.2e18 fen would fit in 64 bits, yet it lies above 2^62, about 4.61e18. Two such figures
        // of opposite sign would differ by 1.84e19, which no longer fits.
        QTest::newRow("9.2e16, under 2^63 fen") << QByteArray(R"({"v": 9.2e16})") << true;
        QTest::newRow("-9.2e16, under 2^63 fen") << QByteArray(R"({"v": -9.2e16})") << true;
        // The limit itself is refused, so an accepted amount is strictly below 2^62 fen on either
        // side.
        QTest::newRow("2^62 fen exactly") << QByteArray(R"({"v": 46116860184273879.04})") << true;
        QTest::newRow("text -2^62 fen exactly") << QByteArray(R"({"v": "-46116860184273879.04"})") << true;
        QTest::newRow("1e300") << QByteArray(R"({"v": 1e300})") << true;
        QTest::newRow("text 1e20") << QByteArray(R"({"v": "1e20"})") << true;
        QTest::newRow("text of 20 digits") << QByteArray(R"({"v": "99999999999999999999"})") << true;
        // 4.6e18 fen is just under the limit. Even 4.6e18 less -4.6e18 is 9.2e18, which still fits
        // below 2^63.
        QTest::newRow("4.6e16 still fits") << QByteArray(R"({"v": 4.6e16})") << false;
        QTest::newRow("text 4.6e16 still fits") << QByteArray(R"({"v": "46000000000000000"})") << false;
        QTest::newRow("-4.6e16 still fits") << QByteArray(R"({"v": -4.6e16})") << false;
    }
    void moneyBeyondTheRangeFails()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, fails);
        const QJsonValue value = valueOf(json);
        const QString field = QStringLiteral("v");
        if (fails) {
            QVERIFY_THROWS_EXCEPTION(ModelReadError, toMoney(value));
            QVERIFY_THROWS_EXCEPTION(ModelReadError, toOptionalMoney(value));
            // The two readers for JSON numbers are tried only on rows that send a number; rows
            // with text are covered by the two readers above.
            if (value.isDouble()) {
                QVERIFY_THROWS_EXCEPTION(ModelReadError, numberOnlyMoney(value));
                QVERIFY_THROWS_EXCEPTION(ModelReadError, strictNumberMoney(value, field));
            }
        } else {
            // Taking the absolute value lets one expected figure serve the positive and the
            // negative row.
            QCOMPARE(std::abs(toMoney(value)), 4.6e16);
            // The text form shows that the amount survives the conversion to fen and back without
            // losing a digit.
            QCOMPARE(Money::text(std::abs(toMoney(value))), QStringLiteral("46000000000000000.00"));
        }
    }

    void optionalMoney_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("present");
        QTest::addColumn<double>("expected");
        QTest::newRow("missing") << QByteArray(R"({})") << false << 0.0;
        QTest::newRow("null") << QByteArray(R"({"v": null})") << false << 0.0;
        QTest::newRow("number") << QByteArray(R"({"v": 2.5})") << true << 2.5;
        // A zero that was sent is a real amount and must not be mistaken for "none".
        QTest::newRow("zero") << QByteArray(R"({"v": 0})") << true << 0.0;
        QTest::newRow("numeric text") << QByteArray(R"({"v": "2.50"})") << true << 2.5;
        // Text that is no amount means "none" here, while toMoney gives 0 for it. This also
        // differs from toOptionalInt, which reads empty text as a present 0.
        QTest::newRow("text abc") << QByteArray(R"({"v": "abc"})") << false << 0.0;
        QTest::newRow("text nan") << QByteArray(R"({"v": "NaN"})") << false << 0.0;
        QTest::newRow("empty text") << QByteArray(R"({"v": ""})") << false << 0.0;
        QTest::newRow("flag") << QByteArray(R"({"v": false})") << false << 0.0;
        QTest::newRow("array") << QByteArray(R"({"v": [1]})") << false << 0.0;
    }
    void optionalMoney()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, present);
        QFETCH(double, expected);
        const std::optional<double> read = toOptionalMoney(valueOf(json));
        QCOMPARE(read.has_value(), present);
        if (present)
            QCOMPARE(*read, expected);
    }

    void text_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("fallback");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("optionalPresent");
        QTest::newRow("text") << QByteArray(R"({"v": "宫保鸡丁"})") << QString() << QStringLiteral("宫保鸡丁") << true;
        QTest::newRow("not trimmed") << QByteArray(R"({"v": " a "})") << QString() << QStringLiteral(" a ") << true;
        // Empty text is an answer of its own: the default steps in only for null and a missing
        // key.
        QTest::newRow("empty text kept") << QByteArray(R"({"v": ""})") << QStringLiteral("pending") << QString("")
                                         << true;
        QTest::newRow("number 123") << QByteArray(R"({"v": 123})") << QString() << QStringLiteral("123") << true;
        // The digits must not pass through a double on their way to text, or the last one would
        // change to 2.
        QTest::newRow("64-bit number") << QByteArray(R"({"v": 9007199254740993})") << QString()
                                       << QStringLiteral("9007199254740993") << true;
        QTest::newRow("negative") << QByteArray(R"({"v": -5})") << QString() << QStringLiteral("-5") << true;
        QTest::newRow("fraction") << QByteArray(R"({"v": 12.5})") << QString() << QStringLiteral("12.5") << true;
        QTest::newRow("true") << QByteArray(R"({"v": true})") << QString() << QStringLiteral("true") << true;
        QTest::newRow("false") << QByteArray(R"({"v": false})") << QString() << QStringLiteral("false") << true;
        QTest::newRow("null with default")
            << QByteArray(R"({"v": null})") << QStringLiteral("pending") << QStringLiteral("pending") << false;
        QTest::newRow("missing with default")
            << QByteArray(R"({})") << QStringLiteral("pending") << QStringLiteral("pending") << false;
        QTest::newRow("missing") << QByteArray(R"({})") << QString() << QString() << false;
        // An object is written out as compact JSON and not dropped, so its content stays visible;
        // note the missing blank after the colon.
        QTest::newRow("object") << QByteArray(R"({"v": {"a": 1}})") << QString() << QStringLiteral(R"({"a":1})")
                                << true;
    }
    void text()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, fallback);
        QFETCH(QString, expected);
        QFETCH(bool, optionalPresent);
        QCOMPARE(toText(valueOf(json), fallback), expected);
        // The optional reader follows the same conversions but takes no default, so the rows that
        // use one are the rows where it has nothing.
        const std::optional<QString> optional = toOptionalText(valueOf(json));
        QCOMPARE(optional.has_value(), optionalPresent);
        if (optionalPresent)
            QCOMPARE(*optional, expected);
    }

    void textList_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QStringList>("expected");
        // Each entry keeps its place: null turns into empty text and is not skipped, so positions
        // still match the list as sent.
        QTest::newRow("mixed entries") << QByteArray(R"({"v": [1, "canteen", true, null]})")
                                       << QStringList{"1", "canteen", "true", ""};
        // A value that is not an array gives an empty list without an error, unlike the record and
        // integer lists below, which throw.
        QTest::newRow("object is not a list") << QByteArray(R"({"v": {"a": 1}})") << QStringList();
        QTest::newRow("text is not a list") << QByteArray(R"({"v": "canteen"})") << QStringList();
        QTest::newRow("missing") << QByteArray(R"({})") << QStringList();
    }
    void textList()
    {
        QFETCH(QByteArray, json);
        QFETCH(QStringList, expected);
        QCOMPARE(toTextList(valueOf(json)), expected);
    }

    void flags_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("flag");
        QTest::addColumn<bool>("flagDefaultTrue");
        QTest::newRow("true") << QByteArray(R"({"v": true})") << true << true;
        QTest::newRow("false") << QByteArray(R"({"v": false})") << false << false;
        // Only a JSON true or false counts. Text and numbers fall to the reader's own default, so
        // even "false" and 0 read as true when the default is true.
        QTest::newRow("text true") << QByteArray(R"({"v": "true"})") << false << true;
        QTest::newRow("text false") << QByteArray(R"({"v": "false"})") << false << true;
        QTest::newRow("one") << QByteArray(R"({"v": 1})") << false << true;
        QTest::newRow("zero") << QByteArray(R"({"v": 0})") << false << true;
        QTest::newRow("null") << QByteArray(R"({"v": null})") << false << true;
        QTest::newRow("missing") << QByteArray(R"({})") << false << true;
        QTest::newRow("object") << QByteArray(R"({"v": {}})") << false << true;
    }
    void flags()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, flag);
        QFETCH(bool, flagDefaultTrue);
        QCOMPARE(toFlag(valueOf(json)), flag);
        QCOMPARE(toFlagDefaultTrue(valueOf(json)), flagDefaultTrue);
    }

    void recordList_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<QList<qint64>>("ids");
        // Entries that are not objects are left out without an error. The id "4" is text, which
        // Line reads through toInt.
        QTest::newRow("non-objects skipped")
            << QByteArray(R"({"v": [1, {"id": 3}, "x", {"id": "4"}]})") << false << QList<qint64>{3, 4};
        // The reader does not look inside nested arrays, so the object within one is not found.
        QTest::newRow("nested arrays skipped")
            << QByteArray(R"({"v": [[{"id": 1}], null]})") << false << QList<qint64>();
        QTest::newRow("empty array") << QByteArray(R"({"v": []})") << false << QList<qint64>();
        QTest::newRow("null") << QByteArray(R"({"v": null})") << false << QList<qint64>();
        QTest::newRow("missing") << QByteArray(R"({})") << false << QList<qint64>();
        QTest::newRow("object fails") << QByteArray(R"({"v": {"id": 1}})") << true << QList<qint64>();
        // Only the outer value decides whether the read fails: null and missing give an empty
        // list, and anything else that is not an array throws, even text that looks like one.
        QTest::newRow("text fails") << QByteArray(R"({"v": "[]"})") << true << QList<qint64>();
        QTest::newRow("number fails") << QByteArray(R"({"v": 0})") << true << QList<qint64>();
        QTest::newRow("false fails") << QByteArray(R"({"v": false})") << true << QList<qint64>();
    }
    void recordList()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, fails);
        QFETCH(QList<qint64>, ids);
        if (fails) {
            QVERIFY_THROWS_EXCEPTION(ModelReadError, toList<Line>(valueOf(json), QStringLiteral("items")));
            return;
        }
        QCOMPARE(idsOf(toList<Line>(valueOf(json), QStringLiteral("items"))), ids);
    }

    void failureNamesTheField()
    {
        try {
            objectList(valueOf(R"({"v": {}})"), QStringLiteral("pay_records"));
            // Reached only if nothing was thrown; without it the test would pass when the reader
            // accepts the object.
            QFAIL("an object in a list field must fail the read");
        } catch (const ModelReadError &error) {
            // Only the field name is looked for, so the wording of the message may change freely.
            QVERIFY(QString::fromUtf8(error.what()).contains(QLatin1String("pay_records")));
        }
    }

    void nestedRecord_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("requiredFails");
        QTest::addColumn<bool>("optionalPresent");
        QTest::addColumn<qint64>("id");
        QTest::newRow("object") << QByteArray(R"({"v": {"id": 9}})") << false << true << qint64(9);
        // An empty object counts as present, and its record has the fallback id 0; null and
        // missing give no optional record at all.
        QTest::newRow("empty object") << QByteArray(R"({"v": {}})") << false << true << qint64(0);
        // The required reader accepts null and missing too and returns an object without keys,
        // which Line reads as id 0. It throws only for a value of another type.
        QTest::newRow("null") << QByteArray(R"({"v": null})") << false << false << qint64(0);
        QTest::newRow("missing") << QByteArray(R"({})") << false << false << qint64(0);
        QTest::newRow("text") << QByteArray(R"({"v": "shop"})") << true << false << qint64(0);
        QTest::newRow("array") << QByteArray(R"({"v": [{"id": 9}]})") << true << false << qint64(0);
        QTest::newRow("number") << QByteArray(R"({"v": 9})") << true << false << qint64(0);
    }
    void nestedRecord()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, requiredFails);
        QFETCH(bool, optionalPresent);
        QFETCH(qint64, id);
        const QJsonValue value = valueOf(json);
        if (requiredFails)
            QVERIFY_THROWS_EXCEPTION(ModelReadError, requiredObject(value, QStringLiteral("current_shop")));
        else
            QCOMPARE(Line::fromJson(requiredObject(value, QStringLiteral("current_shop"))).id, id);
        // This runs for the failing rows as well: where the required reader throws, the optional
        // one returns nothing.
        const std::optional<Line> optional = toOptionalRecord<Line>(value);
        QCOMPARE(optional.has_value(), optionalPresent);
        if (optionalPresent)
            QCOMPARE(optional->id, id);
    }

    void integerList_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<QList<qint64>>("expected");
        // Each entry is read as by toInt and kept only above 0: 3 and "7" stay, 0 and -2 go, 2.9
        // becomes 2, while "x", null and the object read as 0 and go. The last id is kept to its
        // final digit.
        QTest::newRow("values above 0 kept in order")
            << QByteArray(R"({"v": [3, "7", 0, -2, 2.9, "x", null, {"a": 1}, 9007199254740993]})") << false
            << QList<qint64>{3, 7, 2, 9007199254740993LL};
        QTest::newRow("empty") << QByteArray(R"({"v": []})") << false << QList<qint64>();
        QTest::newRow("null") << QByteArray(R"({"v": null})") << false << QList<qint64>();
        QTest::newRow("missing") << QByteArray(R"({})") << false << QList<qint64>();
        QTest::newRow("object fails") << QByteArray(R"({"v": {"0": 1}})") << true << QList<qint64>();
        // A comma-separated text is not split; it fails like any other value that is not an array.
        QTest::newRow("text fails") << QByteArray(R"({"v": "1,2"})") << true << QList<qint64>();
        QTest::newRow("number fails") << QByteArray(R"({"v": 5})") << true << QList<qint64>();
    }
    void integerList()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, fails);
        QFETCH(QList<qint64>, expected);
        if (fails) {
            QVERIFY_THROWS_EXCEPTION(ModelReadError, intList(valueOf(json), QStringLiteral("dish_ids")));
            return;
        }
        QCOMPARE(intList(valueOf(json), QStringLiteral("dish_ids")), expected);
    }

    void roundMoney_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<double>("expected");
        // 0.125 and its product 12.5 are exact in binary, so this is a true half. It goes away
        // from zero to 13 fen, and the negative row mirrors it.
        QTest::newRow("0.125") << 0.125 << 0.13;
        QTest::newRow("-0.125") << -0.125 << -0.13;
        QTest::newRow("19.999") << 19.999 << 20.0;
        QTest::newRow("0.1 + 0.2") << 0.1 + 0.2 << 0.3;
        // 2.675 is stored slightly below its written value, but multiplied by 100 it comes out as
        // exactly 267.5 and rounds up to 268 fen.
        QTest::newRow("2.675 multiplies first") << 2.675 << 2.68;
        // Here the product is 100.49999999999999, just under the half, so it rounds down to 100
        // fen. Rounding the decimal text instead would give 1.01.
        QTest::newRow("1.005 multiplies first") << 1.005 << 1.0;
        // Rounding by adding 0.5 and cutting would fail here: 0.49999999999999994 + 0.5 becomes
        // 1.0 in a double and would yield one fen.
        QTest::newRow("product just below the half") << 0.0049999999999999994 << 0.0;
        QTest::newRow("whole") << 12.0 << 12.0;
        QTest::newRow("zero") << 0.0 << 0.0;
    }
    void roundMoney()
    {
        QFETCH(double, amount);
        QFETCH(double, expected);
        // The namespace must be written out: inside the class the plain name finds this test slot
        // first, which takes no arguments. The same holds for trimDecimals below.
        QCOMPARE(JsonRead::roundMoney(amount), expected);
    }

    // The money text (its own rows are Money's) without needless zeros after the point.
    void trimDecimals_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("trimmed");
        QTest::newRow("0.125 half away from zero") << 0.125 << QStringLiteral("0.13");
        QTest::newRow("-0.125") << -0.125 << QStringLiteral("-0.13");
        QTest::newRow("2.675: 267.5 fen on the product") << 2.675 << QStringLiteral("2.68");
        QTest::newRow("0.015 as the order pane's totals round it") << 0.015 << QStringLiteral("0.02");
        QTest::newRow("not a number stays visible") << qQNaN() << QStringLiteral("nan");
        QTest::newRow("8.5") << 8.5 << QStringLiteral("8.5");
        QTest::newRow("9") << 9.0 << QStringLiteral("9");
        // Only zeros after the point may go. Stripping zeros from the end of the text without
        // regard to the point would turn 10 into 1.
        QTest::newRow("10") << 10.0 << QStringLiteral("10");
        QTest::newRow("10.5") << 10.5 << QStringLiteral("10.5");
        // A single trailing zero goes while the other decimal stays; 9.00 loses both zeros and the
        // point with them.
        QTest::newRow("12.30") << 12.30 << QStringLiteral("12.3");
        QTest::newRow("100") << 100.0 << QStringLiteral("100");
        QTest::newRow("0.05") << 0.05 << QStringLiteral("0.05");
        QTest::newRow("0") << 0.0 << QStringLiteral("0");
        // -0.001 rounds to no fen at all, so the minus sign has to go as well.
        QTest::newRow("tiny negative is not -0.00") << -0.001 << QStringLiteral("0");
        // 1e17 is 1e19 fen, beyond 64 bits. The text must still show the figure, since a sum can
        // outgrow the limit that each amount read from an answer has to meet.
        QTest::newRow("a total past what fen can hold is not 0.00") << 1e17 << QStringLiteral("100000000000000000");
    }
    void trimDecimals()
    {
        QFETCH(double, amount);
        QFETCH(QString, trimmed);
        QCOMPARE(JsonRead::trimDecimals(amount), trimmed);
    }
};

QTEST_GUILESS_MAIN(JsonReadTest)
#include "tst_json_read.moc"
