/*
 * Checks how a whole order is read from JSON and which labels, totals and permitted actions follow
 * from its fields. Reading tests pass JSON through the `order` helper, whereas rule tests set
 * fields on a default-built DishOrder, so that just the fields named in the table vary. Tables
 * list inputs first and expected results last, and the paired slot fetches both by column name.
 * Several rules answer with an optional reason text, where no value means the action is allowed.
 * The last tests reach fields and methods through the meta-object and check the pickup number.
 */
#include "data/models/dish_order.h"
#include "data/models/model_read_error.h"

#include "json_fixture.h"

#include <QMetaMethod>
#include <QMetaProperty>
#include <QTest>

namespace {

// Turns JSON text into an order in one step. Exceptions aren't caught here, so a ModelReadError
// from the reader reaches the caller, as `malformedOrderFails` needs.
DishOrder order(const QByteArray &json)
{
    return DishOrder::fromJson(jsonObject(json));
}

} // namespace

class OrderModelsTest : public QObject
{
    Q_OBJECT
private slots:
    void fullOrderReading()
    {
        // Number and text are interchangeable for many keys: `lock_version` "4" reads as 4, and
        // the numeric `trade_no` and `phone` read as text. The discount keys in the member block
        // are filled on purpose, so that the empty type and 0.0 expected below show they are
        // ignored. The stray 5 among the lines and "x" among the payments aren't objects and are
        // skipped, leaving two lines and one payment.
        const DishOrder o = order(R"({"id": 9007199254740993, "status": "confirmed", "lock_version": "4",
            "trade_no": 20261201001, "pickup_no": "A12", "order_type": "pickup", "total_fee": "88.50",
            "origin_total_fee": 97, "member_discount_fee": 5, "order_discount_fee": "3.2", "round_off_fee": 0.3,
            "order_discount_type": "amount", "order_discount_value": "3.2", "round_off_mode": "jiao",
            "paid_amount": 20, "not_pay": "68.5", "wechat_refundable": 20, "room_name": "", "remark": "少盐",
            "people_count": 3.0, "dining_table_id": "12", "dining_table_name": "A1", "dish_names": "米饭、汤",
            "dish_item_count": 4, "created_at": "2026-12-01 12:00:00", "charge_to_room": true,
            "delivery_status": "pending", "name": "王芳", "phone": 138, "delivery_address": "二号楼",
            "member": {"id": "7", "display_name": " 王芳 ", "phone": "138", "level_name": "金卡", "member_point": 50,
                       "dish_member_discount_type": "percent", "dish_member_discount_value": 85},
            "dish_order_items": [{"id": 1, "quantity": 2}, 5, {"id": 2, "quantity": 1, "status": "cancel"}],
            "pay_records": [{"id": 3, "amount": 20, "payment_method": "cash"}, "x"]})");
        QCOMPARE(o.id, 9007199254740993LL);
        QCOMPARE(o.lockVersion, 4);
        QCOMPARE(o.tradeNo, QStringLiteral("20261201001"));
        QCOMPARE(o.totalFee, 88.5);
        QCOMPARE(o.orderDiscountFee, 3.2);
        // Comparing with a filled optional checks presence and value together, without
        // dereferencing an optional that may be empty.
        QCOMPARE(o.orderDiscountType, std::optional<QString>(QStringLiteral("amount")));
        QCOMPARE(o.orderDiscountValue, std::optional<double>(3.2));
        QCOMPARE(o.roundOffMode, std::optional<QString>(QStringLiteral("jiao")));
        QCOMPARE(o.notPay, 68.5);
        QCOMPARE(o.peopleCount, 3);
        QCOMPARE(o.diningTableId, std::optional<qint64>(12));
        QCOMPARE(o.phone, QStringLiteral("138"));
        QVERIFY(o.chargeToRoom);
        QVERIFY(o.member.has_value());
        QCOMPARE(o.member->id, 7);
        // The padding in " 王芳 " is trimmed off.
        QCOMPARE(o.member->displayName, QStringLiteral("王芳"));
        QCOMPARE(o.member->levelName, QStringLiteral("金卡"));
        QCOMPARE(o.member->memberPoint, 50);
        // The order's member block carries no discount.
        QCOMPARE(o.member->dishMemberDiscountType, QString());
        QCOMPARE(o.member->dishMemberDiscountValue, 0.0);
        QCOMPARE(o.dishOrderItems.size(), 2);
        // The line with status "cancel" stays in `dishOrderItems` but is left out of the active
        // ones, so a caller has to choose which of the two it means.
        QCOMPARE(o.activeItems().size(), 1);
        QCOMPARE(o.payRecords.size(), 1);
        QCOMPARE(o.payRecords[0].methodZh(), QStringLiteral("现金"));
    }

    void emptyOrderIsAPendingDineInOrder()
    {
        // With no keys at all the reader falls back to status "pending" and type "hall_food". The
        // optional fields stay unset rather than becoming 0 or empty text, because
        // `hasManualDiscount` depends on that difference.
        const DishOrder o = order("{}");
        QCOMPARE(o.status, QStringLiteral("pending"));
        QCOMPARE(o.orderType, QStringLiteral("hall_food"));
        QVERIFY(o.isPending());
        QVERIFY(o.needsDiningTable());
        QVERIFY(!o.member.has_value());
        QVERIFY(!o.diningTableId.has_value());
        QVERIFY(!o.orderDiscountType.has_value());
        QVERIFY(!o.orderDiscountValue.has_value());
        QVERIFY(!o.roundOffMode.has_value());
        QCOMPARE(o.statusZh(), QStringLiteral("待下单"));
        // With neither a table nor a room name, the label falls back to the order type.
        QCOMPARE(o.tableLabel(), QStringLiteral("堂食"));
        QCOMPARE(o.dishQuantity(), 0);
        QVERIFY(o.canVoid());
        QVERIFY(!o.memberLockReason().has_value());
    }

    void optionalDiscountFields_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("valuePresent");
        // Where `valuePresent` is false, this column is a placeholder and isn't compared.
        QTest::addColumn<double>("value");
        QTest::addColumn<bool>("manualDiscount");
        QTest::newRow("nothing set") << QByteArray(R"({})") << false << 0.0 << false;
        QTest::newRow("nulls") << QByteArray(R"({"order_discount_type": null, "order_discount_value": null,
                                                 "round_off_mode": null})")
                               << false << 0.0 << false;
        // A key with unreadable text still counts as present, with value 0. A value on its own,
        // without a type or round-off mode, doesn't make a manual discount.
        QTest::newRow("unparsable value is 0, not none")
            << QByteArray(R"({"order_discount_value": "abc"})") << true << 0.0 << false;
        QTest::newRow("value as text") << QByteArray(
            R"({"order_discount_type": "percent", "order_discount_value": "90"})")
                                       << true << 90.0 << true;
        // Presence decides here, not content: "" is a set type, while null in the row above is
        // none.
        QTest::newRow("empty discount type still counts")
            << QByteArray(R"({"order_discount_type": ""})") << false << 0.0 << true;
        // Rounding the total by hand counts as a manual discount even when no discount type is
        // set.
        QTest::newRow("round-off only") << QByteArray(R"({"round_off_mode": "yuan"})") << false << 0.0 << true;
    }
    void optionalDiscountFields()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, valuePresent);
        QFETCH(double, value);
        QFETCH(bool, manualDiscount);
        const DishOrder o = order(json);
        QCOMPARE(o.orderDiscountValue.has_value(), valuePresent);
        // Dereferencing an empty optional is undefined, so the value is read just for the rows
        // that have one.
        if (valuePresent)
            QCOMPARE(*o.orderDiscountValue, value);
        QCOMPARE(o.hasManualDiscount(), manualDiscount);
    }

    void memberBlock_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("present");
        QTest::addColumn<QString>("displayName");
        // A member of the wrong kind means no member and the order still loads, whereas a wrongly
        // typed list of lines or payments throws.
        QTest::newRow("text") << QByteArray(R"({"member": "王芳"})") << false << QString();
        QTest::newRow("number") << QByteArray(R"({"member": 7})") << false << QString();
        QTest::newRow("list") << QByteArray(R"({"member": [{"id": 7}]})") << false << QString();
        QTest::newRow("null") << QByteArray(R"({"member": null})") << false << QString();
        // The name is trimmed before it is judged empty, but the phone that replaces it keeps its
        // spaces.
        QTest::newRow("blank display name falls back to the phone")
            << QByteArray(R"({"member": {"display_name": "   ", "phone": " 138 "}})") << true
            << QStringLiteral(" 138 ");
        // `real_name` and `nickname` have no effect in an order's member block; the phone is used
        // although both are filled.
        QTest::newRow("member answer keys are not read here")
            << QByteArray(R"({"member": {"real_name": "王芳", "nickname": "小王", "phone": "138"}})") << true
            << QStringLiteral("138");
        // An object without keys still makes a member, so callers can't rely on a member having a
        // name.
        QTest::newRow("empty object") << QByteArray(R"({"member": {}})") << true << QString();
    }
    void memberBlock()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, present);
        QFETCH(QString, displayName);
        const DishOrder o = order(json);
        QCOMPARE(o.member.has_value(), present);
        if (present)
            QCOMPARE(o.member->displayName, displayName);
    }

    void fallbackKeys_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("riderName");
        QTest::addColumn<QString>("taskStatus");
        // When both forms are sent, the flat key beats the nested object: 李师傅 over 张, "accepted"
        // over "pending".
        QTest::newRow("flat keys") << QByteArray(R"({"rider_name": "李师傅", "rider": {"name": "张"},
                                                     "delivery_task_status": "accepted", "delivery_task": {"status": "pending"}})")
                                   << "李师傅"
                                   << "accepted";
        // An empty flat value is treated like a missing one, so the nested object gets its turn.
        QTest::newRow("empty flat, inner object") << QByteArray(
            R"({"rider_name": "", "rider": {"name": "张师傅"}, "delivery_task": {"status": "picked_up"}})")
                                                  << "张师傅"
                                                  << "picked_up";
        // The nested value is converted to text as well, so the number 5 becomes "5".
        QTest::newRow("null flat, inner number") << QByteArray(R"({"rider_name": null, "rider": {"name": 5}})") << "5"
                                                 << "";
        // Text where an object belongs is not taken as the name or status, and it doesn't throw.
        QTest::newRow("object key is a text") << QByteArray(R"({"rider": "张师傅", "delivery_task": "pending"})") << ""
                                              << "";
        QTest::newRow("inner key missing") << QByteArray(R"({"rider": {}, "delivery_task": {"state": "x"}})") << ""
                                           << "";
        QTest::newRow("nothing") << QByteArray(R"({})") << ""
                                 << "";
    }
    void fallbackKeys()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, riderName);
        QFETCH(QString, taskStatus);
        const DishOrder o = order(json);
        QCOMPARE(o.riderName, riderName);
        QCOMPARE(o.deliveryTaskStatus, taskStatus);
        // A rider task exists exactly when its status isn't empty. A rider's name alone doesn't
        // create one: the row with the name "5" has no task.
        QCOMPARE(o.hasRiderTask(), !taskStatus.isEmpty());
    }

    void malformedOrderFails_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("lines object") << QByteArray(R"({"dish_order_items": {"id": 1}})");
        // Empty text is not the same as a missing list. A missing key gives an order without
        // lines, this one throws.
        QTest::newRow("lines text") << QByteArray(R"({"dish_order_items": ""})");
        QTest::newRow("pay records object") << QByteArray(R"({"pay_records": {"id": 1}})");
        // The error comes from reading the line and passes through the order's reader, so one
        // malformed line rejects the whole order. Dropping it quietly would leave an order with
        // fewer dishes than its total covers.
        QTest::newRow("line's combo rows object") << QByteArray(R"({"dish_order_items": [{"combo_items": {}}]})");
        QTest::newRow("line's value ids number") << QByteArray(R"({"dish_order_items": [{"attribute_value_ids": 3}]})");
    }
    void malformedOrderFails()
    {
        QFETCH(QByteArray, json);
        QVERIFY_THROWS_EXCEPTION(ModelReadError, order(json));
    }

    void statusVocabulary_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("label");
        // Flags in order: closed, editDishes, manualDiscount, chargeCard.
        QTest::addColumn<QList<bool>>("flags");
        QTest::addColumn<QString>("memberLock"); // "" when a member may be attached
        QTest::newRow("pending") << "pending"
                                 << "待下单" << QList<bool>{false, true, true, false} << "";
        QTest::newRow("confirmed") << "confirmed"
                                   << "已下单" << QList<bool>{false, true, true, true} << "";
        // Once payment is taken the dishes are locked, but a manual discount and a card charge are
        // still possible.
        QTest::newRow("checkouted") << "checkouted"
                                    << "已收款" << QList<bool>{false, false, true, true} << "已收款，不能挂会员";
        // "delivery" allows none of the four actions yet isn't closed. A false closed flag
        // therefore doesn't mean that the order can be edited.
        QTest::newRow("delivery") << "delivery"
                                  << "配送中" << QList<bool>{false, false, false, false}
                                  << "当前状态（配送中）不能挂会员";
        // A completed order isn't closed in the sense of `isClosedStatus`; the true rows are
        // cancel, refunding and refunded. Code that wants finished orders has to test
        // `isCompleted` as well.
        QTest::newRow("completed") << "completed"
                                   << "已完成" << QList<bool>{false, false, false, false} << "已结账，不能挂会员";
        QTest::newRow("cancel") << "cancel"
                                << "已取消" << QList<bool>{true, false, false, false} << "订单已取消，不能挂会员";
        QTest::newRow("refunding") << "refunding"
                                   << "退款中" << QList<bool>{true, false, false, false} << "退款中，不能挂会员";
        QTest::newRow("refunded") << "refunded"
                                  << "已退款" << QList<bool>{true, false, false, false} << "订单已退款，不能挂会员";
        // An unknown status permits nothing, and its raw key appears in both the label and the
        // lock reason. A newly introduced status therefore starts out locked.
        QTest::newRow("unknown") << "archived"
                                 << "archived" << QList<bool>{false, false, false, false}
                                 << "当前状态（archived）不能挂会员";
        QTest::newRow("empty") << ""
                               << "" << QList<bool>{false, false, false, false} << "当前状态（）不能挂会员";
    }
    void statusVocabulary()
    {
        QFETCH(QString, status);
        QFETCH(QString, label);
        QFETCH(QList<bool>, flags);
        QFETCH(QString, memberLock);
        // Nothing but the status is set, so the flags show what the status gives on its own, next
        // to default amounts and no rider task.
        DishOrder o;
        o.status = status;
        QCOMPARE(o.statusZh(), label);
        QCOMPARE(o.isPending(), status == QLatin1String("pending"));
        QCOMPARE(o.isConfirmed(), status == QLatin1String("confirmed"));
        QCOMPARE(o.isCheckouted(), status == QLatin1String("checkouted"));
        QCOMPARE(o.isCompleted(), status == QLatin1String("completed"));
        QCOMPARE(o.isCancelled(), status == QLatin1String("cancel"));
        QCOMPARE(o.isClosedStatus(), flags[0]);
        QCOMPARE(o.canEditDishes(), flags[1]);
        QCOMPARE(o.canManualDiscount(), flags[2]);
        QCOMPARE(o.canChargeCard(), flags[3]);
        // An empty column stands for "no reason", and `value_or` would also hide a reason that is
        // present but empty. The `has_value` check after it tells the two apart.
        QCOMPARE(o.memberLockReason().value_or(QString()), memberLock);
        QCOMPARE(o.memberLockReason().has_value(), !memberLock.isEmpty());
    }

    void tableLabel_data()
    {
        QTest::addColumn<QString>("orderType");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("room");
        QTest::addColumn<QString>("label");
        // Names are tried in the order table, room, order type. The table wins even on a room
        // service order.
        QTest::newRow("table name wins") << "room_service"
                                         << "A1"
                                         << "8201"
                                         << "A1";
        QTest::newRow("room name next") << "room_service"
                                        << ""
                                        << "8201"
                                        << "8201";
        QTest::newRow("hall_food") << "hall_food"
                                   << ""
                                   << ""
                                   << "堂食";
        QTest::newRow("takeout") << "takeout"
                                 << ""
                                 << ""
                                 << "外卖";
        QTest::newRow("pickup") << "pickup"
                                << ""
                                << ""
                                << "外带";
        QTest::newRow("room_service") << "room_service"
                                      << ""
                                      << ""
                                      << "送餐到房";
        // An unknown order type is shown by its key, so the label isn't blank.
        QTest::newRow("unknown") << "buffet"
                                 << ""
                                 << ""
                                 << "buffet";
    }
    void tableLabel()
    {
        QFETCH(QString, orderType);
        QFETCH(QString, table);
        QFETCH(QString, room);
        QFETCH(QString, label);
        DishOrder o;
        o.orderType = orderType;
        o.diningTableName = table;
        o.roomName = room;
        QCOMPARE(o.tableLabel(), label);
        // The three predicates follow the order type alone. The room service order with table A1
        // still doesn't need a dining table.
        QCOMPARE(o.needsDiningTable(), orderType == QLatin1String("hall_food"));
        QCOMPARE(o.isTakeout(), orderType == QLatin1String("takeout"));
        QCOMPARE(o.isRoomService(), orderType == QLatin1String("room_service"));
    }

    void deliveryStatusLabels_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("pending") << "pending"
                                 << "待接单" << false;
        // Waiting to be made still counts as not accepted; acceptance starts with "preparing" and
        // holds through "delivered".
        QTest::newRow("pending_prepare") << "pending_prepare"
                                         << "待制作" << false;
        QTest::newRow("preparing") << "preparing"
                                   << "制作中" << true;
        QTest::newRow("prepared") << "prepared"
                                  << "待取餐" << true;
        QTest::newRow("delivering") << "delivering"
                                    << "配送中" << true;
        QTest::newRow("delivered") << "delivered"
                                   << "已送达" << true;
        // An unknown delivery status gives an empty label, unlike an unknown order status, which
        // is shown as it came. It doesn't count as accepted either.
        QTest::newRow("unknown") << "lost"
                                 << "" << false;
        QTest::newRow("empty") << ""
                               << "" << false;
    }
    void deliveryStatusLabels()
    {
        QFETCH(QString, status);
        QFETCH(QString, label);
        QFETCH(bool, accepted);
        DishOrder o;
        o.deliveryStatus = status;
        QCOMPARE(o.deliveryStatusZh(), label);
        QCOMPARE(o.acceptedByShop(), accepted);
    }

    void riderTaskLabels_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("label");
        // The same key can read differently by field: "pending" is 待骑手接单 for a rider task but 待接单
        // for a delivery status, and "completed" is 配送完成 here but 已完成 for an order. The label
        // tables can't be merged.
        QTest::newRow("pending") << "pending"
                                 << "待骑手接单";
        QTest::newRow("accepted") << "accepted"
                                  << "骑手已接单";
        QTest::newRow("picking_up") << "picking_up"
                                    << "骑手取货中";
        QTest::newRow("picked_up") << "picked_up"
                                   << "骑手已取货";
        QTest::newRow("delivering") << "delivering"
                                    << "配送中";
        QTest::newRow("delivered") << "delivered"
                                   << "已送达";
        QTest::newRow("completed") << "completed"
                                   << "配送完成";
        QTest::newRow("cancelled") << "cancelled"
                                   << "配送已取消";
        // Unknown task statuses have no label. They still count as a rider task, since
        // `hasRiderTask` asks just whether the status is empty.
        QTest::newRow("unknown") << "failed"
                                 << "";
        QTest::newRow("none") << ""
                              << "";
    }
    void riderTaskLabels()
    {
        QFETCH(QString, status);
        QFETCH(QString, label);
        DishOrder o;
        o.deliveryTaskStatus = status;
        QCOMPARE(o.deliveryTaskStatusZh(), label);
    }

    void takeoutActions_data()
    {
        QTest::addColumn<QString>("orderType");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("deliveryStatus");
        QTest::addColumn<QString>("taskStatus");
        QTest::addColumn<bool>("canAccept");
        QTest::addColumn<bool>("canCallRider");
        QTest::newRow("new takeout") << "takeout"
                                     << "pending"
                                     << "pending"
                                     << "" << true << false;
        // Both actions can be open at once. Accepting depends on the delivery status and calling a
        // rider on the order status, so a paid order may call a rider before the shop accepts.
        QTest::newRow("paid, waiting to be made") << "takeout"
                                                  << "checkouted"
                                                  << "pending_prepare"
                                                  << "" << true << true;
        QTest::newRow("preparing can no longer be accepted") << "takeout"
                                                             << "checkouted"
                                                             << "preparing"
                                                             << "" << false << true;
        QTest::newRow("delivery without rider task") << "takeout"
                                                     << "delivery"
                                                     << "delivering"
                                                     << "" << false << true;
        // Differs from the row above by the task status alone, which shows that an existing task
        // is what blocks the second call.
        QTest::newRow("rider task exists") << "takeout"
                                           << "delivery"
                                           << "delivering"
                                           << "accepted" << false << false;
        // The check is whether a task was ever recorded, not whether it is still running.
        // `voidLockReason` treats the same status the other way: a cancelled task no longer stands
        // in the way of voiding.
        QTest::newRow("cancelled rider task still blocks a call") << "takeout"
                                                                  << "checkouted"
                                                                  << "prepared"
                                                                  << "cancelled" << false << false;
        // An empty delivery status counts as not yet accepted. A rider can't be called because the
        // order is neither checked out nor out for delivery.
        QTest::newRow("confirmed cannot call a rider") << "takeout"
                                                       << "confirmed"
                                                       << ""
                                                       << "" << true << false;
        // Nothing in the delivery status prevents accepting here; the closed order status does.
        QTest::newRow("closed order") << "takeout"
                                      << "refunding"
                                      << ""
                                      << "" << false << false;
        QTest::newRow("cancelled order") << "takeout"
                                         << "cancel"
                                         << "pending"
                                         << "" << false << false;
        // Paid and without a task, so as a takeout this order could call a rider; its type rules
        // out both actions.
        QTest::newRow("not a takeout order") << "pickup"
                                             << "checkouted"
                                             << ""
                                             << "" << false << false;
    }
    void takeoutActions()
    {
        QFETCH(QString, orderType);
        QFETCH(QString, status);
        QFETCH(QString, deliveryStatus);
        QFETCH(QString, taskStatus);
        QFETCH(bool, canAccept);
        QFETCH(bool, canCallRider);
        DishOrder o;
        o.orderType = orderType;
        o.status = status;
        o.deliveryStatus = deliveryStatus;
        o.deliveryTaskStatus = taskStatus;
        QCOMPARE(o.canAcceptOrder(), canAccept);
        QCOMPARE(o.canCallRider(), canCallRider);
    }

    void dishQuantity_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<qint64>("quantity");
        // An order that arrives without its lines, as in a list, uses the count sent with it.
        QTest::newRow("list row without lines") << QByteArray(R"({"dish_item_count": 3})") << qint64(3);
        // Once lines are present they replace the sent count: 9 is ignored and the cancelled 2 is
        // skipped, leaving 3.
        QTest::newRow("cancelled lines left out")
            << QByteArray(R"({"dish_item_count": 9, "dish_order_items": [{"quantity": 2, "status": "cancel"},
                                                                        {"quantity": 3, "status": "cooking"}]})")
            << qint64(3);
        // The fallback depends on having no lines at all, not on a sum of 0. Testing the sum would
        // bring back the 9 for an order whose dishes were all cancelled.
        QTest::newRow("only cancelled lines")
            << QByteArray(R"({"dish_item_count": 9, "dish_order_items": [{"quantity": 2, "status": "cancel"}]})")
            << qint64(0);
        // 1 + 2 + 4 = 7. The first line has no status and so reads as "pending", which counts.
        QTest::newRow("every other status counts")
            << QByteArray(R"({"dish_order_items": [{"quantity": 1}, {"quantity": 2, "status": "pick_up"},
                                                   {"quantity": 4, "status": "completed"}]})")
            << qint64(7);
    }
    void dishQuantity()
    {
        QFETCH(QByteArray, json);
        QFETCH(qint64, quantity);
        QCOMPARE(order(json).dishQuantity(), quantity);
    }

    void originTotal_data()
    {
        QTest::addColumn<double>("originTotalFee");
        QTest::addColumn<double>("totalFee");
        QTest::addColumn<double>("memberDiscount");
        QTest::addColumn<double>("orderDiscount");
        QTest::addColumn<double>("roundOff");
        QTest::addColumn<double>("expected");
        // A positive sent total is used as it is, even though the parts here add up to 97.
        QTest::newRow("sent by the back-end") << 100.0 << 88.5 << 5.0 << 3.2 << 0.3 << 100.0;
        // 88.5 + 5 + 3.2 + 0.3 = 97: the discounts and the round-off are added back to what is
        // charged.
        QTest::newRow("rebuilt from the discounts") << 0.0 << 88.5 << 5.0 << 3.2 << 0.3 << 97.0;
        // In doubles 0.1 + 0.2 is 0.30000000000000004; the expected total is the plain amount of
        // 0.3.
        QTest::newRow("rebuilt and rounded") << 0.0 << 0.1 << 0.2 << 0.0 << 0.0 << 0.3;
        // Zero and below both mean that no total was sent, so it is rebuilt as 10 + 0 + 0 + 0.
        QTest::newRow("negative sent value ignored") << -1.0 << 10.0 << 0.0 << 0.0 << 0.0 << 10.0;
        QTest::newRow("nothing") << 0.0 << 0.0 << 0.0 << 0.0 << 0.0 << 0.0;
    }
    void originTotal()
    {
        QFETCH(double, originTotalFee);
        QFETCH(double, totalFee);
        QFETCH(double, memberDiscount);
        QFETCH(double, orderDiscount);
        QFETCH(double, roundOff);
        QFETCH(double, expected);
        DishOrder o;
        o.originTotalFee = originTotalFee;
        o.totalFee = totalFee;
        o.memberDiscountFee = memberDiscount;
        o.orderDiscountFee = orderDiscount;
        o.roundOffFee = roundOff;
        QCOMPARE(o.originTotal(), expected);
    }

    void offlineRefundPart_data()
    {
        QTest::addColumn<double>("wechatRefundable");
        QTest::addColumn<double>("amount");
        QTest::addColumn<double>("offline");
        // 50 to refund less 30 that can go back online leaves 20 to hand back another way.
        QTest::newRow("part goes back through WeChat") << 30.0 << 50.0 << 20.0;
        // 50 - 80 would be -30; the result stops at 0 when the online part covers everything.
        QTest::newRow("all through WeChat") << 80.0 << 50.0 << 0.0;
        // Without the floor at 0, subtracting -5 would ask for 55, more than the refund itself.
        QTest::newRow("negative refundable counts as 0") << -5.0 << 50.0 << 50.0;
        QTest::newRow("nothing refundable online") << 0.0 << 12.5 << 12.5;
        // A negative amount gives 0, so the caller isn't told to take money in.
        QTest::newRow("negative amount") << 30.0 << -10.0 << 0.0;
        QTest::newRow("difference rounded to fen") << 3.3 << 10.1 << 6.8;
    }
    void offlineRefundPart()
    {
        QFETCH(double, wechatRefundable);
        QFETCH(double, amount);
        QFETCH(double, offline);
        DishOrder o;
        o.wechatRefundable = wechatRefundable;
        QCOMPARE(o.offlineRefundPart(amount), offline);
    }

    void refundAndRoomCharge_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<double>("paid");
        QTest::addColumn<double>("notPay");
        QTest::addColumn<bool>("chargedToRoom");
        QTest::addColumn<bool>("canRefund");
        QTest::addColumn<bool>("canRoomCharge");
        // Being checked out isn't enough for a refund; something must have been paid.
        QTest::newRow("checked out, nothing paid") << "checkouted" << 0.0 << 0.0 << false << false << false;
        // Refund and room charge aren't exclusive: the 10 paid can be returned while the 5 still
        // owed can go to the room.
        QTest::newRow("checked out, paid, still owing") << "checkouted" << 10.0 << 5.0 << false << true << true;
        QTest::newRow("completed, paid") << "completed" << 10.0 << 0.0 << false << true << false;
        QTest::newRow("confirmed, owing") << "confirmed" << 0.0 << 30.0 << false << false << true;
        // The same order as the row above apart from the flag, so the balance can't be put on the
        // room a second time.
        QTest::newRow("confirmed, already on the room") << "confirmed" << 0.0 << 30.0 << true << false << false;
        // 30 was paid, but a confirmed order can't be refunded; that needs the status checked out
        // or completed.
        QTest::newRow("confirmed, nothing owed") << "confirmed" << 30.0 << 0.0 << false << false << false;
        // Owing money isn't enough either: a pending order can't be charged to the room.
        QTest::newRow("pending, owing") << "pending" << 0.0 << 30.0 << false << false << false;
        // The paid amount remains on a refunded order, so the status has to be what stops a second
        // refund.
        QTest::newRow("refunded") << "refunded" << 30.0 << 0.0 << false << false << false;
    }
    void refundAndRoomCharge()
    {
        QFETCH(QString, status);
        QFETCH(double, paid);
        QFETCH(double, notPay);
        QFETCH(bool, chargedToRoom);
        QFETCH(bool, canRefund);
        QFETCH(bool, canRoomCharge);
        DishOrder o;
        o.status = status;
        o.paidAmount = paid;
        o.notPay = notPay;
        o.chargeToRoom = chargedToRoom;
        QCOMPARE(o.canRefund(), canRefund);
        QCOMPARE(o.canRoomCharge(), canRoomCharge);
    }

    void voidLockReason_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<double>("paid");
        QTest::addColumn<bool>("chargedToRoom");
        QTest::addColumn<QString>("taskStatus");
        QTest::addColumn<QString>("reason"); // "" when the order may be voided
        QTest::newRow("pending, nothing paid") << "pending" << 0.0 << false << ""
                                               << "";
        QTest::newRow("confirmed, nothing paid") << "confirmed" << 0.0 << false << ""
                                                 << "";
        // Paid, charged to the room and with a rider all at once, yet the reply is that it is
        // already void. This reason has to be tested first, or staff would be sent to undo things
        // on a dead order.
        QTest::newRow("already voided") << "cancel" << 10.0 << true << "accepted"
                                        << "该订单已作废，无需重复操作";
        // Also has 10 paid, so the completed check must come before the payment check. The two
        // messages name different ways back: reopening the bill here, withdrawing the payment
        // there.
        QTest::newRow("completed") << "completed" << 10.0 << false << ""
                                   << "已结账：先用「反结账」撤回，再作废";
        // The status alone gives this reason, even with a paid amount of 0.
        QTest::newRow("checked out") << "checkouted" << 0.0 << false << ""
                                     << "已收款：先在「收款记录」里撤销收款，再作废";
        // The smallest amount, one fen, already blocks voiding although the status would allow it.
        QTest::newRow("pending with 0.01 paid") << "pending" << 0.01 << false << ""
                                                << "已收款：先在「收款记录」里撤销收款，再作废";
        QTest::newRow("refunding") << "refunding" << 0.0 << false << ""
                                   << "当前状态不允许作废，仅未下单或已确认的订单可作废";
        QTest::newRow("unknown status") << "delivery" << 0.0 << false << ""
                                        << "当前状态不允许作废，仅未下单或已确认的订单可作废";
        QTest::newRow("room-charged") << "confirmed" << 0.0 << true << ""
                                      << "已挂房账：先在客房账单中处理";
        QTest::newRow("rider called") << "confirmed" << 0.0 << false << "pending"
                                      << "已呼叫骑手：先处理配送任务";
        // A cancelled task no longer blocks, while the "pending" one two rows up does. Testing
        // `hasRiderTask` alone would lock this order.
        QTest::newRow("rider task cancelled") << "confirmed" << 0.0 << false << "cancelled"
                                              << "";
        // With both obstacles present the room charge is reported, and the rider would come up
        // once that is settled.
        QTest::newRow("room charge before rider") << "pending" << 0.0 << true << "accepted"
                                                  << "已挂房账：先在客房账单中处理";
    }
    void voidLockReason()
    {
        QFETCH(QString, status);
        QFETCH(double, paid);
        QFETCH(bool, chargedToRoom);
        QFETCH(QString, taskStatus);
        QFETCH(QString, reason);
        DishOrder o;
        // Fixed for the whole table, so rows with a rider task describe a takeout order; the type
        // isn't an input under test.
        o.orderType = QStringLiteral("takeout");
        o.status = status;
        o.paidAmount = paid;
        o.chargeToRoom = chargedToRoom;
        o.deliveryTaskStatus = taskStatus;
        QCOMPARE(o.voidLockReason().value_or(QString()), reason);
        QCOMPARE(o.voidLockReason().has_value(), !reason.isEmpty());
        // `canVoid` has to agree with the reason in each row, so a button and its explanation
        // can't contradict each other.
        QCOMPARE(o.canVoid(), reason.isEmpty());
    }

    // The views read fields and call labels through the meta-object, as QML does.
    void fieldsAndLabelsReachableByName()
    {
        // The id is again 2^53 + 1, to show that it also survives the trip through QVariant
        // unrounded.
        const DishOrder o = order(R"({"trade_no": "T1", "id": 9007199254740993, "status": "refunded",
                                      "dish_order_items": [{"status": "cooking"}]})");
        const QMetaObject &meta = DishOrder::staticMetaObject;
        // A name that isn't a declared property gives index -1, and reading that yields an invalid
        // QVariant, so the comparison fails instead of crashing. `readOnGadget` is the form for
        // value types that aren't QObjects.
        QCOMPARE(meta.property(meta.indexOfProperty("tradeNo")).readOnGadget(&o), QVariant(QStringLiteral("T1")));
        QCOMPARE(meta.property(meta.indexOfProperty("id")).readOnGadget(&o), QVariant(9007199254740993LL));
        QString label;
        // Methods are looked up by full signature, so the parentheses are part of the name. The
        // cast is needed because `invokeOnGadget` takes a non-const pointer; `statusZh` is
        // callable on a const order, so `o` isn't changed. The call returns false if the method
        // isn't found, and otherwise writes the result into `label`.
        QVERIFY(meta.method(meta.indexOfMethod("statusZh()"))
                    .invokeOnGadget(const_cast<DishOrder *>(&o), Q_RETURN_ARG(QString, label)));
        QCOMPARE(label, QStringLiteral("已退款"));

        // Refers to the line inside `o`, so `o` must outlive it. The line type needs its own
        // meta-object, and its "cooking" must give the dish label rather than an order label.
        const DishOrderItem &line = o.dishOrderItems.first();
        const QMetaObject &lineMeta = DishOrderItem::staticMetaObject;
        QVERIFY(lineMeta.method(lineMeta.indexOfMethod("statusZh()"))
                    .invokeOnGadget(const_cast<DishOrderItem *>(&line), Q_RETURN_ARG(QString, label)));
        QCOMPARE(label, QStringLiteral("制作中"));
    }

    void pickupNumber()
    {
        // A null pickup number counts as none, and a numeric one is kept as text, since values
        // such as "A12" aren't numbers.
        QVERIFY(order(R"({"pickup_no": "A12"})").hasPickupNo());
        QVERIFY(!order(R"({"pickup_no": null})").hasPickupNo());
        QCOMPARE(order(R"({"pickup_no": 12})").pickupNo, QStringLiteral("12"));
    }
};

// This program has its own main, so it is built as a separate executable from the order line
// tests.
QTEST_GUILESS_MAIN(OrderModelsTest)
#include "tst_order_models.moc"
