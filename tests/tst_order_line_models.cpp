/*
 * Checks how an order line and a payment record are read from JSON, and what the labels, amounts
 * and lists derived from them come to. Qt Test runs the private slots one by one; a slot with a
 * `_data` partner runs once per row of that table and fetches its columns by name. The reading
 * tests go through `fromJson`, while most derived values are checked on a default-built object
 * with its fields set by hand, so a failure points at either the reader or the calculation. The
 * combo rows exercise both together. The slots share no state, so they don't depend on their
 * order.
 */
#include "data/models/dish_order_item.h"
#include "data/models/model_read_error.h"

#include "json_fixture.h"

#include <QTest>

class OrderLineModelsTest : public QObject
{
    Q_OBJECT
private slots:
    void lineReading()
    {
        // Mixes the accepted forms: numbers as text, and a whole number written 2.0. The id is
        // 2^53 + 1, the first whole number a double can't hold, so a reader that went through
        // double would give ...992. Of the value ids, 0, -2 and "x" are dropped, leaving 3 and 5.
        // The bare 4 among the combo rows isn't an object and is skipped without failing the line.
        const DishOrderItem item = DishOrderItem::fromJson(jsonObject(R"({
            "id": 9007199254740993, "dish_id": "31", "dish_name": "宫保鸡丁", "price": "18.80", "quantity": 2.0,
            "status": "cooking", "attribute_value_names": "大份,少辣", "attribute_value_ids": [3, "5", 0, -2, "x"],
            "dish_type": "combo", "combo_extra_fee": "1.5",
            "combo_items": [{"dish_id": 11, "group_id": "7", "group_name": "主食", "name": "米饭", "quantity": "2"}, 4]})"));
        QCOMPARE(item.id, 9007199254740993LL);
        QCOMPARE(item.dishId, 31);
        QCOMPARE(item.price, 18.8);
        QCOMPARE(item.quantity, 2);
        // The outer parentheses keep the comma inside the braces from being taken as a macro
        // argument separator.
        QCOMPARE(item.attributeValueIds, (QList<qint64>{3, 5}));
        QCOMPARE(item.comboExtraFee, 1.5);
        QCOMPARE(item.comboItems.size(), 1);
        QCOMPARE(item.comboItems[0].groupId, 7);
        QCOMPARE(item.comboItems[0].quantity, 2);
        QVERIFY(item.isCombo());
        QVERIFY(item.isCooking());

        // An explicit null falls back to the default, for lists as well as text. A list key
        // holding another kind of value is an error instead, see `malformedLineFails`.
        const DishOrderItem empty = DishOrderItem::fromJson(jsonObject(R"({"status": null, "dish_type": null,
            "attribute_value_ids": null, "combo_items": null})"));
        QCOMPARE(empty.status, QStringLiteral("pending"));
        QCOMPARE(empty.dishType, QStringLiteral("single"));
        QVERIFY(empty.attributeValueIds.isEmpty());
        QVERIFY(empty.comboItems.isEmpty());
        QVERIFY(!empty.isCombo());
    }

