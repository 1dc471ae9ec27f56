/*
 * Checks how payment and room models are read from JSON and how payment states are told apart.
 * JSON text goes through jsonObject into a model's fromJson, and the outcome is compared with a
 * value written out in the test. The rows describe a tolerant reader: numbers sent as text, text
 * sent as numbers, nulls and wrong kinds end in a converted or default value. The remaining tests
 * build their objects directly, to check the status flags and that a payment attempt holds either
 * a result or an error.
 */
#include "data/models/payment_results.h"
#include "data/models/room_option.h"

#include "gadget_text.h"
#include "json_fixture.h"

#include <QTest>

// When a comparison fails, QCOMPARE uses the toString overload for the compared type to print both
// sides. Qt Test frees the returned array with delete[], so it has to be allocated with new[].
char *toString(const ScanPayResult &result)
{
    return gadgetToString(result);
}

char *toString(const WechatScanPay &pay)
{
    return gadgetToString(pay);
}

char *toString(const RefundResult &refund)
{
    return gadgetToString(refund);
}

char *toString(const PointsDeductionResult &points)
{
    return gadgetToString(points);
}

char *toString(const RoomOption &room)
{
    return gadgetToString(room);
}

class PaymentModelsTest : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test pairs this table with its test by the _data suffix, and QFETCH looks columns up by
    // name and type, so both places must change together.
    void scanPayReading_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<ScanPayResult>("expected");
        QTest::newRow("empty") << QByteArray("{}") << ScanPayResult{};
        // The openid key has no counterpart in the expected value and must not disturb the
        // reading. The two amounts differ, 18.5 and 38.5, so mixing them up fails the row.
        QTest::newRow("paid") << QByteArray(R"({"pay_record_id": 88, "out_trade_no": "WX2026", "pay_record_status":
                                                "success", "message": "", "amount": 18.5, "transaction_id": "4200",
                                                "dish_order_status": "checkouted", "paid_amount": 38.5,
                                                "not_pay": 0, "openid": "o-x"})")
                              << ScanPayResult{88, "WX2026", "success", "", 18.5, "4200", "checkouted", 38.5, 0.0};
        QTest::newRow("numeric texts") << QByteArray(R"({"pay_record_id": "123", "amount": "18.50",
                                                         "paid_amount": "20", "not_pay": "1.5", "out_trade_no": 2026})")
                                       << ScanPayResult{123, "2026", "", "", 18.5, "", "", 20.0, 1.5};
        // Text with a decimal point does not pass as an id: "12.0" gives 0, not 12. A boolean
        // becomes text in a text field, so message reads "false", but counts as 0.0 in an amount.
        QTest::newRow("wrong kinds and nulls") << QByteArray(R"({"pay_record_id": "12.0", "amount": "abc",
                                                                 "paid_amount": true, "not_pay": null,
                                                                 "pay_record_status": null, "message": false})")
                                               << ScanPayResult{0, "", "", "false", 0.0, "", "", 0.0, 0.0};
    }
    void scanPayReading()
    {
        QFETCH(QByteArray, json);
        QFETCH(ScanPayResult, expected);
        QCOMPARE(ScanPayResult::fromJson(jsonObject(json)), expected);
    }

    void otherResultsReading()
    {
        // The raw string hands \/ to the JSON parser unchanged, and the parser turns it into a
        // plain slash.
        QCOMPARE(WechatScanPay::fromJson(jsonObject(R"({"pay_record_id": "9", "out_trade_no": "T9", "amount": "12",
            "code_url": "weixin:\/\/wxpay\/bizpayurl?pr=abc", "qr_image": "data:image/png;base64,iVBO"})")),
                 (WechatScanPay{9, "T9", 12.0, "weixin://wxpay/bizpayurl?pr=abc", "data:image/png;base64,iVBO"}));
        QCOMPARE(WechatScanPay::fromJson(jsonObject(R"({"qr_image": null, "amount": []})")), WechatScanPay{});
        QCOMPARE(WechatScanPayStatus::fromJson(jsonObject(R"({"pay_record_status": "success"})")).payRecordStatus,
                 QStringLiteral("success"));
        QCOMPARE(WechatScanPayStatus::fromJson(jsonObject("{}")).payRecordStatus, QString());

        QCOMPARE(RefundResult::fromJson(jsonObject(R"({"refund_amount": "30", "not_pay": 0, "wx_refund": 20.5,
            "offline_refund": "9.5", "wx_refund_status": "PROCESSING"})")),
                 (RefundResult{30.0, 0.0, 20.5, 9.5, "PROCESSING"}));
        QCOMPARE(RefundResult::fromJson(jsonObject(R"({"wx_refund": "x", "wx_refund_status": 0})")),
                 (RefundResult{0.0, 0.0, 0.0, 0.0, "0"}));

        QCOMPARE(PointsDeductionResult::fromJson(jsonObject(R"({"points_deducted": "200", "not_pay": "8"})")),
                 (PointsDeductionResult{200, 8.0}));
        // 0 points deducted: the deduction was cancelled.
        QCOMPARE(PointsDeductionResult::fromJson(jsonObject(R"({"points_deducted": 0, "not_pay": 10})")),
                 (PointsDeductionResult{0, 10.0}));
        // A fractional number is cut, not rounded: 99.9 gives 99, not 100.
        QCOMPARE(PointsDeductionResult::fromJson(jsonObject(R"({"points_deducted": 99.9})")).pointsDeducted, 99);

        // The phone number exceeds 32 bits as a JSON number and must still come out as its plain
        // digits, without an exponent.
        QCOMPARE(RoomOption::fromJson(jsonObject(R"({"id": "301", "name": "李雷", "phone": 13900000000,
            "room_number": 808})")),
                 (RoomOption{301, "李雷", "13900000000", "808"}));
        QCOMPARE(RoomOption::fromJson(jsonObject(R"({"id": null, "room_number": null})")), RoomOption{});
    }

    void paymentStatus_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("success");
        QTest::addColumn<bool>("failed");
        QTest::addColumn<bool>("waiting");
        QTest::newRow("success") << "success" << true << false << false;
        QTest::newRow("failed") << "failed" << false << true << false;
        QTest::newRow("user_paying") << "user_paying" << false << false << true;
        QTest::newRow("pending") << "pending" << false << false << true;
        // An empty, different or capitalised status sets none of the three flags, so a payment
        // that neither succeeded nor failed is not necessarily waiting.
        QTest::newRow("missing") << "" << false << false << false;
        QTest::newRow("closed") << "closed" << false << false << false;
        QTest::newRow("capitals") << "SUCCESS" << false << false << false;
    }
    void paymentStatus()
    {
        QFETCH(QString, status);
        QFETCH(bool, success);
        QFETCH(bool, failed);
        QFETCH(bool, waiting);
        ScanPayResult result;
        result.payRecordStatus = status;
        QCOMPARE(result.isSuccess(), success);
        QCOMPARE(result.isFailed(), failed);
        QCOMPARE(result.isUserPaying(), waiting);
        QCOMPARE(WechatScanPayStatus{status}.isSuccess(), success);
    }

    void attemptHoldsExactlyOne()
    {
        // Even a default-constructed result counts as an answer: the optional decides, not the
        // contents.
        const ScanPayAttempt answered = ScanPayAttempt::answered(ScanPayResult{});
        QVERIFY(answered.result.has_value() && !answered.error.has_value());
        const ScanPayAttempt failed = ScanPayAttempt::failed(QStringLiteral("无法连接服务器，请检查网络"));
        QVERIFY(!failed.result.has_value());
        QCOMPARE(failed.error, std::optional<QString>(QStringLiteral("无法连接服务器，请检查网络")));
    }
};

// This main creates a QCoreApplication, so no display is needed. The moc include below supplies
// the meta-object code for the Q_OBJECT class defined in this .cpp.
QTEST_GUILESS_MAIN(PaymentModelsTest)
#include "tst_payment_models.moc"
