/*
 * Checks what happens to an order when its lines are added, changed, removed, given back or
 * reprinted, and how dishes are marked sold out or searched for. An operation first decides from
 * the state at hand whether it may run; if not, it sends nothing. Otherwise it sends its write,
 * and a write to the lines of an open order is followed by a re-read of that order. The back end
 * is a queue of prepared answers, so the tests mainly compare three things: the requests in order,
 * the message, and the state left behind.
 */
#include "pos_rig.h"
#include "state/pos_lines.h"

using namespace PosPaths;

namespace {

// A dish with one option, 甜度, whose value has id 11. With it among the loaded dishes,
// changeQuantity() can tell that a line of dish 9 without option values cannot be added again as
// it was.
const QJsonObject kSpecDish{
    {"id", 9},
    {"name", "奶茶"},
    {"dish_attributes",
     QJsonArray{QJsonObject{{"id", 1},
                            {"name", "甜度"},
                            {"dish_attribute_values", QJsonArray{QJsonObject{{"id", 11}, {"name", "少糖"}}}}}}}};

// Builds the JSON of one order line of dish 7. Fields in extra replace or join the basic ones: a
// dish_id of 9 there makes it a line of dish 9. Without extra there are no option values and no
// set-meal choices, which the refusal rows of changeQuantity rely on.
QJsonObject line(qint64 id, qint64 quantity, const QJsonObject &extra = {})
{
    return PosJson::with({{"id", id}, {"dish_id", 7}, {"dish_name", "宫保鸡丁"}, {"quantity", quantity}}, extra);
}

// Every value `busy` took, in order, starting with the value at the call.
struct BusyTrace
{
    QList<bool> values;
    QMetaObject::Connection connection;
    explicit BusyTrace(PosNotifier *pos)
    {
        values << pos->busy();
        // stateChanged also comes for changes that leave busy alone, so equal neighbours are
        // skipped: false, true, true, false is kept as false, true, false. The slot writes through
        // this object, which therefore has to stay where it is while connected.
        connection = QObject::connect(pos, &PosNotifier::stateChanged, pos, [this, pos] {
            if (pos->busy() != values.last())
                values << pos->busy();
        });
    }
    // The notifier can outlive the trace, as it does in the test below, and the slot must not run
    // on a destroyed object.
    ~BusyTrace() { QObject::disconnect(connection); }
};

} // namespace

// In the data rows, log lists the expected requests in order and an empty toast means no message.
// More answers are queued than a row needs, so a request too many shows up in the log.
class PosLinesTest : public QObject
{
    Q_OBJECT
private slots:
    // A dish tapped with no current order: a takeaway order is opened, then the line is added;
    // `busy` stays on across all of it, and both messages come in order.
    void addDishWithoutOrderOpensTakeaway()
    {
        PosRig rig;
        rig.started();
        // The three special fields reappear below: the pickup number in both messages, the missing
        // table as a field left out of the line's request, and lock version 2 in that same
        // request.
        const QJsonObject opened = PosJson::order(
            50,
            {{"order_type", "pickup"}, {"pickup_no", "A012"}, {"dining_table_id", QJsonValue()}, {"lock_version", 2}});
        rig.backend.enqueue("POST", orders, FakeAnswer::ok(opened));
        rig.backend.enqueue("GET", tables, FakeAnswer::ok(QJsonArray{}));
        rig.backend.enqueue("GET", orders, FakeAnswer::ok(QJsonArray{opened}));
        rig.backend.enqueue("POST", items, FakeAnswer::ok().after(100));
        rig.backend.enqueue("GET", order(50), FakeAnswer::ok(opened));
        QSignalSpy raised(rig.pos.get(), &PosNotifier::toastRaised);
        BusyTrace busy(rig.pos.get());

        finish(rig.pos->lines().addDish(Dish::fromJson(PosJson::dish(7, "宫保鸡丁"))));
        // Opening the takeaway order refreshes the tables and the held orders before the line is
        // sent. The line has to wait for the opening in any case, as it needs the id and lock
        // version that come back from it.
        QCOMPARE(rig.log(), QStringList({"POST /dish_orders", "GET /dining_tables", "GET /dish_orders",
                                         "POST /dish_order_items", "GET /dish_orders/50"}));
        // If opening and adding each switched busy for themselves, this would be false, true,
        // false, true, false, and the screens would be released between the two writes.
        QCOMPARE(busy.values, QList<bool>({false, true, false}));
        QCOMPARE(raised.count(), 2);
        QCOMPARE(raised.at(0).at(0).toString(), QStringLiteral("外带单已开，取餐号 A012"));
        QCOMPARE(raised.at(1).at(0).toString(), QStringLiteral("已开外带单（取餐号 A012），已加入「宫保鸡丁」"));
        const QJsonObject body = rig.backend.requests().at(3).json();
        QCOMPARE(body.value("dish_order_id").toInt(), 50);
        QVERIFY(!body.contains("dining_table_id"));
        QCOMPARE(body.value("lock_version").toInt(), 2);
        QCOMPARE(body.value("quantity").toInt(), 1);
    }