    void malformedLineFails_data()
    {
        QTest::addColumn<QByteArray>("json");
        // A list key must hold an array. Reading these values as an empty list would silently lose
        // a dish's contents or options.
        QTest::newRow("combo_items object") << QByteArray(R"({"combo_items": {"dish_id": 1}})");
        QTest::newRow("attribute_value_ids text") << QByteArray(R"({"attribute_value_ids": "3,5"})");
        QTest::newRow("attribute_value_ids object") << QByteArray(R"({"attribute_value_ids": {"0": 3}})");
        // A figure no screen can show and no request can send back is refused, not cut.
        QTest::newRow("price of 1e17 yuan") << QByteArray(R"({"price": 1e17, "quantity": 1})");
        // In fen, 1e17 yuan is 1e19, past the qint64 limit of about 9.22e18. The number and text
        // forms must be refused alike.
        QTest::newRow("price of 1e17 yuan as text") << QByteArray(R"({"price": "100000000000000000"})");
        QTest::newRow("set-meal surcharge of 1e17 yuan") << QByteArray(R"({"combo_extra_fee": 1e17})");
        // One past each end of the 32-bit int range, so the check has to cover both signs.
        QTest::newRow("quantity 2^31") << QByteArray(R"({"quantity": 2147483648})");
        QTest::newRow("quantity -2^31 - 1") << QByteArray(R"({"quantity": -2147483649})");
        // 1e20 doesn't fit qint64 either. Converting such a double to an integer is undefined in
        // C++, so the range has to be tested while the value is still a double.
        QTest::newRow("quantity 1e20") << QByteArray(R"({"quantity": 1e20})");
        // Too long for a qint64 parse, yet it must not be mistaken for text that isn't a number,
        // which reads as 0 in `largestQuantityReads`.
        QTest::newRow("quantity as text past qint64") << QByteArray(R"({"quantity": "99999999999999999999"})");
        // 2^32 + 1 parses as qint64, but cutting it to 32 bits would give a believable quantity of
        // 1.
        QTest::newRow("quantity as text past int") << QByteArray(R"({"quantity": "4294967297"})");
    }
    void malformedLineFails()
    {
        QFETCH(QByteArray, json);
        // Passes if the expression throws ModelReadError; returning normally or throwing an
        // unrelated type fails the row.
        QVERIFY_THROWS_EXCEPTION(ModelReadError, DishOrderItem::fromJson(jsonObject(json)));
    }

    void largestQuantityReads()
    {
        // The upper limit itself is still accepted, in both forms.
        QCOMPARE(DishOrderItem::fromJson(jsonObject(R"({"quantity": 2147483647})")).quantity, 2147483647);
        QCOMPARE(DishOrderItem::fromJson(jsonObject(R"({"quantity": "2147483647"})")).quantity, 2147483647);
        // Twelve digits, yet the value is 2: the limit applies to the value, not to the length of
        // the text.
        QCOMPARE(DishOrderItem::fromJson(jsonObject(R"({"quantity": "000000000002"})")).quantity, 2);
        // Text that isn't a number gives 0 and doesn't throw.
        QCOMPARE(DishOrderItem::fromJson(jsonObject(R"({"quantity": "many"})")).quantity, 0);
    }

