/*
 * Feeds JSON text to the fromJson() readers of the settlement, report and shift models and
 * compares the structs they return. The cases fix how lenient each reader is: which fields accept
 * numeric text, which values fall back to a default, and which malformed input raises
 * ModelReadError. Most tests are table driven, with a _data slot supplying raw JSON and the
 * expected result to the slot of the same name. The toString() overloads and the metatype
 * declaration let QtTest print and store the model types.
 */
#include "data/models/model_read_error.h"
#include "data/models/settlement_summary.h"

#include "gadget_text.h"
#include "json_fixture.h"

#include <QTest>

// QCOMPARE picks this overload by argument type to print both values when a comparison fails.
// QtTest releases the returned text with delete[], so it has to be a new[] buffer that the caller
// may own.
char *toString(const PayMethodRow &row)
{
    return gadgetToString(row);
}

char *toString(const OrderTypeAmount &row)
{
    return gadgetToString(row);
}

char *toString(const ShiftRecord &shift)
{
    return gadgetToString(shift);
}

using OptionalMoney = std::optional<double>;
// QtTest keeps table values by metatype, so the optional needs one before addColumn() and QFETCH
// can carry it.
Q_DECLARE_METATYPE(OptionalMoney)

namespace {

// Fills the record by position, so the arguments must stay in the member order of ShiftRecord.
// Swapping two of the neighbouring strings would still compile.
ShiftRecord shift(qint64 id, const QString &adminName, const QString &status, const QString &start, const QString &end,
                  double cashDifference)
{
    return ShiftRecord{id, adminName, status, start, end, cashDifference};
}

} // namespace

class ReportModelsTest : public QObject
{
    Q_OBJECT
private slots:
    void summaryReading()
    {
        // Mixes numbers and numeric text on purpose, since the summary accepts both: "42" reads as
        // 42 and 1200 as 1200.0. A fractional number for a count is cut, so 1.9 refunds become 1.
        // In pay_breakdown the entries 7 and null are not objects and are skipped, which leaves
        // two rows out of four entries.
        const SettlementSummary s = SettlementSummary::fromJson(jsonObject(R"({"order_count": "42", "revenue": 1288.5,
            "avg_order": "30.68", "received_amount": 1200, "refund_amount": "18", "refund_count": 1.9,
            "room_charge_amount": 66, "room_charge_count": 2, "return_amount": "12.5", "return_count": "1",
            "member_discount_amount": 20, "order_discount_amount": "5", "round_off_amount": 0.5,
            "manual_discount_amount": 5.5, "discount_operation_count": "3", "opening_cash": 200,
            "cash_expected": "560.5", "closing_cash": 560, "cash_difference": -0.5,
            "pay_breakdown": [{"label": "现金", "payment_method": "cash", "amount": "360.5"}, 7,
                              {"payment_method": "wxpay", "amount": 840}, null]})"));
        QCOMPARE(s.orderCount, 42);
        QCOMPARE(s.revenue, 1288.5);
        QCOMPARE(s.avgOrder, 30.68);
        QCOMPARE(s.receivedAmount, 1200.0);
        QCOMPARE(s.refundAmount, 18.0);
        QCOMPARE(s.refundCount, 1);
        QCOMPARE(s.roomChargeAmount, 66.0);
        QCOMPARE(s.roomChargeCount, 2);
        QCOMPARE(s.returnAmount, 12.5);
        QCOMPARE(s.returnCount, 1);
        QCOMPARE(s.memberDiscountAmount, 20.0);
        QCOMPARE(s.orderDiscountAmount, 5.0);
        QCOMPARE(s.roundOffAmount, 0.5);
        QCOMPARE(s.manualDiscountAmount, 5.5);
        QCOMPARE(s.discountOperationCount, 3);
        QCOMPARE(s.openingCash, OptionalMoney(200.0));
        QCOMPARE(s.cashExpected, OptionalMoney(560.5));
        QCOMPARE(s.closingCash, OptionalMoney(560.0));
        QCOMPARE(s.cashDifference, OptionalMoney(-0.5));
        // The second entry has no label, so its payment_method "wxpay" becomes the label.
        QCOMPARE(s.payBreakdown, (QList<PayMethodRow>{{"现金", 360.5}, {"wxpay", 840.0}}));

        // An empty object is the zero summary.
        QCOMPARE(SettlementSummary::fromJson(QJsonObject()), SettlementSummary{});
        // Unreadable values give defaults instead of an error. The text "3.5" is not a whole
        // number and yields 0, unlike the number 1.9 above, which is cut to 1. A null list counts
        // as empty.
        QCOMPARE(SettlementSummary::fromJson(jsonObject(R"({"revenue": "abc", "order_count": "3.5",
                                                            "pay_breakdown": null})")),
                 SettlementSummary{});
    }