    void addDish_data()
    {
        QTest::addColumn<QJsonObject>("current"); // empty: no current order
        QTest::addColumn<FakeAnswer>("open"); // answer to opening a takeaway order
        QTest::addColumn<FakeAnswer>("add");
        QTest::addColumn<QStringList>("log");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<qint64>("orderAfter");
        // The re-read order is shown in the same step as busy ends: never drawn while busy.
        QTest::addColumn<bool>("shownIdle");

        // Fills the place of a request that the row does not expect. It would succeed if it were
        // sent, so it is the log that gives the mistake away.
        const FakeAnswer none = FakeAnswer::ok();
        QTest::newRow("checked out: refused, nothing sent")
            << PosJson::order(40, {{"status", "checkouted"}}) << none << none << QStringList{}
            << "该订单已结账，不能加菜" << 40ll << false;
        QTest::newRow("dine-in without table: refused")
            << PosJson::order(40, {{"dining_table_id", QJsonValue()}}) << none << none << QStringList{}
            << "该订单没有绑定桌台" << 40ll << false;
        QTest::newRow("added to the current order, no message")
            << PosJson::order(40) << none << FakeAnswer::ok()
            << QStringList{"POST /dish_order_items", "GET /dish_orders/40"} << "" << 40ll << true;
        // Code 3 is taken as a lock version that is out of date and gets its own wording, while
        // code 1 in the next row passes on the back end's message. The line is not sent again by
        // itself: the order has changed, and the cashier has to see it before choosing again.
        QTest::newRow("stale lock version: re-read, not retried")
            << PosJson::order(40) << none << FakeAnswer::envelope(3, "版本过期")
            << QStringList{"POST /dish_order_items", "GET /dish_orders/40"}
            << "这张单刚被其他终端改过，已刷新，请重新加菜" << 40ll << true;
        QTest::newRow("other refusal: its message, the order read again")
            << PosJson::order(40) << none << FakeAnswer::envelope(1, "库存不足")
            << QStringList{"POST /dish_order_items", "GET /dish_orders/40"} << "库存不足" << 40ll << false;
        // Two writes, of which the second fails. The first is not taken back: order 50 stays
        // current and the message says which half worked, so the next tap adds to it instead of
        // opening another order.
        QTest::newRow("opened, then the line failed: the order stays")
            << QJsonObject{} << FakeAnswer::ok(PosJson::order(50, {{"order_type", "pickup"}}))
            << FakeAnswer::envelope(1, "库存不足")
            << QStringList{"POST /dish_orders", "GET /dining_tables", "GET /dish_orders", "POST /dish_order_items"}
            << "外带单已开，但「宫保鸡丁」没加上：库存不足" << 50ll << false;
        // Without an order there is nothing to add the line to, so the operation ends at the first
        // failure. The order is still unset, which the test writes as id 0.
        QTest::newRow("opening failed: no line sent")
            << QJsonObject{} << FakeAnswer::envelope(1, "请先选择分店") << none << QStringList{"POST /dish_orders"}
            << "请先选择分店" << 0ll << false;
    }
    void addDish()
    {
        QFETCH(QJsonObject, current);
        QFETCH(FakeAnswer, open);
        QFETCH(FakeAnswer, add);
        QFETCH(QStringList, log);
        QFETCH(QString, toast);
        QFETCH(qint64, orderAfter);
        QFETCH(bool, shownIdle);

        PosRig rig;
        rig.started();
        if (!current.isEmpty())
            rig.adopt(current);
        // Each state the screens were told of, as "busy lock_version".
        QStringList told;
        connect(rig.pos.get(), &PosNotifier::stateChanged, this, [&] {
            const PosState &s = rig.pos->state();
            // Busy prints as 1 or 0, and -1 stands for no current order. "1 5" is thus busy with
            // the order at lock version 5.
            told.append(QStringLiteral("%1 %2").arg(s.busy).arg(s.order ? s.order->lockVersion : -1));
        });
        rig.backend.enqueue("POST", orders, open);
        rig.backend.enqueue("GET", tables, FakeAnswer::ok(QJsonArray{}));
        rig.backend.enqueue("GET", orders, FakeAnswer::ok(QJsonArray{}));
        rig.backend.enqueue("POST", items, add);
        // Version 6, against the 5 of the adopted order, tells the order as read again from the
        // old one.
        rig.backend.enqueue("GET", order(40), FakeAnswer::ok(PosJson::order(40, {{"lock_version", 6}})));
        finish(rig.pos->lines().addDish(Dish::fromJson(PosJson::dish(7, "宫保鸡丁")), {11, 12},
                                        {ComboSelection{3, {21, 22}}}));
        QCOMPARE(rig.log(), log);
        QCOMPARE(rig.pos->state().toast.value_or(QString()), toast);
        QCOMPARE(rig.pos->state().order ? rig.pos->state().order->id : 0, orderAfter);
        QVERIFY(!rig.pos->state().busy);
        if (!current.isEmpty() && !log.isEmpty()) {
            const QJsonObject body = rig.backend.requests().at(0).json();
            QCOMPARE(body.value("lock_version").toInt(), 5);
            QCOMPARE(body.value("dining_table_id").toInt(), 3);
            QCOMPARE(body.value("dish_attribute_value_ids").toArray(), QJsonArray({11, 12}));
            QCOMPARE(body.value("combo_selections").toArray().at(0).toObject().value("group_id").toInt(), 3);
        }
        if (log.size() == 2)
            QCOMPARE(rig.pos->state().order->lockVersion, 6); // the order as re-read
        // Exactly two notifications: busy on with the old order, then busy off with the new one. A
        // step of "1 6" or "0 5" in between would make the screens draw once more, and it would
        // fail this comparison.
        if (shownIdle)
            QCOMPARE(told, (QStringList{"1 5", "0 6"}));
    }

