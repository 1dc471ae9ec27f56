/*
 * Checks how the kitchen, order page, points and flash-sale models are read from JSON and worded
 * for display. Most slots pair a _data table with a slot that builds a model from JSON or by hand
 * and compares its fields or labels. Two reading policies are pinned: kitchen and points records
 * convert or default odd values, while flash-sale events throw on a wrong kind, except in their
 * times. The time zone is fixed once in initTestCase, which Qt Test runs before the tables are
 * built, and the local times in them rely on that.
 */
#include "data/models/dish_point_record.h"
#include "data/models/kds_board.h"
#include "data/models/model_read_error.h"
#include "data/models/order_page.h"
#include "data/models/point_record_page.h"
#include "data/models/seckill_event.h"

#include "gadget_text.h"
#include "json_fixture.h"

#include <QTest>

#include <time.h>

#include <type_traits>

// QCOMPARE finds these overloads by argument-dependent lookup when it prints a mismatch, so they
// stay outside the unnamed namespace, beside the global model types. Qt Test releases the returned
// buffer with delete[], so it must come from new[].
char *toString(const KdsOrder &order)
{
    return gadgetToString(order);
}

char *toString(const KdsItem &item)
{
    return gadgetToString(item);
}

char *toString(const DishPointRecord &record)
{
    return gadgetToString(record);
}

char *toString(const SeckillEvent &event)
{
    return gadgetToString(event);
}

namespace {

// Sets just the fields that the number and source labels depend on, and leaves the others at their
// defaults for the caller to fill in.
KdsOrder kdsOrder(qint64 orderId, const QString &tradeNo, const QString &pickupNo, const QString &pickupNumber,
                  const QString &orderType, const QString &orderTypeZh, const QString &tableName,
                  const QString &roomName)
{
    KdsOrder order;
    order.orderId = orderId;
    order.tradeNo = tradeNo;
    order.pickupNo = pickupNo;
    order.pickupNumber = pickupNumber;
    order.orderType = orderType;
    order.orderTypeZh = orderTypeZh;
    order.tableName = tableName;
    order.roomName = roomName;
    return order;
}

// Builds the time in the process's zone, so it gives the expected instant only once initTestCase
// has set that zone.
QDateTime local(int year, int month, int day, int hour, int minute, int second = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second));
}

} // namespace

class OperationsModelsTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // The shop's clock: flash-sale times are shown in local time.
        qputenv("TZ", "Asia/Shanghai");
        // Makes the C runtime take up the new TZ value. It has to follow the qputenv, or
        // conversions could go on using the zone read earlier.
        tzset();
    }

    void kdsOrderReading_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<KdsOrder>("expected");
        QTest::addColumn<QList<KdsItem>>("items");
        KdsOrder full = kdsOrder(31, "T20261201-0042", "A12", "12", "takeout", "外卖", "", "");
        full.remark = "少辣";
        full.elapsedMinutes = 12;
        full.urgent = true;
        full.totalQuantity = 3;
        full.pickedUpAt = "2026-12-01 18:42:10";
        // Elements of items that are not objects, here 7 and "x", are skipped and not turned into
        // blank dishes. The second dish shows the defaults for absent keys: empty spec and status,
        // and 0 completed.
        QTest::newRow("full order")
            << QByteArray(R"({"order_id": 31, "trade_no": "T20261201-0042", "pickup_no": "A12", "pickup_number": "12",
                              "order_type": "takeout", "order_type_zh": "外卖", "table_name": null, "remark": "少辣",
                              "elapsed_minutes": 12, "urgent": true, "total_quantity": 3,
                              "picked_up_at": "2026-12-01 18:42:10",
                              "items": [{"id": 5, "dish_name": "鱼香肉丝", "spec": "大份,少辣", "quantity": 2,
                                         "completed_quantity": 1, "status": "cooking"}, 7, "x",
                                        {"id": 6, "dish_name": "米饭", "quantity": 1}]})")
            << full << QList<KdsItem>{{5, "鱼香肉丝", "大份,少辣", 2, 1, "cooking"}, {6, "米饭", "", 1, 0, ""}};
        KdsOrder texts = kdsOrder(31, "42", "7", "", "", "", "808", "");
        texts.elapsedMinutes = 12;
        texts.totalQuantity = 3;
        // Numbers and texts are taken for each other: 42 becomes "42" and "31" becomes 31.
        // Fractional numbers are cut, not rounded, so 3.5 gives 3 and 1.9 gives 1. The text "true"
        // does not make an order urgent.
        QTest::newRow("numeric texts, numbers as texts")
            << QByteArray(R"({"order_id": "31", "trade_no": 42, "pickup_no": 7, "table_name": 808,
                              "elapsed_minutes": "12", "total_quantity": 3.5, "urgent": "true",
                              "items": [{"id": "5", "quantity": "2", "completed_quantity": 1.9, "spec": null}]})")
            << texts << QList<KdsItem>{{5, "", "", 2, 1, ""}};
        // A null list reads as empty, the number 1 does not count as urgent, and an unreadable id
        // falls back to the default.
        QTest::newRow("empty") << QByteArray(R"({"items": null, "urgent": 1, "order_id": "x"})") << KdsOrder{}
                               << QList<KdsItem>{};
    }
    void kdsOrderReading()
    {
        QFETCH(QByteArray, json);
        QFETCH(KdsOrder, expected);
        QFETCH(QList<KdsItem>, items);
        const KdsOrder actual = KdsOrder::fromJson(jsonObject(json));
        // Items are compared on their own first, so a mismatch there is reported as an item list
        // and not as two whole orders. They are then copied into the expected order, whose table
        // value has none.
        QCOMPARE(actual.items, items);
        expected.items = items;
        QCOMPARE(actual, expected);
    }

    void kdsBoardAndOutcome()
    {
        // The null between the two orders is dropped, so order 2 ends up at index 1.
        const KdsBoard board = KdsBoard::fromJson(jsonObject(R"({"todo_order_count": "4", "todo_quantity": 9.0,
            "orders": [{"order_id": 1}, null, {"order_id": 2, "items": []}]})"));
        QCOMPARE(board.todoOrderCount, 4);
        QCOMPARE(board.todoQuantity, 9);
        QCOMPARE(board.orders.size(), 2);
        QCOMPARE(board.orders[1].orderId, 2);
        QCOMPARE(KdsBoard::fromJson(QJsonObject()), KdsBoard{});

        const KdsItemOutcome outcome = KdsItemOutcome::fromJson(
            jsonObject(R"({"id": 5, "dish_name": "米饭", "quantity": 2, "completed_quantity": 2,
                           "status": "pick_up", "pickup_no": " A12 "})"));
        // The dish fields lie beside pickup_no in the same object, not in a nested one. The outer
        // parentheses keep the commas inside the braces from splitting the macro's arguments.
        QCOMPARE(outcome.item, (KdsItem{5, "米饭", "", 2, 2, "pick_up"}));
        // Surrounding blanks are trimmed from the pickup number, and a numeric one is accepted as
        // text.
        QCOMPARE(outcome.pickupNo, QStringLiteral("A12"));
        QCOMPARE(KdsItemOutcome::fromJson(jsonObject(R"({"pickup_no": 12})")).pickupNo, QStringLiteral("12"));
        QCOMPARE(KdsItemOutcome::fromJson(jsonObject(R"({"pickup_no": null})")).pickupNo, QString());

        const KdsOrderOutcome handedOut =
            KdsOrderOutcome::fromJson(jsonObject(R"({"picked_up_count": 3, "pickup_no": " A12 "})"));
        // The count is kept as optional text, so a missing count stays distinct from a count of
        // zero. A null leaves it unset, as the last comparison shows.
        QCOMPARE(handedOut.pickedUpCount, std::optional<QString>(QStringLiteral("3")));
        QCOMPARE(handedOut.pickupNo, QStringLiteral("A12"));
        QCOMPARE(KdsOrderOutcome::fromJson(jsonObject(R"({"picked_up_count": null})")), KdsOrderOutcome{});
    }

    // Null passes as an empty list, but a value of another kind fails, even an empty text or 0.
    // The failure of one order's items takes the whole board with it, whereas a null order is
    // merely skipped.
    void malformedBoardFails_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("orders object") << QByteArray(R"({"orders": {"order_id": 1}})");
        QTest::newRow("orders text") << QByteArray(R"({"orders": ""})");
        QTest::newRow("an order's items object") << QByteArray(R"({"orders": [{"items": {"id": 1}}]})");
        QTest::newRow("an order's items number") << QByteArray(R"({"orders": [{"items": 0}]})");
    }
    void malformedBoardFails()
    {
        QFETCH(QByteArray, json);
        QVERIFY_THROWS_EXCEPTION(ModelReadError, KdsBoard::fromJson(jsonObject(json)));
    }

    // The number shown is the first that exists of pickupNo, pickupNumber, the last four
    // characters of tradeNo, and orderId. T0123 therefore shows 0123, while the two characters of
    // "12" are too few and order 9 shows 9.
    void kdsOrderLabels_data()
    {
        QTest::addColumn<KdsOrder>("order");
        QTest::addColumn<QString>("displayNo");
        QTest::addColumn<QString>("sourceLabel");
        QTest::newRow("dine-in at a table") << kdsOrder(9, "T0123", "", "", "hall_food", "堂食", "A1", "") << "0123"
                                            << "堂食 · 桌 A1";
        QTest::newRow("dine-in without table") << kdsOrder(9, "12", "", "", "hall_food", "", "", "") << "9"
                                               << "堂食";
        // The room name wins over the table name. The table name stands in when the room name is
        // empty, as the next row shows.
        QTest::newRow("room service in its room")
            << kdsOrder(9, "ABCD", "", "", "room_service", "送房", "A1", "808") << "ABCD"
            << "送房 · 808";
        QTest::newRow("room service by its table name") << kdsOrder(9, "", "", "", "room_service", "", "808", "") << "9"
                                                        << "送房 · 808";
        QTest::newRow("room service with neither") << kdsOrder(9, "", "", "", "room_service", "", "", "") << "9"
                                                   << "送房";
        // Table A1 is left out here: a place is added for dine-in and room service, not for
        // takeout. Of the two pickup numbers, A12 goes before B3.
        QTest::newRow("takeout with its label") << kdsOrder(9, "T1", "A12", "B3", "takeout", "外卖", "A1", "") << "A12"
                                                << "外卖";
        QTest::newRow("takeout without label") << kdsOrder(9, "T1", "", "B3", "takeout", "", "", "") << "B3"
                                               << "自取";
        QTest::newRow("pickup without label") << kdsOrder(9, "20261201", "", "", "pickup", "", "", "") << "1201"
                                              << "自取";
        // An unknown type keeps the label it came with. Without a label, types other than dine-in
        // and room service read 自取.
        QTest::newRow("unknown type with label") << kdsOrder(9, "123", "", "", "delivery_x", "配送", "", "") << "9"
                                                 << "配送";
        QTest::newRow("no type") << kdsOrder(0, "", "", "", "", "", "A1", "") << "0"
                                 << "自取";
    }
    void kdsOrderLabels()
    {
        QFETCH(KdsOrder, order);
        QFETCH(QString, displayNo);
        QFETCH(QString, sourceLabel);
        QCOMPARE(order.displayNo(), displayNo);
        QCOMPARE(order.sourceLabel(), sourceLabel);
        QCOMPARE(order.isHallFood(), order.orderType == QLatin1String("hall_food"));
        QCOMPARE(order.isRoomService(), order.orderType == QLatin1String("room_service"));
        // Whatever is not dine-in has to be called, and that includes room service and unknown
        // types.
        QCOMPARE(order.needsCall(), !order.isHallFood());
    }

    void kdsTimes_data()
    {
        QTest::addColumn<qint64>("elapsed");
        QTest::addColumn<QString>("pickedUpAt");
        QTest::addColumn<QString>("elapsedText");
        QTest::addColumn<QString>("pickedUpTime");
        QTest::newRow("full stamp") << qint64(12) << "2026-03-09 18:42:10"
                                    << "已等 12 分钟"
                                    << "18:42";
        // Sixteen characters are the shortest stamp that is cut: the five from index 11 on are
        // 18:42. One character fewer and the stamp is shown as it stands.
        QTest::newRow("stamp without seconds") << qint64(1) << "2026-03-09 18:42"
                                               << "已等 1 分钟"
                                               << "18:42";
        QTest::newRow("fifteen characters shown whole") << qint64(0) << "2026-03-09 18:4"
                                                        << "刚下单"
                                                        << "2026-03-09 18:4";
        // Zero and negative minutes both read as just ordered, so a negative wait never shows up
        // as a number.
        QTest::newRow("empty") << qint64(-3) << ""
                               << "刚下单"
                               << "";
    }
    void kdsTimes()
    {
        QFETCH(qint64, elapsed);
        QFETCH(QString, pickedUpAt);
        QFETCH(QString, elapsedText);
        QFETCH(QString, pickedUpTime);
        KdsOrder order;
        order.elapsedMinutes = elapsed;
        order.pickedUpAt = pickedUpAt;
        QCOMPARE(order.elapsedText(), elapsedText);
        QCOMPARE(order.pickedUpTimeText(), pickedUpTime);
    }

    void kdsItemLabels_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("spec");
        QTest::addColumn<QString>("specText");
        QTest::newRow("pending") << "pending"
                                 << "大份"
                                 << "大份";
        // The spec is split at commas, each piece is trimmed, and blank pieces are dropped before
        // joining, so the double comma and the trailing one leave no stray separators.
        QTest::newRow("cooking") << "cooking"
                                 << " 大份 , 少辣 ,, "
                                 << "大份 · 少辣";
        QTest::newRow("pick_up") << "pick_up"
                                 << ""
                                 << "";
        QTest::newRow("completed") << "completed"
                                   << ",,"
                                   << "";
        // The full-width comma does not split: the spec stays one piece.
        QTest::newRow("cancel") << "cancel"
                                << "大份，少辣"
                                << "大份，少辣";
        // Status matching is case-sensitive, so this dish does not count as cooking.
        QTest::newRow("unknown") << "COOKING"
                                 << "a,b,c"
                                 << "a · b · c";
    }
    void kdsItemLabels()
    {
        QFETCH(QString, status);
        QFETCH(QString, spec);
        QFETCH(QString, specText);
        const KdsItem item{1, "米饭", spec, 3, 1, status};
        QCOMPARE(item.specText(), specText);
        QCOMPARE(item.isCooking(), status == QLatin1String("cooking"));
        // Completed comes before ordered: one of three portions.
        QCOMPARE(item.progressText(), QStringLiteral("1/3"));
    }

    void orderPageHoldsOrders()
    {
        // The total is independent of the items on the page: one order is held here while the
        // total says 41.
        const OrderPage page{{DishOrder::fromJson(jsonObject(R"({"id": 1})"))}, 41};
        QCOMPARE(page.items.size(), 1);
        QCOMPARE(page.items.first().id, 1);
        QCOMPARE(page.total, 41);
        // The extra parentheses shield the comma between the template arguments from the macro.
        QVERIFY((std::is_same_v<PointRecordPage, Page<DishPointRecord>>));
    }

    void pointRecordReading()
    {
        // The id is not part of the record and is ignored. Points written as the text "-20" are
        // read as a number, sign included.
        QCOMPARE(DishPointRecord::fromJson(jsonObject(R"({"change_type": "spend", "points": "-20",
            "balance_after": 180.0, "note": "订单抵扣", "user_nickname": "小王", "created_at": "2026-12-01 12:00:00",
            "id": 3})")),
                 (DishPointRecord{"spend", -20, 180, "订单抵扣", "小王", "2026-12-01 12:00:00"}));
        // A text that is not a whole number gives 0, so "1.5" is not cut to 1 the way a JSON
        // number with a fraction is in the kitchen order above.
        QCOMPARE(DishPointRecord::fromJson(jsonObject(R"({"change_type": null, "points": "1.5", "balance_after": "x",
            "note": 7})")),
                 (DishPointRecord{"", 0, 0, "7", "", ""}));
    }

    void pointRecordLabels_data()
    {
        QTest::addColumn<QString>("changeType");
        QTest::addColumn<qint64>("points");
        QTest::addColumn<QString>("typeText");
        QTest::addColumn<QString>("signedPoints");
        QTest::newRow("earn") << "earn" << qint64(15) << "消费获得"
                              << "+15";
        QTest::newRow("spend") << "spend" << qint64(-8) << "积分抵扣"
                               << "-8";
        QTest::newRow("refund") << "refund" << qint64(1) << "退款返还"
                                << "+1";
        QTest::newRow("expire") << "expire" << qint64(-100) << "过期作废"
                                << "-100";
        // Zero carries no sign. A plus is added to positive points, and negative ones bring their
        // own minus.
        QTest::newRow("adjust") << "adjust" << qint64(0) << "人工调整"
                                << "0";
        QTest::newRow("unknown") << "gift" << qint64(5) << "积分变动"
                                 << "+5";
        // The type text comes from an exact match of changeType, while the sign comes from the
        // points alone, so an unknown type still shows +5.
        QTest::newRow("capitals are unknown") << "EARN" << qint64(5) << "积分变动"
                                              << "+5";
        QTest::newRow("empty") << "" << qint64(0) << "积分变动"
                               << "0";
    }
    void pointRecordLabels()
    {
        QFETCH(QString, changeType);
        QFETCH(qint64, points);
        QFETCH(QString, typeText);
        QFETCH(QString, signedPoints);
        DishPointRecord record;
        record.changeType = changeType;
        record.points = points;
        QCOMPARE(record.typeText(), typeText);
        QCOMPARE(record.signedPoints(), signedPoints);
    }

    void seckillReading()
    {
        // The fractional limit 2.7 is cut to 2, the unknown key target_type is ignored, and both
        // stamp spellings, with a blank or with T, are read as local time.
        const SeckillEvent event = SeckillEvent::fromJson(jsonObject(R"({"id": 5, "dish_id": 12, "dish_name": "红烧肉",
            "seckill_price": 9.9, "origin_price": 18, "stock": 50, "sold_count": 3, "per_user_limit": 2.7,
            "start_time": "2026-03-09 08:05:00", "end_time": " 2026-03-09T20:00:00 ", "status": "active",
            "target_type": "Dish"})"));
        QCOMPARE(event.id, 5);
        QCOMPARE(event.dishId, 12);
        QCOMPARE(event.dishName, QStringLiteral("红烧肉"));
        QCOMPARE(event.seckillPrice, 9.9);
        QCOMPARE(event.originPrice, 18.0);
        QCOMPARE(event.stock, 50);
        QCOMPARE(event.soldCount, 3);
        QCOMPARE(event.perUserLimit, 2);
        QCOMPARE(event.startTime, std::optional<QDateTime>(local(2026, 3, 9, 8, 5)));
        QCOMPARE(event.endTime, std::optional<QDateTime>(local(2026, 3, 9, 20, 0)));
        QCOMPARE(event.status, QStringLiteral("active"));

        const SeckillEvent nulls = SeckillEvent::fromJson(jsonObject(R"({"id": null, "dish_name": null,
            "seckill_price": null, "status": null, "start_time": null})"));
        // Null counts as absent for numbers, texts and times alike and leaves the defaults in
        // place. For the status that default is pending, not an empty text.
        QCOMPARE(nulls, SeckillEvent{});
        QCOMPARE(nulls.status, QStringLiteral("pending"));
    }

    void seckillTimes_data()
    {
        // The value column holds raw JSON that is pasted into an object, so text rows carry their
        // own quotes and the null, number and object rows do not.
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QDateTime>("expected"); // invalid: none
        QTest::newRow("blank-separated stamp") << QByteArray(R"("2026-03-09 08:05:41")") << local(2026, 3, 9, 8, 5, 41);
        QTest::newRow("ISO with T") << QByteArray(R"("2026-03-09T08:05:00")") << local(2026, 3, 9, 8, 5);
        QTest::newRow("surrounding blanks trimmed")
            << QByteArray(R"("  2026-03-09 08:05:00 ")") << local(2026, 3, 9, 8, 5);
        // A named zone is honoured and converted to the shop's UTC+8: 00:05 UTC is 08:05 there. In
        // the next row 09:05 at +09:00 is the same instant.
        QTest::newRow("UTC zone named") << QByteArray(R"("2026-03-09 00:05:00Z")") << local(2026, 3, 9, 8, 5);
        QTest::newRow("offset named") << QByteArray(R"("2026-03-09T09:05:00+09:00")") << local(2026, 3, 9, 8, 5);
        QTest::newRow("date only") << QByteArray(R"("2026-03-09")") << local(2026, 3, 9, 0, 0);
        QTest::newRow("blanks only") << QByteArray(R"("   ")") << QDateTime();
        QTest::newRow("empty") << QByteArray(R"("")") << QDateTime();
        QTest::newRow("unparsable") << QByteArray(R"("明天")") << QDateTime();
        // A single blank may stand between date and time. Two blanks, or a month without its
        // leading zero, give no time at all.
        QTest::newRow("two blanks") << QByteArray(R"("2026-03-09  08:05:00")") << QDateTime();
        QTest::newRow("month not padded") << QByteArray(R"("2026-3-9 08:05:00")") << QDateTime();
        // Times are lenient where the other fields of the event are strict: a wrong kind gives no
        // time and does not throw.
        QTest::newRow("number gives none without failing") << QByteArray("1773014700") << QDateTime();
        QTest::newRow("object gives none without failing") << QByteArray(R"({"date": "2026-03-09"})") << QDateTime();
        QTest::newRow("null") << QByteArray("null") << QDateTime();
    }
    void seckillTimes()
    {
        QFETCH(QByteArray, value);
        QFETCH(QDateTime, expected);
        const SeckillEvent event = SeckillEvent::fromJson(
            jsonObject(R"({"start_time": )" + value + R"(, "end_time": "2026-03-09 20:00:00"})"));
        QCOMPARE(event.startTime.has_value(), expected.isValid());
        if (expected.isValid()) {
            QCOMPARE(*event.startTime, expected);
            // The expected text is formatted from the local time, so the rows with a zone also
            // prove that the period is shown on the shop's clock.
            QCOMPARE(event.periodZh(),
                     expected.toString(QStringLiteral("M-dd HH:mm")) + QStringLiteral(" ~ 3-09 20:00"));
        } else {
            // The end time is set in every row, yet without a start the period counts as not set.
            QCOMPARE(event.periodZh(), QStringLiteral("未设置时间"));
        }
    }

    // No conversion between kinds takes place here: "5" is refused as an id, although a kitchen
    // order accepts "31". Empty text and false fail too and do not pass for a missing value.
    void seckillWrongKindFails_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("id as text") << QByteArray(R"({"id": "5"})");
        QTest::newRow("dish id as boolean") << QByteArray(R"({"dish_id": true})");
        QTest::newRow("price as text") << QByteArray(R"({"seckill_price": "9.9"})");
        QTest::newRow("regular price as object") << QByteArray(R"({"origin_price": {"value": 18}})");
        QTest::newRow("stock as list") << QByteArray(R"({"stock": [50]})");
        QTest::newRow("sold count as text") << QByteArray(R"({"sold_count": ""})");
        QTest::newRow("per-user limit as boolean") << QByteArray(R"({"per_user_limit": false})");
        QTest::newRow("dish name as number") << QByteArray(R"({"dish_name": 12})");
        QTest::newRow("status as boolean") << QByteArray(R"({"status": true})");
    }
    void seckillWrongKindFails()
    {
        QFETCH(QByteArray, json);
        QVERIFY_THROWS_EXCEPTION(ModelReadError, SeckillEvent::fromJson(jsonObject(json)));
    }

    void seckillLabels_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<double>("price");
        QTest::addColumn<double>("originPrice");
        QTest::addColumn<QString>("subtitle");
        // The regular price appears only when it is above the sale price, so an equal one, a lower
        // one and 0 are all left out.
        QTest::newRow("pending, same regular price") << "pending" << 9.9 << 9.9 << "¥9.90 · 已售 3 / 50";
        // Whole yuan drop the decimals, other prices show two: 12 against 9.90.
        QTest::newRow("active, whole prices") << "active" << 12.0 << 18.0 << "¥12 · 原价 ¥18 · 已售 3 / 50";
        QTest::newRow("finished, regular price with fen")
            << "finished" << 9.9 << 12.5 << "¥9.90 · 原价 ¥12.50 · 已售 3 / 50";
        QTest::newRow("disabled, no regular price") << "disabled" << 0.0 << 0.0 << "¥0 · 已售 3 / 50";
        QTest::newRow("unknown, regular below sale price") << "paused" << 10.0 << 8.0 << "¥10 · 已售 3 / 50";
        QTest::newRow("capitals are unknown, half fen") << "ACTIVE" << 0.125 << 0.0 << "¥0.13 · 已售 3 / 50";
        // Whether a price is whole is judged before rounding: 9.999 is not, so it takes two
        // decimals and rounds to 10.00, while a true 10 reads ¥10.
        QTest::newRow("just below a whole yuan") << "" << 9.999 << 20.0 << "¥10.00 · 原价 ¥20 · 已售 3 / 50";
    }
    void seckillLabels()
    {
        QFETCH(QString, status);
        QFETCH(double, price);
        QFETCH(double, originPrice);
        QFETCH(QString, subtitle);
        SeckillEvent event;
        event.status = status;
        event.seckillPrice = price;
        event.originPrice = originPrice;
        event.soldCount = 3;
        event.stock = 50;
        // The three flags need an exact lower-case match, so ACTIVE, paused and an empty status
        // set none of them.
        QCOMPARE(event.isActive(), status == QLatin1String("active"));
        QCOMPARE(event.isFinished(), status == QLatin1String("finished"));
        QCOMPARE(event.isDisabled(), status == QLatin1String("disabled"));
        QCOMPARE(event.salesZh(), QStringLiteral("已售 3 / 50"));
        QCOMPARE(event.subtitle(), subtitle);
    }

    void seckillPeriod()
    {
        SeckillEvent event;
        QCOMPARE(event.periodZh(), QStringLiteral("未设置时间"));
        event.startTime = local(2026, 3, 9, 8, 5);
        // One end alone is not enough, and clearing the start later brings the notice back: the
        // text is worked out from the current fields on each call.
        QCOMPARE(event.periodZh(), QStringLiteral("未设置时间"));
        event.endTime = local(2026, 11, 30, 20, 0);
        // The month is not padded, while the day and the hour are: 3-09 08:05.
        QCOMPARE(event.periodZh(), QStringLiteral("3-09 08:05 ~ 11-30 20:00"));
        event.startTime.reset();
        QCOMPARE(event.periodZh(), QStringLiteral("未设置时间"));
        // Seconds are cut, not rounded up, and the year is not shown.
        QCOMPARE(SeckillEvent::displayStamp(local(2027, 1, 1, 0, 0, 59)), QStringLiteral("1-01 00:00"));
    }
};

// A core application suffices, as these models need no GUI.
QTEST_GUILESS_MAIN(OperationsModelsTest)
#include "tst_operations_models.moc"
