// The catalogue read straight from the answer's text: wherever it takes an answer it gives exactly
// the records the JSON tree's reading gives, and it leaves to that reading every text it could read
// differently (so that reading's records, or its error, stand).
#include "data/models/dish.h"
#include "data/models/json_scan.h"

#include "core/api/api_client.h"
#include "data/repositories/repository_support.h"

#include <QCborValue>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QTest>

#include <bit>

namespace {

// The tree's reading of a list answer, as the repository did before the text reading.
QList<Dish> treeRead(const QByteArray &body)
{
    // Runs the envelope step and then the record step, so an exception from either leaves this
    // function. The mutation test below catches it and reports it as a disagreement.
    return RepositorySupport::records<Dish>(listOf(unwrapBody(body, 200)).data);
}

// The argument is pasted between the list's brackets as it stands, with no check. It can be one
// dish, several joined by commas, nothing at all, or deliberately broken JSON.
QByteArray answerOf(const QByteArray &dishes)
{
    // total_count stays 1 whatever is passed, so rows with several dishes or none carry a count
    // that doesn't match their list.
    return R"({"code":0,"msg":"ok","data":[)" + dishes + R"(],"total_count":1})";
}

// A dish with every field the catalogue sends, its options and a set meal's groups.
const QByteArray kFullDish = R"({"id":100001,"name":"宫保鸡丁 1","sales_price":18.8,"origin_price":"25.00",)"
                             R"("dish_category_id":3,"category_name":"热菜","avatar":"https://img.example.com/1.jpg",)"
                             R"("stock":7,"is_recommend":true,"status":"enable","sold_out":false,)"
                             R"("dish_attributes":[{"id":1,"name":"份量","status":"enable","dish_attribute_values":)"
                             R"([{"id":11,"name":"大份","price":12.0,"status":"enable"},)"
                             R"({"id":12,"name":"小份","price":0,"status":"disable"}]}],)"
                             R"("dish_type":"combo","combo_groups":[{"id":5,"name":"主菜","min_select":1,)"
                             R"("max_select":2,"combo_items":[{"dish_id":9,"name":"米饭","quantity":1,)"
                             R"("extra_price":2.5,"is_default":true,"available":false}]}],)"
                             R"("combo_original_price":45,"combo_sellable":false,"combo_unsellable_reason":"售罄"})";

} // namespace

// Qt Test runs each private slot as a test and pairs it with the slot of the same name plus _data,
// which supplies its rows. Renaming one of a pair without the other cuts the test off from its
// rows.
class JsonScanTest : public QObject
{
    Q_OBJECT

private slots:
    // Answers the text reading takes: the same records as the tree's reading, field by field.
    void takesWithTheTreesRecords_data()
    {
        // The column's name and type must match the QFETCH in the paired slot, which looks the
        // value up by both.
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("every field") << answerOf(kFullDish);
        // Three dishes with a number, a text, a null and a list among them. Both readings must
        // agree on which entries give a record, or the size comparison fails before any field is
        // compared.
        QTest::newRow("several dishes and skipped entries")
            << answerOf(kFullDish + R"(,1,"x",null,[],{"id":2,"name":"米饭"},)" + kFullDish);
        QTest::newRow("empty list") << answerOf("");
        QTest::newRow("code absent") << QByteArray(R"({"data":[{"id":1}]})");
        QTest::newRow("code null") << QByteArray(R"({"code":null,"data":[{"id":1}]})");
        // The zero is written as a double, and an unknown nested value follows the list, so the
        // envelope has to be walked to its end after the dishes.
        QTest::newRow("code 0.0") << QByteArray(R"({"code":0.0,"data":[{"id":1}],"msg":{"deep":[[1]]}})");
        // An ordinary literal, because the body needs real line breaks and tabs; in a raw literal
        // \n would stay a backslash and a letter.
        QTest::newRow("whitespace everywhere")
            << QByteArray(" \n{ \"code\" : 0 ,\r\n\t\"data\" : [ { \"id\" : 1 , \"name\" : \"饭\" } , { } ] } \n");
        // Numbers in every form the parser keeps as an integer or a double.
        QTest::newRow("numbers") << answerOf(
            R"({"id":-0,"sales_price":3.0,"origin_price":25.00,"stock":1e2,"combo_original_price":1.5e1},)"
            R"({"id":9223372036854775807,"sales_price":0.1,"stock":-12,"origin_price":1E-2},)"
            R"({"id":9223372036854775808,"stock":123456789012345678.0,"dish_category_id":12345678901234567890},)"
            R"({"id":-9223372036854775808,"stock":-0.0,"sales_price":1.0000000000000002,"origin_price":-7.25})");
        // No expected values are spelled out for these conversions: whatever the tree makes of
        // "3.5" as a stock or 42 as a name is what the text reading must give.
        QTest::newRow("numbers as texts and texts as numbers")
            << answerOf(R"({"id":"12","stock":"3.5","sales_price":"18.80","name":42,"category_name":true,)"
                        R"("dish_category_id":"","status":1.5,"dish_type":null,"combo_sellable":null})");
        QTest::newRow("escapes and code points") << answerOf(
            "{\"name\":\"a\\\"b\\\\c\\/d\\b\\f\\n\\r\\t\",\"category_name\":\"\\u00e9\\u4e2d\\ud83d\\ude00\","
            "\"avatar\":\"\\u0000x\",\"status\":\"en\\u0061ble\",\"dish_type\":\"c\\u006fmbo\"}");
        QTest::newRow("raw UTF-8 of every length") << answerOf(R"({"name":"é中😀","category_name":"ßü"})");
        // The inner keys are written b before a, while QJsonObject holds its keys sorted, so a
        // text built from the order in the source would differ from the tree's.
        QTest::newRow("an object where a text is read")
            << answerOf(R"({"name":{"b":[1,2],"a":"x"},"combo_unsellable_reason":[true,null]})");
        QTest::newRow("null and empty lists") << answerOf(
            R"({"dish_attributes":null,"combo_groups":[]},{"dish_attributes":[{"dish_attribute_values":null}]})");
        // At each level an unknown key comes before the known ones, so its whole value has to be
        // stepped over correctly for the id behind it to be found.
        QTest::newRow("unknown keys at every depth")
            << answerOf(R"({"x":{"y":[{"z":"w"}]},"id":3,"dish_attributes":[{"q":1,"id":4,"dish_attribute_values":)"
                        R"([{"r":[],"id":5}]}]})");
        // Matching by prefix would take names for name and idx for id, giving each wrong values or
        // a repeated field.
        QTest::newRow("a key that only starts like a field") << answerOf(R"({"names":"x","name":"y","idx":7})");
    }