    // A tap's write on an open order: its request leaves before the screens hear of busy (so it
    // does not wait for them to dim; when busy goes on the request already runs its connect
    // time-out), and the order read back is shown in the same step as busy ends.
    void aTapsWriteLeavesFirstAndEndsInOneStep_data()
    {
        QTest::addColumn<int>("change"); // 0: a new dish; else the change of line 70's quantity
        QTest::addColumn<QStringList>("log");
        QTest::newRow("a new dish") << 0 << QStringList{"POST /dish_order_items", "GET /dish_orders/40"};
        QTest::newRow("plus on a line") << 1 << QStringList{"POST /dish_order_items", "GET /dish_orders/40"};
        QTest::newRow("minus on the last one")
            << -1 << QStringList{"DELETE /dish_order_items/70", "GET /dish_orders/40"};
    }
    void aTapsWriteLeavesFirstAndEndsInOneStep()
    {
        QFETCH(int, change);
        QFETCH(QStringList, log);
        PosRig rig;
        rig.started({}, QJsonArray{PosJson::dish(7, "宫保鸡丁")});
        rig.adopt(PosJson::order(40, {{"dish_order_items", QJsonArray{line(70, 1)}}}));
        rig.backend.enqueue("POST", items, FakeAnswer::ok());
        rig.backend.enqueue("DELETE", PosPaths::item(70), FakeAnswer::ok());
        rig.backend.enqueue("GET", order(40), FakeAnswer::ok(PosJson::order(40, {{"lock_version", 6}})));
        // Sending a request starts its connect time-out on the rig's clock, so more due times than
        // before tell that it has left. The count is taken before the operation because other
        // timers may already be there.
        const qsizetype timersBefore = rig.clock.dueTimes().size();
        QList<bool> sentWhenBusy;
        // Each state the screens were told of, as "busy lock_version".
        QStringList told;
        connect(rig.pos.get(), &PosNotifier::stateChanged, this, [&] {
            const PosState &s = rig.pos->state();
            // Looks at the first busy state alone, since that is the moment the request must
            // already be out. Later states would come after it anyway and prove nothing.
            if (s.busy && sentWhenBusy.isEmpty())
                sentWhenBusy.append(rig.clock.dueTimes().size() > timersBefore);
            told.append(QStringLiteral("%1 %2").arg(s.busy).arg(s.order ? s.order->lockVersion : -1));
        });
        if (change == 0)
            finish(rig.pos->lines().addDish(Dish::fromJson(PosJson::dish(7, "宫保鸡丁"))));
        else
            finish(rig.pos->lines().changeQuantity(rig.pos->state().order->dishOrderItems.first(), change));
        QCOMPARE(rig.log(), log);
        QCOMPARE(sentWhenBusy, QList<bool>{true});
        QCOMPARE(told, (QStringList{"1 5", "0 6"}));
    }