    void lineStatus_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("cancelled");
        QTest::addColumn<bool>("cooking");
        QTest::addColumn<bool>("pickedUp");
        QTest::newRow("pending") << "pending"
                                 << "待下厨" << false << false << false;
        QTest::newRow("cooking") << "cooking"
                                 << "制作中" << false << true << false;
        QTest::newRow("pick_up") << "pick_up"
                                 << "已出餐" << false << false << true;
        QTest::newRow("completed") << "completed"
                                   << "已完成" << false << false << false;
        QTest::newRow("cancel") << "cancel"
                                << "已退菜" << true << false << false;
        // A status without a label is shown as it came, so a new key stays visible on screen.
        QTest::newRow("unknown") << "returned"
                                 << "returned" << false << false << false;
        QTest::newRow("empty") << ""
                               << "" << false << false << false;
    }
    void lineStatus()
    {
        QFETCH(QString, status);
        QFETCH(QString, label);
        QFETCH(bool, cancelled);
        QFETCH(bool, cooking);
        QFETCH(bool, pickedUp);
        // Setting the field directly bypasses the default of `fromJson`. That is how the empty
        // status stays empty here, while a null in the JSON becomes "pending".
        DishOrderItem item;
        item.status = status;
        QCOMPARE(item.statusZh(), label);
        QCOMPARE(item.isCancelled(), cancelled);
        QCOMPARE(item.isCooking(), cooking);
        QCOMPARE(item.isPickedUp(), pickedUp);
    }

    void amount_data()
    {
        QTest::addColumn<double>("price");
        // The column type and the streamed type must match exactly, hence the qint64(...) around
        // the literals below.
        QTest::addColumn<qint64>("quantity");
        QTest::addColumn<double>("amount");
        // On paper this is 10.005, but the product in doubles lands just below it and rounds to
        // 10.00. Rounding the unit price first would give 3.34 × 3 = 10.02, or 3.33 × 3 = 9.99.
        QTest::newRow("3.335 × 3 rounds down") << 3.335 << qint64(3) << 10.0;
        // 0.855 rounds up to 0.86. With the unit price rounded first it would be 0.29 × 3 = 0.87.
        QTest::newRow("0.285 × 3") << 0.285 << qint64(3) << 0.86;
        QTest::newRow("18.8 × 2") << 18.8 << qint64(2) << 37.6;
        QTest::newRow("quantity 0") << 12.0 << qint64(0) << 0.0;
        // The sign is kept; a negative amount isn't raised to 0.
        QTest::newRow("negative price") << -2.5 << qint64(3) << -7.5;
    }
    void amount()
    {
        QFETCH(double, price);
        QFETCH(qint64, quantity);
        QFETCH(double, amount);
        DishOrderItem item;
        item.price = price;
        item.quantity = quantity;
        // QCOMPARE lets doubles differ by about one part in 10^12, so a difference of one fen
        // still fails, while an expected 0 has to be met exactly.
        QCOMPARE(item.amount(), amount);
    }

    void spec_data()
    {
        QTest::addColumn<QString>("names");
        QTest::addColumn<QList<qint64>>("ids");
        QTest::addColumn<QString>("specText");
        QTest::addColumn<bool>("hasSpec");
        QTest::newRow("trimmed, empty pieces dropped")
            << " 大份 ,少辣,, 加蛋 " << QList<qint64>{1, 2, 3} << "大份 · 少辣 · 加蛋" << true;
        QTest::newRow("names without ids") << "大份" << QList<qint64>() << "大份" << true;
        // `hasSpec` can be true while `specText` is empty, so one can't stand in for the other.
        QTest::newRow("ids without names") << "" << QList<qint64>{4} << "" << true;
        // The raw text isn't empty, but no piece survives trimming, so it counts as no spec.
        QTest::newRow("only commas and blanks") << " , ," << QList<qint64>() << "" << false;
        QTest::newRow("nothing") << "" << QList<qint64>() << "" << false;
    }
    void spec()
    {
        QFETCH(QString, names);
        QFETCH(QList<qint64>, ids);
        QFETCH(QString, specText);
        QFETCH(bool, hasSpec);
        DishOrderItem item;
        item.attributeValueNames = names;
        item.attributeValueIds = ids;
        QCOMPARE(item.specText(), specText);
        QCOMPARE(item.hasSpec(), hasSpec);
    }

    void comboRows_data()
    {
        QTest::addColumn<QByteArray>("rows");
        QTest::addColumn<bool>("restorable");
        QTest::addColumn<QList<ComboSelection>>("selections");
        QTest::addColumn<QStringList>("lines");
        // Rows of group 7 stand on both sides of group 9. The selections gather them as 7: {11,
        // 12}, then 9: {20}, while the content lines keep the row order. A missing quantity and a
        // quantity of 1 both print without a "×" suffix.
        QTest::newRow("groups in first-seen order")
            << QByteArray(R"([{"group_id": 7, "dish_id": 11, "group_name": "主食", "name": "米饭"},
                              {"group_id": 9, "dish_id": 20, "group_name": "饮品", "name": "豆浆", "quantity": 3},
                              {"group_id": 7, "dish_id": 12, "group_name": "主食", "name": "馒头", "quantity": 1}])")
            << true << QList<ComboSelection>{{7, {11, 12}}, {9, {20}}}
            << QStringList{"主食：米饭", "饮品：豆浆 ×3", "主食：馒头"};
        // Quantity 2 still adds a single id, and a dish repeated in another row is kept as a
        // duplicate, giving {5, 5}. Missing names leave just the colon.
        QTest::newRow("one id per row whatever the quantity")
            << QByteArray(R"([{"group_id": 3, "dish_id": 5, "quantity": 2}, {"group_id": 3, "dish_id": 5}])") << true
            << QList<ComboSelection>{{3, {5, 5}}} << QStringList{"： ×2", "："};
        // One row with a group id of 0 blocks restoring the whole combo, yet the selections still
        // list it under group 0. Ask `canRestoreComboSelection` before using them.
        QTest::newRow("row without group cannot be restored")
            << QByteArray(R"([{"group_id": 7, "dish_id": 11}, {"group_id": 0, "dish_id": 12, "name": "汤"}])") << false
            << QList<ComboSelection>{{7, {11}}, {0, {12}}} << QStringList{"：", "：汤"};
        QTest::newRow("negative group") << QByteArray(R"([{"group_id": -1, "dish_id": 11}])") << false
                                        << QList<ComboSelection>{{-1, {11}}} << QStringList{"："};
        // With nothing to restore the answer is false, even though the dish type is combo.
        QTest::newRow("no rows") << QByteArray("[]") << false << QList<ComboSelection>() << QStringList();
    }
    void comboRows()
    {
        QFETCH(QByteArray, rows);
        QFETCH(bool, restorable);
        QFETCH(QList<ComboSelection>, selections);
        QFETCH(QStringList, lines);
        const DishOrderItem item =
            DishOrderItem::fromJson(jsonObject("{\"dish_type\": \"combo\", \"combo_items\": " + rows + "}"));
        QCOMPARE(item.hasComboContents(), !item.comboItems.isEmpty());
        QCOMPARE(item.canRestoreComboSelection(), restorable);
        QCOMPARE(item.comboSelections(), selections);
        QCOMPARE(item.comboContentLines(), lines);
    }

    void payRecordReading()
    {
        // `online` takes a JSON boolean: the text "true" reads as false, although the id and
        // amount are accepted as text. The null label becomes an empty string, which lets
        // `methodZh` fall back to the method key.
        const DishOrderPayRecord record = DishOrderPayRecord::fromJson(jsonObject(R"({"id": "8", "amount": "12.50",
            "payment_method": "wxpay", "payment_method_zh": null, "online": "true", "created_at": "2026-12-01 12:00:00"})"));
        QCOMPARE(record.id, 8);
        QCOMPARE(record.amount, 12.5);
        QCOMPARE(record.paymentMethod, QStringLiteral("wxpay"));
        QCOMPARE(record.paymentMethodZh, QString());
        QVERIFY(!record.online);
        QCOMPARE(record.createdAt, QStringLiteral("2026-12-01 12:00:00"));
        QVERIFY(DishOrderPayRecord::fromJson(jsonObject(R"({"online": true})")).online);
    }

    void methodLabel_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("ownLabel");
        QTest::addColumn<QString>("label");
        QTest::newRow("cash") << "cash"
                              << ""
                              << "现金";
        QTest::newRow("abpay") << "abpay"
                               << ""
                               << "AB 支付";
        QTest::newRow("wxpay") << "wxpay"
                               << ""
                               << "微信";
        QTest::newRow("alipay") << "alipay"
                                << ""
                                << "支付宝";
        QTest::newRow("bankpay") << "bankpay"
                                 << ""
                                 << "银行卡";
        QTest::newRow("card") << "card"
                              << ""
                              << "储值卡";
        QTest::newRow("coupon") << "coupon"
                                << ""
                                << "券";
        // The label sent with the record comes first, then the built-in name for the key, then the
        // key itself.
        QTest::newRow("back-end label wins") << "wxpay"
                                             << "微信扫码"
                                             << "微信扫码";
        QTest::newRow("unknown key") << "points"
                                     << ""
                                     << "points";
        QTest::newRow("unknown key with label") << "points"
                                                << "积分抵扣"
                                                << "积分抵扣";
    }
    void methodLabel()
    {
        QFETCH(QString, method);
        QFETCH(QString, ownLabel);
        QFETCH(QString, label);
        DishOrderPayRecord record;
        record.paymentMethod = method;
        record.paymentMethodZh = ownLabel;
        QCOMPARE(record.methodZh(), label);
    }
};

// Runs the tests under a QCoreApplication, so no display is needed. The .moc include after it is
// required because the Q_OBJECT class is defined in this .cpp; without it the class's meta-object
// code would be missing at link time.
QTEST_GUILESS_MAIN(OrderLineModelsTest)
#include "tst_order_line_models.moc"