    // The cash figures are optional, so unlike the other amounts they can tell "no figure" from 0.
    // Text that is not a number, a boolean or an object must give no value rather than 0.0.
    void cashFigures_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<OptionalMoney>("expected");
        // A null QByteArray marks the field as absent from the JSON. The next row is different: it
        // holds the four characters of a JSON null.
        QTest::newRow("missing") << QByteArray() << OptionalMoney();
        QTest::newRow("null") << QByteArray("null") << OptionalMoney();
        QTest::newRow("numeric text") << QByteArray(R"("120.5")") << OptionalMoney(120.5);
        QTest::newRow("text not a number") << QByteArray(R"("abc")") << OptionalMoney();
        QTest::newRow("empty text") << QByteArray(R"("")") << OptionalMoney();
        // Zero must stay a value, because an empty drawer that was counted is not the same as one
        // without a figure.
        QTest::newRow("zero is a figure") << QByteArray("0") << OptionalMoney(0.0);
        QTest::newRow("negative") << QByteArray("-3.25") << OptionalMoney(-3.25);
        QTest::newRow("boolean") << QByteArray("true") << OptionalMoney();
        QTest::newRow("object") << QByteArray(R"({"amount": 1})") << OptionalMoney();
    }
    void cashFigures()
    {
        QFETCH(QByteArray, value);
        QFETCH(OptionalMoney, expected);
        // The same value in each of the four cash fields.
        QByteArray json = "{}";
        // The value is pasted in as raw JSON, which is why the text rows carry their own quotes.
        // isNull() is the right test here: isEmpty() would also be true for a value that is
        // present but has no characters.
        if (!value.isNull())
            json = R"({"opening_cash": )" + value + R"(, "cash_expected": )" + value + R"(, "closing_cash": )" + value
                   + R"(, "cash_difference": )" + value + "}";
        const SettlementSummary s = SettlementSummary::fromJson(jsonObject(json));
        QCOMPARE(s.openingCash, expected);
        QCOMPARE(s.cashExpected, expected);
        QCOMPARE(s.closingCash, expected);
        QCOMPARE(s.cashDifference, expected);
    }

    // The label comes first and payment_method is the fallback. An amount that is missing or
    // unreadable gives 0.0.
    void payMethodLabel_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<PayMethodRow>("expected");
        QTest::newRow("label") << QByteArray(R"({"label": "微信", "payment_method": "wxpay", "amount": 10})")
                               << PayMethodRow{"微信", 10.0};
        QTest::newRow("label null falls back to the method")
            << QByteArray(R"({"label": null, "payment_method": "cash", "amount": "8.5"})") << PayMethodRow{"cash", 8.5};
        QTest::newRow("label missing falls back to the method")
            << QByteArray(R"({"payment_method": "card"})") << PayMethodRow{"card", 0.0};
        // The fallback depends on the label being missing or null, not on its being empty, so
        // "cash" is not used here.
        QTest::newRow("empty label is kept")
            << QByteArray(R"({"label": "", "payment_method": "cash"})") << PayMethodRow{"", 0.0};
        QTest::newRow("neither") << QByteArray(R"({"label": null, "payment_method": null, "amount": "x"})")
                                 << PayMethodRow{"", 0.0};
        // A number is accepted as a label and turned into text.
        QTest::newRow("numeric label") << QByteArray(R"({"label": 3})") << PayMethodRow{"3", 0.0};
    }
    void payMethodLabel()
    {
        QFETCH(QByteArray, json);
        QFETCH(PayMethodRow, expected);
        QCOMPARE(PayMethodRow::fromJson(jsonObject(json)), expected);
    }

    // These rows are stricter than the summary: numeric text counts as 0 here, while the summary
    // reads "42" as 42. Sharing one reader between the two would change one of these results.
    void orderTypeRowsTakeNumbersOnly_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<OrderTypeAmount>("expected");
        QTest::newRow("numbers") << QByteArray(R"({"order_type": "hall_food", "order_count": 3, "amount": 88})")
                                 << OrderTypeAmount{"hall_food", 3, 88.0};
        QTest::newRow("numeric texts are 0") << QByteArray(R"({"order_type": "takeout", "order_count": "3",
                                                              "amount": "88"})")
                                             << OrderTypeAmount{"takeout", 0, 0.0};
        // The count drops its fraction, 3.9 giving 3 rather than 4, while the amount keeps its
        // own.
        QTest::newRow("fraction count truncated")
            << QByteArray(R"({"order_count": 3.9, "amount": 12.34})") << OrderTypeAmount{"", 3, 12.34};
        QTest::newRow("other kinds are 0") << QByteArray(R"({"order_type": null, "order_count": true,
                                                            "amount": [88]})")
                                           << OrderTypeAmount{"", 0, 0.0};
        // The strictness covers the count and the amount; the type still accepts a number and
        // stores it as "2".
        QTest::newRow("type read leniently") << QByteArray(R"({"order_type": 2})") << OrderTypeAmount{"2", 0, 0.0};
    }
    void orderTypeRowsTakeNumbersOnly()
    {
        QFETCH(QByteArray, json);
        QFETCH(OrderTypeAmount, expected);
        QCOMPARE(OrderTypeAmount::fromJson(jsonObject(json)), expected);
    }

    // The open column is checked through isOpen(), apart from the stored status text, so both the
    // default and the comparison are covered.
    void shiftReading_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<ShiftRecord>("expected");
        QTest::addColumn<bool>("open");
        // The reader fills in "open" when the status is missing or null, so even an empty object
        // is an open shift with id 0.
        QTest::newRow("no status counts as open") << QByteArray("{}") << shift(0, "", "open", "", "", 0.0) << true;
        QTest::newRow("null status counts as open")
            << QByteArray(R"({"status": null})") << shift(0, "", "open", "", "", 0.0) << true;
        QTest::newRow("closed shift") << QByteArray(R"({"id": "7", "admin_name": "王芳", "status": "closed",
                                                        "start_time": "2026-12-01 08:00:00",
                                                        "end_time": "2026-12-01 14:00:00", "cash_difference": "-1.5"})")
                                      << shift(7, "王芳", "closed", "2026-12-01 08:00:00", "2026-12-01 14:00:00", -1.5)
                                      << false;
        // The comparison is case sensitive: "OPEN" is stored as it came and the shift is not open.
        QTest::newRow("any other status is closed") << QByteArray(R"({"status": "OPEN", "cash_difference": "x"})")
                                                    << shift(0, "", "OPEN", "", "", 0.0) << false;
        // An empty status is present, so the "open" default does not apply and the shift counts as
        // closed.
        QTest::newRow("empty status is closed")
            << QByteArray(R"({"status": ""})") << shift(0, "", "", "", "", 0.0) << false;
    }
    void shiftReading()
    {
        QFETCH(QByteArray, json);
        QFETCH(ShiftRecord, expected);
        QFETCH(bool, open);
        const ShiftRecord actual = ShiftRecord::fromJson(jsonObject(json));
        QCOMPARE(actual, expected);
        QCOMPARE(actual.isOpen(), open);
    }

    // A summary that is not an object, be it null, text or a list, gives the zero summary and does
    // not fail the report.
    void dailyReport_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<qint64>("orderCount");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("shifts");
        QTest::newRow("empty") << QByteArray("{}") << qint64(0) << 0 << 0;
        QTest::newRow("summary null") << QByteArray(R"({"summary": null})") << qint64(0) << 0 << 0;
        QTest::newRow("summary text") << QByteArray(R"({"summary": "none"})") << qint64(0) << 0 << 0;
        QTest::newRow("summary list") << QByteArray(R"({"summary": [{"order_count": 4}]})") << qint64(0) << 0 << 0;
        // Entries that are not objects are dropped: "x" leaves 2 of 3 breakdown rows, and the bare
        // 2 leaves 3 of 4 shifts.
        QTest::newRow("full") << QByteArray(R"({"date": "2026-12-01", "summary": {"order_count": 4},
                                                "order_type_breakdown": [{"order_type": "pickup", "order_count": 1},
                                                                          "x", {"order_type": "takeout"}],
                                                "shifts": [{"id": 1}, 2, {"id": 3}, {"id": 4}]})")
                              << qint64(4) << 2 << 3;
        QTest::newRow("null lists") << QByteArray(R"({"order_type_breakdown": null, "shifts": null})") << qint64(0) << 0
                                    << 0;
    }
    void dailyReport()
    {
        QFETCH(QByteArray, json);
        QFETCH(qint64, orderCount);
        QFETCH(int, rows);
        QFETCH(int, shifts);
        const DailyReport report = DailyReport::fromJson(jsonObject(json));
        QCOMPARE(report.summary.orderCount, orderCount);
        // A count of 0 alone could hide a stray value in another field, so the whole summary is
        // compared with a default one.
        if (orderCount == 0)
            QCOMPARE(report.summary, SettlementSummary{});
        QCOMPARE(report.orderTypeBreakdown.size(), rows);
        QCOMPARE(report.shifts.size(), shifts);
    }

    // A list field that is present with another kind of value is an error, while null or a missing
    // field means an empty list. The error also comes through from the nested summary, and 0 or a
    // text such as "1,2" gets no special treatment.
    void malformedListsFail_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("report rows object") << QByteArray(R"({"order_type_breakdown": {"order_type": "pickup"}})");
        QTest::newRow("report shifts text") << QByteArray(R"({"shifts": "1,2"})");
        QTest::newRow("summary pay breakdown object") << QByteArray(R"({"summary": {"pay_breakdown": {"cash": 1}}})");
        QTest::newRow("summary pay breakdown number") << QByteArray(R"({"summary": {"pay_breakdown": 0}})");
    }
    void malformedListsFail()
    {
        QFETCH(QByteArray, json);
        // Passes only when exactly this kind of exception, or one derived from it, leaves the
        // call.
        QVERIFY_THROWS_EXCEPTION(ModelReadError, DailyReport::fromJson(jsonObject(json)));
    }

    void currentShift()
    {
        const CurrentShift none = CurrentShift::fromJson(jsonObject(R"({"has_active_shift": false, "shift": null})"));
        QVERIFY(!none.hasActiveShift);
        QVERIFY(!none.shift.has_value());
        QVERIFY(!none.summary.has_value());

        const CurrentShift running = CurrentShift::fromJson(jsonObject(R"({"has_active_shift": true,
            "shift": {"id": 9, "admin_name": "王芳"}, "summary": {"order_count": "5", "cash_expected": 300}})"));
        QVERIFY(running.hasActiveShift);
        // The JSON has no status, so the expected record carries the default "open".
        QCOMPARE(running.shift, std::optional<ShiftRecord>(shift(9, "王芳", "open", "", "", 0.0)));
        QVERIFY(running.summary.has_value());
        QCOMPARE(running.summary->orderCount, 5);
        QCOMPARE(running.summary->cashExpected, OptionalMoney(300.0));
        // The summary is there but has no opening_cash, so the optional stays empty instead of
        // becoming 0.
        QVERIFY(!running.summary->openingCash.has_value());

        // Wrong kinds give none, and "true" as text is not a flag.
        const CurrentShift odd =
            CurrentShift::fromJson(jsonObject(R"({"has_active_shift": "true", "shift": 9, "summary": [1]})"));
        QCOMPARE(odd, CurrentShift{});
        // A summary of the wrong kind reads as none, but a summary object with a malformed list
        // inside still throws. The caller must therefore be ready for ModelReadError here too.
        QVERIFY_THROWS_EXCEPTION(ModelReadError,
                                 CurrentShift::fromJson(jsonObject(R"({"summary": {"pay_breakdown": "cash"}})")));
    }
};

QTEST_GUILESS_MAIN(ReportModelsTest)
#include "tst_report_models.moc"