    void changeQuantity_data()
    {
        QTest::addColumn<QJsonObject>("current");
        QTest::addColumn<QJsonObject>("item");
        QTest::addColumn<int>("change");
        QTest::addColumn<QStringList>("log");
        QTest::addColumn<int>("addedQuantity"); // quantity of the POST, 0 when none
        QTest::addColumn<QString>("toast");

        const QJsonObject open = PosJson::order(40);
        const QStringList plusLog{"POST /dish_order_items", "GET /dish_orders/40"};
        // A plus sends the difference and not the new total: with 2 on the line, the POST carries
        // quantity 1 and not 3.
        QTest::newRow("plus adds one more, no lock version") << open << line(70, 2) << 1 << plusLog << 1 << "";
        QTest::newRow("minus at 1 only deletes")
            << open << line(70, 1) << -1 << QStringList{"DELETE /dish_order_items/70", "GET /dish_orders/40"} << 0
            << "";
        QTest::newRow("minus at 3 deletes and adds 2")
            << open << line(70, 3, {{"attribute_value_ids", QJsonArray{11}}}) << -1
            << QStringList{"DELETE /dish_order_items/70", "POST /dish_order_items", "GET /dish_orders/40"} << 2 << "";
        // A plus orders the set meal once more, so its choices are taken from the line's
        // combo_items and sent as combo_selections.
        QTest::newRow("set meal keeps its choices")
            << open
            << line(70, 1,
                    {{"dish_type", "combo"},
                     {"combo_items", QJsonArray{QJsonObject{{"dish_id", 21}, {"group_id", 3}, {"quantity", 1}}}}})
            << 1 << plusLog << 1 << "";
        // Refused before the DELETE. Deleting first would lose the line, since the options needed
        // to add it back are not known.
        QTest::newRow("line without option values, dish needs them")
            << open << line(70, 3, {{"dish_id", 9}, {"dish_name", "奶茶"}}) << -1 << QStringList{} << 0
            << "「奶茶」这行没有规格信息，请删除后重新选择规格";
        QTest::newRow("set meal without its choices")
            << open << line(70, 1, {{"dish_type", "combo"}}) << 1 << QStringList{} << 0
            << "「宫保鸡丁」这行没有套餐选择信息，请删除后重新选择套餐";
        // Nothing is sent and no message is set, unlike addDish(), which tells the cashier that
        // the order is checked out.
        QTest::newRow("checked-out order: silent")
            << PosJson::order(40, {{"status", "checkouted"}}) << line(70, 2) << 1 << QStringList{} << 0 << "";
    }
    void changeQuantity()
    {
        QFETCH(QJsonObject, current);
        QFETCH(QJsonObject, item);
        QFETCH(int, change);
        QFETCH(QStringList, log);
        QFETCH(int, addedQuantity);
        QFETCH(QString, toast);

        PosRig rig;
        // Both dishes have to be on the menu: dish 9 with its options for the refusal, dish 7
        // without options for the rows that go through.
        rig.started({}, QJsonArray{kSpecDish, PosJson::dish(7, "宫保鸡丁")});
        rig.adopt(current);
        rig.backend.enqueue("DELETE", PosPaths::item(70), FakeAnswer::ok());
        rig.backend.enqueue("POST", items, FakeAnswer::ok());
        rig.backend.enqueue("GET", order(40), FakeAnswer::ok(PosJson::order(40)));
        finish(rig.pos->lines().changeQuantity(DishOrderItem::fromJson(item), change));
        QCOMPARE(rig.log(), log);
        QCOMPARE(rig.pos->state().toast.value_or(QString()), toast);
        for (const FakeRequest &r : rig.backend.requests()) {
            if (r.method != "POST")
                continue;
            const QJsonObject body = r.json();
            QCOMPARE(body.value("quantity").toInt(), addedQuantity);
            // addDish() sends the lock version with its line; a change of quantity has to leave it
            // out.
            QVERIFY(!body.contains("lock_version"));
            QCOMPARE(body.value("dish_id").toInt(), item.value("dish_id").toInt());
            QCOMPARE(body.value("dish_attribute_value_ids").toArray(), item.value("attribute_value_ids").toArray());
            QCOMPARE(body.contains("combo_selections"), item.contains("combo_items"));
        }
    }