    void takesWithTheTreesRecords()
    {
        QFETCH(QByteArray, body);
        const std::optional<QList<Dish>> read = JsonScan::listAnswer<Dish>(body);
        // A failed QVERIFY returns from the slot, so the dereferences below happen only when there
        // is a list.
        QVERIFY(read.has_value());
        const QList<Dish> tree = treeRead(body);
        QCOMPARE(read->size(), tree.size());
        // The sizes are already known to be equal, so one index serves both lists. The single
        // fields come first because QCOMPARE prints both values when they differ; the comparison
        // of whole dishes then covers what else Dish's equality looks at.
        for (qsizetype i = 0; i < tree.size(); ++i) {
            QCOMPARE((*read)[i].id, tree[i].id);
            QCOMPARE((*read)[i].name, tree[i].name);
            QCOMPARE((*read)[i].categoryName, tree[i].categoryName);
            QCOMPARE((*read)[i].status, tree[i].status);
            QCOMPARE((*read)[i].stock, tree[i].stock);
            QCOMPARE((*read)[i].salesPrice, tree[i].salesPrice);
            QVERIFY2((*read)[i] == tree[i], qPrintable(QStringLiteral("dish %1 differs").arg(i)));
        }
    }

    // Each number is the integer or double the parser keeps, to the bit.
    void numbersAsTheParserKeepsThem_data()
    {
        QTest::addColumn<QByteArray>("number");
        // Each number is also its row's name. 9007199254740993 is 2^53 + 1, which no double can
        // hold, so a detour through double would turn it into 9007199254740992.
        for (const char *number : {"0",
                                   "-0",
                                   "-0.0",
                                   "3.0",
                                   "25.00",
                                   "18.8",
                                   "0.1",
                                   "1e2",
                                   "1E2",
                                   "1.5e1",
                                   "1e-2",
                                   "2.5E+3",
                                   "9007199254740993",
                                   "9223372036854775807",
                                   "9223372036854775808",
                                   "-9223372036854775808",
                                   "-9223372036854775809",
                                   "12345678901234567890",
                                   "123456789012345678.0",
                                   "9007199254740994.0",
                                   "1.0000000000000002",
                                   "1e300",
                                   "4.9e-324"})
            QTest::newRow(number) << QByteArray(number);
    }

