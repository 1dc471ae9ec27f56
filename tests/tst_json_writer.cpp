// Request bodies as they go on the wire: amounts keep a fraction part, ids and counts stay
// integers, keys keep their order, secrets are masked only in the log form.

#include "core/api/json_writer.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <limits>
#include <stdexcept>

// Checks the exact bytes JsonBody produces. The bodies table pairs a body with its expected text;
// the slot of that name compares the two and then parses the output with Qt's own reader. The
// other slots cover what one input and one output can't show: replacing a key, the masked log
// form, and amounts JSON has no way to write. This declaration lets a JsonBody be a column of the
// table and be read back with QFETCH.
Q_DECLARE_METATYPE(JsonBody)

class TestJsonWriter : public QObject
{
    Q_OBJECT

private slots:
    void bodies_data();
    void bodies();
    void setReplacesInPlace();
    void logFormMasksPasswords();
    void amountMustBeFinite();
};

void TestJsonWriter::bodies_data()
{
    QTest::addColumn<JsonBody>("body");
    QTest::addColumn<QByteArray>("json");

    // money() marks the number as an amount, so 12 gets a fraction part; the plain 2 under
    // "quantity" further down stays "2".
    QTest::newRow("whole amount keeps .0")
        << JsonBody{{"amount", BodyValue::money(12)}} << QByteArray(R"({"amount":12.0})");
    QTest::newRow("amount with fraction")
        << JsonBody{{"amount", BodyValue::money(12.5)}} << QByteArray(R"({"amount":12.5})");
    QTest::newRow("shortest form of 0.1")
        << JsonBody{{"amount", BodyValue::money(0.1)}} << QByteArray(R"({"amount":0.1})");
    // 0.1 + 0.2 is not the double nearest to 0.3. The writer must not round it to two places: it
    // sends the shortest digits that read back as the same double.
    QTest::newRow("computed fen amount") << JsonBody{{"amount", BodyValue::money(0.1 + 0.2)}}
                                         << QByteArray(R"({"amount":0.30000000000000004})");
    QTest::newRow("negative and zero amounts")
        << JsonBody{{"a", BodyValue::money(-3)}, {"b", BodyValue::money(0)}} << QByteArray(R"({"a":-3.0,"b":0.0})");
    QTest::newRow("large amount in fixed notation")
        << JsonBody{{"amount", BodyValue::money(1e8)}} << QByteArray(R"({"amount":100000000.0})");
    QTest::newRow("small amount in fixed notation, never an exponent")
        << JsonBody{{"amount", BodyValue::money(1e-7)}} << QByteArray(R"({"amount":0.0000001})");
    QTest::newRow("negative fen") << JsonBody{{"amount", BodyValue::money(-0.05)}} << QByteArray(R"({"amount":-0.05})");
    QTest::newRow("amount with every digit a double holds")
        << JsonBody{{"amount", BodyValue::money(12345678901234.56)}} << QByteArray(R"({"amount":12345678901234.56})");
    // -0.0 compares equal to 0 but carries a sign bit that ordinary number formatting would print
    // as "-0.0".
    QTest::newRow("negative zero goes out as zero")
        << JsonBody{{"amount", BodyValue::money(-0.0)}} << QByteArray(R"({"amount":0.0})");
    // 9007199254740993 is 2^53 + 1, which a double can't hold; passed through one, the id would go
    // out ending in 992.
    QTest::newRow("ids and counts stay integers")
        << JsonBody{{"dish_id", qint64(9007199254740993)}, {"quantity", 2}, {"lock_version", 0}}
        << QByteArray(R"({"dish_id":9007199254740993,"quantity":2,"lock_version":0})");
    // QJsonObject sorts its keys and would give a, m, z, so this row fails if the body is ever
    // built through one.
    QTest::newRow("keys in insertion order")
        << JsonBody{{"z", 1}, {"a", 2}, {"m", 3}} << QByteArray(R"({"z":1,"a":2,"m":3})");
    QTest::newRow("text, null and flags")
        << JsonBody{{"remark", "少辣"}, {"member_id", nullptr}, {"force_new", true}, {"print", false}}
        << QByteArray(R"({"remark":"少辣","member_id":null,"force_new":true,"print":false})");
    // An empty optional keeps its key and is written as null, not left out.
    QTest::newRow("optional integer") << JsonBody{{"a", BodyValue::optional(std::optional<qint64>(5))},
                                                  {"b", BodyValue::optional(std::optional<qint64>())}}
                                      << QByteArray(R"({"a":5,"b":null})");
    QTest::newRow("text escapes") << JsonBody{{"remark", QStringLiteral("a\"b\\c\nd\te\x01")}}
                                  << QByteArray(R"({"remark":"a\"b\\c\nd\te\u0001"})");
    QTest::newRow("nested objects and arrays")
        << JsonBody{{"items", BodyArray{JsonBody{{"id", 3}, {"price", BodyValue::money(8)}}, JsonBody{{"id", 4}}}},
                    {"ids", BodyArray{1, 2}},
                    {"extra", JsonBody{}}}
        << QByteArray(R"({"items":[{"id":3,"price":8.0},{"id":4}],"ids":[1,2],"extra":{}})");
    QTest::newRow("empty body") << JsonBody{} << QByteArray("{}");
}

void TestJsonWriter::bodies()
{
    QFETCH(JsonBody, body);
    QFETCH(QByteArray, json);
    QCOMPARE(body.toJson(), json);
    // Whatever we write, a standard reader reads as an object.
    QJsonParseError error;
    QVERIFY(QJsonDocument::fromJson(body.toJson(), &error).isObject());
    QCOMPARE(error.error, QJsonParseError::NoError);
}

void TestJsonWriter::setReplacesInPlace()
{
    // "a" changes from an integer to an amount yet stays first, while the new key "c" goes to the
    // end.
    JsonBody body{{"a", 1}, {"b", 2}};
    body.set("a", BodyValue::money(3)).set("c", "x");
    QCOMPARE(body.toJson(), QByteArray(R"({"a":3.0,"b":2,"c":"x"})"));
    QCOMPARE(body.keys(), QStringList({"a", "b", "c"}));
    QVERIFY(body.contains("b"));
}

void TestJsonWriter::logFormMasksPasswords()
{
    const JsonBody body{{"account", "cashier"}, {"password", "hunter2"}, {"nested", JsonBody{{"password", "x9"}}}};
    const QByteArray log = body.toLogJson();
    QVERIFY(!log.contains("hunter2"));
    QVERIFY(!log.contains("x9"));
    QVERIFY(log.contains(R"("account":"cashier")"));
    // QJsonObject returns keys sorted, hence this order. The masked "password" must still be
    // present as a key.
    QCOMPARE(QJsonDocument::fromJson(log).object().keys(), QStringList({"account", "nested", "password"}));
    QVERIFY(body.toJson().contains("hunter2"));
}

void TestJsonWriter::amountMustBeFinite()
{
    // The exception may come from money() or from toJson(); the expression covers both.
    QVERIFY_THROWS_EXCEPTION(
        std::invalid_argument,
        JsonBody({{"amount", BodyValue::money(std::numeric_limits<double>::quiet_NaN())}}).toJson());
    QVERIFY_THROWS_EXCEPTION(
        std::invalid_argument,
        JsonBody({{"amount", BodyValue::money(std::numeric_limits<double>::infinity())}}).toJson());
}

QTEST_GUILESS_MAIN(TestJsonWriter)
#include "tst_json_writer.moc"