    // Lowering deletes the line first; when adding it back fails, the cashier is told exactly
    // that, the order is read again, and nothing is added back on their behalf.
    void loweringWhoseAddFailsSaysSo()
    {
        PosRig rig;
        rig.started();
        rig.adopt(PosJson::order(40, {{"dish_order_items", QJsonArray{line(70, 3)}}}));
        rig.backend.enqueue("DELETE", PosPaths::item(70), FakeAnswer::ok());
        rig.backend.enqueue("POST", items, FakeAnswer::envelope(1, "菜品已下架"));
        rig.backend.enqueue("GET", order(40), FakeAnswer::ok(PosJson::order(40)));
        finish(rig.pos->lines().changeQuantity(DishOrderItem::fromJson(line(70, 3)), -1));
        QCOMPARE(rig.log(),
                 QStringList({"DELETE /dish_order_items/70", "POST /dish_order_items", "GET /dish_orders/40"}));
        // The message has the quantity that was wanted, 3 - 1 = 2, and the back end's reason, so
        // the cashier knows what to enter again.
        QCOMPARE(rig.pos->state().toast,
                 QStringLiteral("「宫保鸡丁」已删除，但改成 2 份没加上：菜品已下架，请重新加菜"));
        QVERIFY(rig.pos->state().order->dishOrderItems.isEmpty()); // the order as it is now
        QVERIFY(!rig.pos->state().busy);
    }

    // A refusal's message (or what was left undone) is what the cashier needs to read: an order
    // read back afterwards that cannot be read does not replace it, and the order stays as shown.
    void messageStaysWhenTheReReadCannotBeRead_data()
    {
        QTest::addColumn<int>("change"); // 0: removing the line
        QTest::addColumn<FakeAnswer>("remove");
        QTest::addColumn<QString>("toast");
        QTest::newRow("a refused removal") << 0 << FakeAnswer::envelope(1, "操作失败") << "操作失败";
        QTest::newRow("lowered, but the rest was not added back")
            << -1 << FakeAnswer::ok() << "「宫保鸡丁」已删除，但改成 2 份没加上：菜品已下架，请重新加菜";
    }
    void messageStaysWhenTheReReadCannotBeRead()
    {
        QFETCH(int, change);
        QFETCH(FakeAnswer, remove);
        QFETCH(QString, toast);
        PosRig rig;
        rig.started();
        const QJsonObject shown = PosJson::order(40, {{"dish_order_items", QJsonArray{line(70, 3)}}});
        rig.adopt(shown);
        const DishOrderItem item = DishOrderItem::fromJson(line(70, 3));
        rig.backend.enqueue("DELETE", PosPaths::item(70), remove);
        rig.backend.enqueue("POST", items, FakeAnswer::envelope(1, "菜品已下架"));
        // The answer reports success, but the order's lines are 42 instead of an array, so the
        // order cannot be read.
        rig.backend.enqueue("GET", order(40), FakeAnswer::ok(PosJson::order(40, {{"dish_order_items", 42}})));
        // A change of 0 picks the removal. The read error has to stay inside the operation, which
        // ends normally and keeps the message it had already set.
        QVERIFY(!waitForFailure(change ? rig.pos->lines().changeQuantity(item, change)
                                       : rig.pos->lines().removeItem(item)));
        QCOMPARE(rig.pos->state().toast, toast);
        QCOMPARE(rig.pos->state().order, DishOrder::fromJson(shown));
        QVERIFY(!rig.pos->state().busy);
    }