    void numbersAsTheParserKeepsThem()
    {
        QFETCH(QByteArray, number);
        // A QJsonDocument holds a list or an object, so the number is wrapped in a list of one and
        // read back as its first entry on both sides.
        const QByteArray text = "[" + number + "]";
        JsonScan::CheckedText checked;
        // The text has to pass the check before its entries are walked; on failure the slot ends
        // here.
        QVERIFY(checked.check(text));
        JsonScan::Entries entries(checked.whole());
        JsonScan::Span entry;
        QVERIFY(entries.next(entry));
        // QJsonValue reports one type, Double, for every number. QCborValue tells integers from
        // doubles, which makes the difference testable.
        const QCborValue scanned = QCborValue::fromJsonValue(JsonScan::valueOf(entry));
        const QCborValue parsed = QCborValue::fromJsonValue(QJsonDocument::fromJson(text).array().at(0));
        QCOMPARE(scanned.isInteger(), parsed.isInteger());
        // Doubles are compared as bit patterns because QCOMPARE on doubles allows a small relative
        // error and would let 1.0000000000000002 pass for 1.0, and because -0.0 equals 0.0.
        if (parsed.isInteger())
            QCOMPARE(scanned.toInteger(), parsed.toInteger());
        else
            QCOMPARE(std::bit_cast<quint64>(scanned.toDouble()), std::bit_cast<quint64>(parsed.toDouble()));
    }