    void lineActions_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("status"); // of the current order
        QTest::addColumn<QStringList>("log");
        QTest::addColumn<QString>("toast");
        QTest::newRow("remove") << "remove"
                                << "pending" << QStringList{"DELETE /dish_order_items/70", "GET /dish_orders/40"}
                                << "已删除 宫保鸡丁";
        QTest::newRow("cancel on an open order")
            << "cancel"
            << "confirmed" << QStringList{"POST /dish_order_items/70/cancel", "GET /dish_orders/40"}
            << "已退菜：宫保鸡丁";
        // The status of the current order picks the path: cancel while it is open, return_item
        // once it is checked out. The cashier sees the same message for both.
        QTest::newRow("cancel on a checked-out order returns")
            << "cancel"
            << "checkouted" << QStringList{"POST /dish_order_items/70/return_item", "GET /dish_orders/40"}
            << "已退菜：宫保鸡丁";
        // A reprint changes nothing in the order, so there is nothing to read back.
        QTest::newRow("reprint, no re-read")
            << "reprint"
            << "confirmed" << QStringList{"POST /dish_order_items/70/reprint_kitchen"} << "已补打「宫保鸡丁」厨单";
    }
    void lineActions()
    {
        QFETCH(QString, action);
        QFETCH(QString, status);
        QFETCH(QStringList, log);
        QFETCH(QString, toast);
        PosRig rig;
        rig.started();
        const DishOrderItem item = DishOrderItem::fromJson(line(70, 1));
        auto run = [&] {
            if (action == "remove")
                return rig.pos->lines().removeItem(item);
            if (action == "cancel")
                return rig.pos->lines().cancelItem(item);
            return rig.pos->lines().reprintKitchenItem(item);
        };
        if (action != "reprint") {
            finish(run()); // no current order: nothing
            QCOMPARE(rig.backend.requests().size(), 0);
        }
        rig.adopt(PosJson::order(40, {{"status", status}}));
        rig.backend.enqueue("DELETE", PosPaths::item(70), FakeAnswer::ok());
        rig.backend.enqueue("POST", PosPaths::item(70, "/cancel"), FakeAnswer::ok());
        rig.backend.enqueue("POST", PosPaths::item(70, "/return_item"), FakeAnswer::ok());
        rig.backend.enqueue("POST", PosPaths::item(70, "/reprint_kitchen"), FakeAnswer::ok());
        rig.backend.enqueue("GET", order(40), FakeAnswer::ok(PosJson::order(40)));
        finish(run());
        QCOMPARE(rig.log(), log);
        QCOMPARE(rig.pos->state().toast, toast);

        // A back-end refusal is the message; an open order is read again once (here that read
        // fails too, and the refusal is still what is said).
        rig.backend.clear();
        // With the queue emptied, this default answers the write and the re-read alike with the
        // same refusal.
        rig.backend.setDefaultAnswer(FakeAnswer::envelope(1, "操作失败"));
        finish(run());
        // One request for a reprint, two for the others: a refused write is still followed by a
        // re-read, and a re-read that fails is not tried again.
        QCOMPARE(rig.log().size(), action == "reprint" ? 1 : 2);
        QCOMPARE(rig.pos->state().toast, QStringLiteral("操作失败"));
    }

    // The write went through but the order read back is an answer the desk cannot read: the
    // cashier is told so, busy ends and the order as it was stays on screen.
    void unreadableOrderAfterAWrite_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("write");
        QTest::newRow("a dish added") << "add"
                                      << "POST /dish_order_items";
        QTest::newRow("one more of a line") << "plus"
                                            << "POST /dish_order_items";
        QTest::newRow("a line removed") << "remove"
                                        << "DELETE /dish_order_items/70";
        QTest::newRow("a line given back") << "cancel"
                                           << "POST /dish_order_items/70/cancel";
    }
    void unreadableOrderAfterAWrite()
    {
        QFETCH(QString, action);
        QFETCH(QString, write);
        PosRig rig;
        rig.started({}, QJsonArray{PosJson::dish(7, "宫保鸡丁")});
        const QJsonObject shown =
            PosJson::order(40, {{"status", "confirmed"}, {"dish_order_items", QJsonArray{line(70, 2)}}});
        rig.adopt(shown);
        const DishOrderItem item = DishOrderItem::fromJson(line(70, 2));
        rig.backend.enqueue("POST", items, FakeAnswer::ok());
        rig.backend.enqueue("DELETE", PosPaths::item(70), FakeAnswer::ok());
        rig.backend.enqueue("POST", PosPaths::item(70, "/cancel"), FakeAnswer::ok());
        // Lock version 6 is readable while the lines are not. If the order were taken over field
        // by field, the 6 would get through, and the comparison with the shown order at the end
        // would catch it.
        rig.backend.enqueue("GET", order(40),
                            FakeAnswer::ok(PosJson::order(40, {{"lock_version", 6}, {"dish_order_items", 42}})));
        QSignalSpy raised(rig.pos.get(), &PosNotifier::toastRaised);
        QCoro::Task<> run = action == "add"
                                ? rig.pos->lines().addDish(Dish::fromJson(PosJson::dish(7, "宫保鸡丁")), {}, {})
                            : action == "plus"   ? rig.pos->lines().changeQuantity(item, 1)
                            : action == "remove" ? rig.pos->lines().removeItem(item)
                                                 : rig.pos->lines().cancelItem(item);
        QVERIFY(!waitForFailure(std::move(run)));
        QCOMPARE(rig.log(), QStringList({write, "GET /dish_orders/40"}));
        QCOMPARE(rig.pos->state().toast, ModelReadError::defaultUserMessage());
        // One message in total: the success message, such as the one a removal normally sets, must
        // not be raised as well.
        QCOMPARE(raised.count(), 1);
        QVERIFY(!rig.pos->state().busy);
        QCOMPARE(rig.pos->state().order, DishOrder::fromJson(shown));
    }

    void toggleSoldOutTwice()
    {
        PosRig rig;
        rig.started({}, QJsonArray{PosJson::dish(7, "宫保鸡丁"), PosJson::dish(8, "米饭")});
        // A copy taken before the first toggle, so the second call passes a dish that does not yet
        // know it was sold out. The outcome follows the sold_out value in the back end's answer
        // and not the dish passed in.
        const Dish dish = rig.pos->state().dishes.at(0);
        const QString path = dishes + QStringLiteral("/7/toggle_sold_out");
        rig.backend.enqueue("POST", path, FakeAnswer::ok(QJsonObject{{"sold_out", true}}));
        rig.backend.enqueue("POST", path, FakeAnswer::ok(QJsonObject{{"sold_out", false}}));
        finish(rig.pos->lines().toggleSoldOut(dish));
        QCOMPARE(rig.pos->state().toast, QStringLiteral("「宫保鸡丁」已沽清"));
        QVERIFY(rig.pos->state().dishes.at(0).soldOut);
        QVERIFY(!rig.pos->state().dishes.at(1).soldOut);
        finish(rig.pos->lines().toggleSoldOut(dish));
        QCOMPARE(rig.pos->state().toast, QStringLiteral("「宫保鸡丁」已取消沽清"));
        QVERIFY(!rig.pos->state().dishes.at(0).soldOut);
        // Two requests for two toggles: the dish is updated in the loaded menu, which is not read
        // again.
        QCOMPARE(rig.backend.requests().size(), 2);
    }

    void localSearchAndHighlightSendNothing()
    {
        PosRig rig;
        rig.started();
        // The blanks around the keyword stay in the state as typed. Search and category are kept
        // locally, so neither call leads to a request.
        rig.pos->lines().searchDishes(QStringLiteral(" 鸡 "));
        rig.pos->lines().filterDishesByCategory(4);
        QCOMPARE(rig.pos->state().dishKeyword, QStringLiteral(" 鸡 "));
        QCOMPARE(rig.pos->state().dishCategoryId, 4);
        QCOMPARE(rig.backend.requests().size(), 0);
    }
};

QTEST_GUILESS_MAIN(PosLinesTest)
#include "tst_pos_lines.moc"