    // Texts the reading leaves to the tree: malformed JSON, texts it could decode otherwise, fields
    // given twice, lists of the wrong kind, failed envelopes, nesting past its depth.
    void leavesToTheTree_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("trailing comma") << answerOf(R"({"id":1},)");
        // The dish is closed but the list and the outer object are not.
        QTest::newRow("unclosed") << QByteArray(R"({"code":0,"data":[{"id":1})");
        QTest::newRow("garbage after") << answerOf(R"({"id":1})") + "x";
        QTest::newRow("a top-level list") << QByteArray(R"([{"id":1}])");
        QTest::newRow("lone surrogate") << answerOf("{\"name\":\"\\ud800\"}");
        QTest::newRow("low surrogate first") << answerOf("{\"name\":\"\\udc00\\ud800\"}");
        QTest::newRow("unknown escape") << answerOf("{\"name\":\"\\x41\"}");
        QTest::newRow("raw tab in a text") << answerOf("{\"name\":\"a\tb\"}");
        // The first two bytes of a three-byte sequence, cut off by the closing quote.
        QTest::newRow("broken UTF-8") << answerOf("{\"name\":\"\xe4\xb8\"}");
        // A slash, U+002F, spread over two bytes where UTF-8 allows only its one-byte form.
        QTest::newRow("overlong UTF-8") << answerOf("{\"name\":\"\xc0\xaf\"}");
        // These three bytes would encode U+D800, a surrogate, which UTF-8 forbids.
        QTest::newRow("UTF-8 surrogate") << answerOf("{\"name\":\"\xed\xa0\x80\"}");
        // U+FFFE: the bytes are well-formed UTF-8, but the code point is a noncharacter.
        QTest::newRow("noncharacter") << answerOf("{\"name\":\"\xef\xbf\xbe\"}");
        QTest::newRow("bad unknown key") << answerOf("{\"\xff\":1}");
        QTest::newRow("a field twice") << answerOf(R"({"name":"a","name":"b"})");
        // The first code is a good one, so a reading that settled on it without looking further
        // would wrongly take this answer.
        QTest::newRow("code twice") << QByteArray(R"({"code":0,"code":1,"data":[]})");
        QTest::newRow("an escaped key") << answerOf("{\"n\\u0061me\":\"a\"}");
        QTest::newRow("leading zero") << answerOf(R"({"id":01})");
        QTest::newRow("bare point") << answerOf(R"({"id":1.})");
        QTest::newRow("bare minus") << answerOf(R"({"id":-})");
        // The largest double is about 1.8e308, so the number is valid JSON grammar but has no
        // finite value.
        QTest::newRow("number past double") << answerOf(R"({"sales_price":1e400})");
        QTest::newRow("word misspelt") << answerOf(R"({"is_recommend":tru})");
        QTest::newRow("list field of the wrong kind") << answerOf(R"({"dish_attributes":"none"})");
        QTest::newRow("nested list of the wrong kind")
            << answerOf(R"({"combo_groups":[{"combo_items":{"dish_id":1}}]})");
        QTest::newRow("refused envelope") << QByteArray(R"({"code":401,"msg":"请重新登录","data":[]})");
        QTest::newRow("code as text") << QByteArray(R"({"code":"0","data":[]})");
        QTest::newRow("data not a list") << QByteArray(R"({"code":0,"data":{"id":1}})");
        QTest::newRow("data missing") << QByteArray(R"({"code":0})");
        // The brackets balance, so only the depth is at issue. They open inside the answer, its
        // list and the dish, which puts the innermost at kMaxDepth + 3 levels.
        QTest::newRow("nesting past its depth")
            << answerOf(R"({"x":)" + QByteArray(JsonScan::kMaxDepth, '[') + QByteArray(JsonScan::kMaxDepth, ']') + "}");
    }

    // Only the refusal is checked. The tree's reading isn't run on these bodies, so nothing here
    // says what it makes of them.
    void leavesToTheTree()
    {
        QFETCH(QByteArray, body);
        QVERIFY(!JsonScan::listAnswer<Dish>(body).has_value());
    }

    // Texts a byte away from a good answer (a byte changed, dropped or put in, from a set that
    // matters to JSON and UTF-8): the reading takes none the parser refuses, and every one it takes
    // gives the tree's records. The same seed every run.
    void mutatedTextsReadAsTheTree()
    {
        const QByteArray good = answerOf(kFullDish + "," + kFullDish);
        // The high bytes are UTF-8 continuation bytes (80, bf), lead bytes of two-, three- and
        // four-byte sequences (c3, e4 and ed, f0), and ff, which UTF-8 never uses.
        const QByteArray bytes =
            QByteArrayLiteral("{}[],:\"\\/ 0123456789.-+eEtrufalsn\t\n") + "\x80\xbf\xc3\xe4\xed\xf0\xff";
        QRandomGenerator random(20261218);
        int taken = 0;
        for (int round = 0; round < 4000; ++round) {
            QByteArray text = good;
            // Rounds 0, 1 and 2 make one, two and three changes, and so on in turn. Later changes
            // work on the already changed text, so the position is drawn anew from its current
            // size.
            for (int change = 0; change < 1 + round % 3; ++change) {
                const qsizetype at = random.bounded(text.size());
                const char byte = bytes.at(random.bounded(bytes.size()));
                // A replacement may pick the byte already there and leave the text as it was. An
                // insertion goes before an existing byte, so nothing is ever added after the last
                // one.
                switch (random.bounded(3)) {
                case 0: text[at] = byte; break;
                case 1: text.remove(at, 1); break;
                default: text.insert(at, byte); break;
                }
            }
            QJsonParseError error;
            (void)QJsonDocument::fromJson(text, &error);
            const std::optional<QList<Dish>> read = JsonScan::listAnswer<Dish>(text);
            // One direction is strict: what the parser refuses, the reading must refuse too. The
            // reverse is allowed, so a parseable text that the reading declines is passed over
            // below.
            if (error.error != QJsonParseError::NoError) {
                QVERIFY2(!read, text.constData());
                continue;
            }
            if (!read)
                continue;
            // Guards against an empty success: a reading that refused everything would pass each
            // check in this loop. More than 1000 of the 4000 rounds must get this far.
            ++taken;
            QList<Dish> tree;
            // A text can parse as JSON and still be refused by the tree's reading. Catching the
            // exception lets the failure show the text that caused it.
            try {
                tree = treeRead(text);
            } catch (const std::exception &failure) {
                QFAIL(qPrintable(QStringLiteral("taken, but the tree refuses it (%1): %2")
                                     .arg(QString::fromUtf8(failure.what()), QString::fromUtf8(text))));
            }
            QVERIFY2(*read == tree, text.constData());
        }
        // Most texts a byte away still parse and are taken.
        QVERIFY(taken > 1000);
    }

    // The texts every dish holds are one shared text, not a copy per dish.
    void sharesTheCommonTexts()
    {
        // The body is a temporary that is gone after this statement, so the records must not
        // depend on its bytes when they are compared below.
        const std::optional<QList<Dish>> read = JsonScan::listAnswer<Dish>(answerOf(
            R"({"id":1,"status":"enable","dish_type":"single"},{"id":2,"status":"enable","dish_type":"single"})"));
        QVERIFY(read.has_value());
        QCOMPARE(read->size(), 2);
        // Compares addresses, not characters: two QStrings return the same constData() only when
        // they share a buffer, and the call never detaches them.
        QCOMPARE((*read)[0].status.constData(), (*read)[1].status.constData());
        QCOMPARE((*read)[0].dishType.constData(), (*read)[1].dishType.constData());
    }
};

// Supplies main() with a QCoreApplication and no GUI. The moc include after it is needed because
// the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(JsonScanTest)
#include "tst_json_scan.moc"
