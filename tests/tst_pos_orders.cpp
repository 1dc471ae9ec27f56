/*
 * Runs PosOrders, reached through rig.pos->orders(), against a scripted back-end. It checks which
 * requests go out and in what order, what toast the cashier sees, and what is left in the shared
 * state: the current order, held orders and the busy flag. A typical test starts the rig, adopts
 * an order with rig.adopt(), queues answers per method and path, runs an operation to its end with
 * finish(), then compares rig.log() with the expected requests. Answers must be queued before the
 * call that needs them, and an answer delayed with after() opens a window in which the state
 * halfway through an operation can be inspected.
 */
#include "pos_rig.h"
#include "state/pos_lines.h"
#include "state/pos_orders.h"
#include "state/pos_tables.h"

#include <limits>

using namespace PosPaths;

// Qt Test runs the private slots as test functions. A slot named like another plus _data fills
// that one's table, and the test then runs once per row with QFETCH reading the columns by name.
// Each run builds its own PosRig, so no row inherits orders, queued answers or a request log from
// another.
class PosOrdersTest : public QObject
{
    Q_OBJECT
private slots:
    void updateOrderInfo_data()
    {
        // A write answered with a refusal is still followed by a read of the order, so the three
        // rows share one log and differ only in the toast. An empty toast column stands for no
        // message at all, since the test compares with toast.value_or(QString()).
        QTest::addColumn<FakeAnswer>("answer");
        QTest::addColumn<QStringList>("log");
        QTest::addColumn<QString>("toast");
        QTest::newRow("saved, re-read, no message")
            << FakeAnswer::ok() << QStringList{"PUT /dish_orders/40", "GET /dish_orders/40"} << "";
        // Envelope code 3 is told apart from other refusals: the cashier gets the desk's own
        // wording instead of the back-end's 版本过期. The log holds a single PUT, so the change is not
        // sent again over what the other terminal saved.
        QTest::newRow("stale lock version: re-read, not retried")
            << FakeAnswer::envelope(3, "版本过期") << QStringList{"PUT /dish_orders/40", "GET /dish_orders/40"}
            << "这张单刚被其他终端改过，已刷新，请重新修改";
        QTest::newRow("other refusal: its message, the order read again")
            << FakeAnswer::envelope(1, "人数超出") << QStringList{"PUT /dish_orders/40", "GET /dish_orders/40"}
            << "人数超出";
    }
    void updateOrderInfo()
    {
        QFETCH(FakeAnswer, answer);
        QFETCH(QStringList, log);
        QFETCH(QString, toast);
        PosRig rig;
        rig.started();
        // Without a current order the call must end with no request sent. This has to run before
        // rig.adopt(), as the rig has no way here of going back to an empty pane.
        finish(rig.pos->orders().updateOrderInfo(3, QString()));
        QCOMPARE(rig.backend.requests().size(), 0); // no current order

        rig.adopt(PosJson::order(40));
        // The 50 ms delay keeps the operation suspended on its PUT, so that busy can be seen
        // switched on before finish() lets it complete.
        rig.backend.enqueue("PUT", order(40), answer.after(50));
        rig.backend.enqueue("GET", order(40),
                            FakeAnswer::ok(PosJson::order(40, {{"people_count", 6}, {"lock_version", 9}})));
        // A QCoro task runs at once up to its first suspension, so busy is already set when the
        // call returns, before the event loop turns.
        auto running = rig.pos->orders().updateOrderInfo(6, QString());
        QVERIFY(rig.pos->state().busy);
        finish(std::move(running));
        QVERIFY(!rig.pos->state().busy);
        QCOMPARE(rig.log(), log);
        const QJsonObject body = rig.backend.requests().at(0).json();
        QCOMPARE(body.value("people_count").toInt(), 6);
        // The PUT carries the lock version of the order as adopted (5), not the 9 that the read
        // afterwards brings. That is what lets the back-end notice a change made on another
        // terminal in between.
        QCOMPARE(body.value("lock_version").toInt(), 5);
        // The remark key has to be in the body even though a null string was passed for it.
        QVERIFY(body.contains("remark"));
        QCOMPARE(rig.pos->state().toast.value_or(QString()), toast);
        // After the PUT and the GET the pane must hold version 9 from the read. Staying at 5 would
        // make the next edit go out with a version already outdated.
        QCOMPARE(rig.pos->state().order->lockVersion, log.size() == 2 ? 9 : 5);
    }

    void simpleActions_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QStringList>("log");
        QTest::addColumn<QString>("toast");
        // Sending to the kitchen changes the order and its place among the held orders, so both
        // are read again. The two print rows expect the POST alone, as printing changes nothing
        // the pane shows.
        QTest::newRow("send to kitchen") << "confirm"
                                         << QStringList{"POST /dish_orders/40/confirm", "GET /dish_orders/40",
                                                        "GET /dish_orders"}
                                         << "已下单，后厨开始制作";
        QTest::newRow("print receipt") << "print" << QStringList{"POST /dish_orders/40/print_order_page"}
                                       << "已发送打印";
        QTest::newRow("print labels") << "label" << QStringList{"POST /dish_orders/40/print_order_page"}
                                      << "已发送标签打印";
    }
    void simpleActions()
    {
        QFETCH(QString, action);
        QFETCH(QStringList, log);
        QFETCH(QString, toast);
        PosRig rig;
        rig.started();
        // Runs the action named by the row. It is a lambda because the test needs the same action
        // twice: first with no current order, where nothing may be sent, then with order 40
        // adopted. The three calls must return the same task type for the return type to be
        // deduced.
        auto run = [&] {
            if (action == "confirm")
                return rig.pos->orders().confirmOrder();
            if (action == "print")
                return rig.pos->orders().printOrder();
            return rig.pos->orders().printLabel();
        };
        finish(run());
        QCOMPARE(rig.backend.requests().size(), 0);
        rig.adopt(PosJson::order(40));
        // Answers are queued for the paths of all three actions; the comparison with the log
        // decides which of them the row was allowed to use.
        rig.backend.enqueue("POST", order(40, "/confirm"), FakeAnswer::ok());
        rig.backend.enqueue("POST", order(40, "/print_order_page"), FakeAnswer::ok());
        rig.backend.enqueue("GET", order(40), FakeAnswer::ok(PosJson::order(40, {{"status", "confirmed"}})));
        rig.backend.enqueue("GET", orders, FakeAnswer::ok(QJsonArray{PosJson::order(40)}));
        finish(run());
        QCOMPARE(rig.log(), log);
        QCOMPARE(rig.pos->state().toast, toast);
        // Receipt and labels go to the same path, so the log cannot tell them apart. The
        // station_types key in the body is the difference, and only the label row may carry it.
        QCOMPARE(rig.backend.requests().at(0).json().contains("station_types"), action == "label");
        if (action == "confirm")
            QCOMPARE(rig.pos->state().holds.size(), 1);
    }

    // Every order that still needs the cashier is in the held orders: open ones, and paid ones
    // waiting for 结账, a takeaway among them, which no table leads back to once its pane is
    // closed; a paid delivery order stays with the takeout list. Picked up, it is current again.
    void heldOrdersKeepPaidOrdersInReach()
    {
        PosRig rig;
        rig.started();
        // A takeaway has an empty table name and a null table id, so no table on the floor plan
        // leads to it. The held orders are the way back to it, which is what makes order 42 the
        // interesting one here.
        const QJsonObject takeaway{
            {"order_type", "pickup"}, {"dining_table_name", ""}, {"dining_table_id", QJsonValue()}};
        const QJsonObject paidTakeaway = PosJson::order(42, PosJson::with(takeaway, {{"status", "checkouted"}}));
        rig.adopt(paidTakeaway);
        // Closing is a plain call, not a task: the pane empties at once, before any request.
        rig.pos->orders().closeOrder();
        QVERIFY(!rig.pos->state().order);
        rig.backend.enqueue("GET", orders,
                            FakeAnswer::ok(QJsonArray{
                                PosJson::order(41, {{"status", "pending"}}),
                                paidTakeaway,
                                PosJson::order(43, {{"status", "checkouted"}, {"order_type", "takeout"}}),
                                PosJson::order(44, PosJson::with(takeaway, {{"status", "confirmed"}})),
                                PosJson::order(45, {{"status", "checkouted"}}),
                            }));
        finish(rig.pos->refreshHolds());
        // The request asks for paid orders too. Order 43 therefore matches the status filter and
        // comes back in the answer; it is the desk that leaves it out, by its order type.
        QCOMPARE(rig.backend.last().queryValue("status"), QStringLiteral("pending,confirmed,checkouted"));
        QList<qint64> held;
        for (const DishOrder &hold : rig.pos->state().holds)
            held << hold.id;
        // Of the five orders, 41 and 44 are still open, and 42 and 45 are paid but not takeout.
        // Only 43, paid and of type takeout, is dropped, and the back-end's order is kept, which
        // is why at(1) below is order 42.
        QCOMPARE(held, (QList<qint64>{41, 42, 44, 45}));

        rig.backend.enqueue("GET", order(42), FakeAnswer::ok(paidTakeaway));
        finish(rig.pos->orders().pickUpHold(rig.pos->state().holds.at(1)));
        QVERIFY(rig.pos->state().order);
        QCOMPARE(rig.pos->state().order->id, 42);
        // With no table name to show, the message falls back to 外带.
        QCOMPARE(rig.pos->state().toast, QStringLiteral("已取单「外带」"));
    }

    void checkout_data()
    {
        QTest::addColumn<QJsonObject>("current");
        QTest::addColumn<QString>("toast");
        // The toast names the order by its table, else by its room, else simply as a takeaway. The
        // three rows cover one case each; only the dine-in one also says that the table is free
        // again.
        QTest::newRow("dine-in") << PosJson::order(40) << "「A1」已结账，桌台已释放";
        QTest::newRow("takeaway without names") << PosJson::order(
            40, {{"order_type", "pickup"}, {"dining_table_name", ""}, {"dining_table_id", QJsonValue()}})
                                                << "外带单已结账";
        QTest::newRow("room service") << PosJson::order(
            40, {{"order_type", "room_service"}, {"dining_table_name", ""}, {"room_name", "808"}})
                                      << "808单已结账";
    }
    // The order stays shown while tables and held orders reload, then the pane empties.
    void checkout()
    {
        QFETCH(QJsonObject, current);
        QFETCH(QString, toast);
        PosRig rig;
        rig.started();
        rig.adopt(current);
        rig.backend.enqueue("POST", order(40, "/checkout"), FakeAnswer::ok());
        // The delay on the tables holds the operation at its reload. QTRY_COMPARE below waits
        // until that request is out, and the state is then inspected while its answer is still 150
        // ms away: toast already set, order still shown, busy still on.
        rig.backend.enqueue("GET", tables, FakeAnswer::ok(QJsonArray{}).after(150));
        rig.backend.enqueue("GET", orders, FakeAnswer::ok(QJsonArray{}));
        auto running = rig.pos->orders().checkout();
        QTRY_COMPARE(rig.backend.count("GET", tables), 1);
        QCOMPARE(rig.pos->state().toast, toast);
        QVERIFY(rig.pos->state().order);
        QVERIFY(rig.pos->state().busy);
        finish(std::move(running));
        QVERIFY(!rig.pos->state().order);
        QVERIFY(!rig.pos->state().busy);
        QCOMPARE(rig.log(), QStringList({"POST /dish_orders/40/checkout", "GET /dining_tables", "GET /dish_orders"}));
    }

    void failedCheckoutKeepsTheOrder()
    {
        PosRig rig;
        rig.started();
        rig.adopt(PosJson::order(40));
        // A refused checkout costs one request: the order is not read again and the reload of
        // tables and held orders is skipped. The reason from the back-end is shown as it came and
        // the order stays current.
        rig.backend.enqueue("POST", order(40, "/checkout"), FakeAnswer::envelope(1, "还有未付金额"));
        finish(rig.pos->orders().checkout());
        QCOMPARE(rig.pos->state().order->id, 40);
        QCOMPARE(rig.pos->state().toast, QStringLiteral("还有未付金额"));
        QCOMPARE(rig.log().size(), 1);
    }

    void autoCheckoutIfSettled_data()
    {
        QTest::addColumn<bool>("autoCheckout");
        QTest::addColumn<double>("notPay");
        QTest::addColumn<bool>("chargeToRoom");
        QTest::addColumn<bool>("checksOut");
        // What is owed is judged in whole fen. Amounts that come to nothing, such as 1e-12, count
        // as settled, and so do negative amounts and NaN; 0.01 is one fen and blocks the checkout.
        // A room charge settles the order whatever is owed, as with the 30.00 in the last row,
        // while the switch being off stops it even at 0.
        QTest::newRow("switch off, nothing owed") << false << 0.0 << false << false;
        QTest::newRow("settled") << true << 0.0 << false << true;
        QTest::newRow("overpaid") << true << -2.0 << false << true;
        QTest::newRow("residue below a fen") << true << 1e-12 << false << true;
        QTest::newRow("not a number counts as settled")
            << true << std::numeric_limits<double>::quiet_NaN() << false << true;
        QTest::newRow("money owed") << true << 0.5 << false << false;
        QTest::newRow("one fen owed") << true << 0.01 << false << false;
        // 1e300 cannot be turned into an integer count of fen. The row makes sure such an amount
        // still reads as owed and does not slip through a conversion that overflows.
        QTest::newRow("more owed than fen can count") << true << 1e300 << false << false;
        QTest::newRow("owed but charged to a room") << true << 30.0 << true << true;
    }
    void autoCheckoutIfSettled()
    {
        QFETCH(bool, autoCheckout);
        QFETCH(double, notPay);
        QFETCH(bool, chargeToRoom);
        QFETCH(bool, checksOut);
        PosRig rig;
        // The switch is part of the settings read during boot, so it has to be in the boot
        // answers. That is why this test calls queueBoot() and start() itself instead of
        // started(), and then clears the backend so that the boot's requests are not counted.
        rig.queueBoot({}, {}, {}, FakeAnswer::ok(QJsonObject{{"pos_auto_checkout", autoCheckout}}));
        rig.start();
        rig.backend.clear();
        finish(rig.pos->orders().autoCheckoutIfSettled());
        QCOMPARE(rig.backend.requests().size(), 0); // no order

        DishOrder current = DishOrder::fromJson(PosJson::order(40));
        // Set on the struct and not in the JSON, because JSON has no number for NaN.
        current.notPay = notPay;
        current.chargeToRoom = chargeToRoom;
        rig.pos->tables().adoptTableOrder(current);
        rig.backend.enqueue("POST", order(40, "/checkout"), FakeAnswer::ok());
        rig.backend.enqueue("GET", tables, FakeAnswer::ok(QJsonArray{}));
        rig.backend.enqueue("GET", orders, FakeAnswer::ok(QJsonArray{}));
        finish(rig.pos->orders().autoCheckoutIfSettled());
        QCOMPARE(rig.backend.count("POST", order(40, "/checkout")), checksOut ? 1 : 0);
        // A checkout that went through also empties the pane, so the order must be gone exactly in
        // the rows that check out.
        QCOMPARE(!rig.pos->state().order, checksOut);
    }

    void voidOrder()
    {
        PosRig rig;
        rig.started();
        rig.adopt(PosJson::order(40));
        rig.backend.enqueue("POST", order(40, "/cancel"), FakeAnswer::ok());
        // Again a delayed answer makes a window. Unlike checkout(), which keeps the order shown
        // during the reload, voiding empties the pane first, and this is what the check after
        // QTRY_COMPARE sees.
        rig.backend.enqueue("GET", tables, FakeAnswer::ok(QJsonArray{}).after(150));
        rig.backend.enqueue("GET", orders, FakeAnswer::ok(QJsonArray{}));
        auto running = rig.pos->orders().voidOrder(40);
        QTRY_COMPARE(rig.backend.count("GET", tables), 1);
        QVERIFY(!rig.pos->state().order); // empties before the tables are in
        QCOMPARE(rig.pos->state().toast, QStringLiteral("订单已作废，菜品已退回"));
        QVERIFY(finish(std::move(running)));
        QCOMPARE(rig.log(), QStringList({"POST /dish_orders/40/cancel", "GET /dining_tables", "GET /dish_orders"}));

        rig.adopt(PosJson::order(41));
        rig.backend.clear();
        rig.backend.enqueue("POST", order(41, "/cancel"), FakeAnswer::envelope(1, "已有收款，不能作废"));
        // A refused void returns false, keeps order 41 in the pane and sends nothing beyond the
        // POST.
        QVERIFY(!finish(rig.pos->orders().voidOrder(41)));
        QCOMPARE(rig.pos->state().order->id, 41);
        QCOMPARE(rig.pos->state().toast, QStringLiteral("已有收款，不能作废"));
        QCOMPARE(rig.log().size(), 1);
    }

    // The order taken back becomes the current one, whatever was current before, so a takeaway
    // order that is on no table can be paid and checked out again.
    void returnToOrder_data()
    {
        // The column is qint64, hence the ll suffixes below: Qt Test compares the type of a value
        // with its column and stops the run on a plain int.
        QTest::addColumn<qint64>("currentId"); // 0: no current order
        QTest::newRow("the current order") << 40ll;
        QTest::newRow("another order was current") << 55ll;
        QTest::newRow("no current order") << 0ll;
    }
    void returnToOrder()
    {
        QFETCH(qint64, currentId);
        PosRig rig;
        rig.started();
        if (currentId)
            rig.adopt(PosJson::order(currentId, {{"status", "checkouted"}}));
        rig.backend.enqueue("POST", order(40, "/return_to_order"), FakeAnswer::ok());
        // The order is read back whether or not it was current, since the pane may be showing
        // order 55 or nothing. The status confirmed in this answer proves that the pane holds what
        // was read and not the paid order adopted above.
        rig.backend.enqueue("GET", order(40), FakeAnswer::ok(PosJson::order(40, {{"status", "confirmed"}})));
        rig.backend.enqueue("GET", tables, FakeAnswer::ok(QJsonArray{}));
        rig.backend.enqueue("GET", orders, FakeAnswer::ok(QJsonArray{}));
        QVERIFY(finish(rig.pos->orders().returnToOrder(40)));
        QCOMPARE(rig.log(), QStringList({"POST /dish_orders/40/return_to_order", "GET /dish_orders/40",
                                         "GET /dining_tables", "GET /dish_orders"}));
        QCOMPARE(rig.pos->state().toast, QStringLiteral("已撤回结账，可修改收款后重新结账"));
        QVERIFY(rig.pos->state().order);
        QCOMPARE(rig.pos->state().order->id, 40);
        QCOMPARE(rig.pos->state().order->status, QStringLiteral("confirmed"));

        rig.backend.clear();
        rig.backend.enqueue("POST", order(40, "/return_to_order"), FakeAnswer::envelope(1, "订单已关闭"));
        // On a refusal nothing is read again, so the log has one entry and the result is false.
        QVERIFY(!finish(rig.pos->orders().returnToOrder(40)));
        QCOMPARE(rig.pos->state().toast, QStringLiteral("订单已关闭"));
        QCOMPARE(rig.log().size(), 1);
    }

    // Another terminal closed the order meanwhile: the refused write reads it once more, and an
    // order found checked out or voided leaves the workbench with a word of why. One still open
    // stays, as read.
    void refusedWriteOnAnOrderClosedElsewhere_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("found"); // status read after the refusal
        QTest::addColumn<QString>("toast");
        // The refusal's text is the same for all four actions, because the test scripts it. What
        // varies is the status found by the read afterwards: checkouted and completed add the
        // words for a checkout, cancel those for a void, and confirmed adds nothing.
        const QString refused = QStringLiteral("该订单当前状态（completed）不能加菜");
        const QString checkedOut = refused + QStringLiteral("。这张单已在别处结账，已从收银台移开");
        const QString voided = refused + QStringLiteral("。这张单已在别处作废，已从收银台移开");
        for (const char *action : {"add", "confirm", "remove", "info"}) {
            QTest::addRow("%s, checked out", action) << action << "checkouted" << checkedOut;
            QTest::addRow("%s, completed", action) << action << "completed" << checkedOut;
            QTest::addRow("%s, voided", action) << action << "cancel" << voided;
            QTest::addRow("%s, still open", action) << action << "confirmed" << refused;
        }
    }
    void refusedWriteOnAnOrderClosedElsewhere()
    {
        QFETCH(QString, action);
        QFETCH(QString, found);
        QFETCH(QString, toast);
        PosRig rig;
        rig.started();
        rig.adopt(PosJson::order(40, {{"status", "confirmed"}, {"not_pay", 2}}));
        // As the default answer, the refusal meets whichever write the row's action sends, so no
        // path has to be spelled out per action. The read of order 40 has its own queued answer
        // and escapes it.
        rig.backend.setDefaultAnswer(FakeAnswer::envelope(1, "该订单当前状态（completed）不能加菜"));
        rig.backend.enqueue("GET", order(40), FakeAnswer::ok(PosJson::order(40, {{"status", found}})));
        const DishOrderItem line = DishOrderItem::fromJson(QJsonObject{{"id", 70}, {"dish_id", 7}, {"quantity", 1}});
        if (action == "add")
            finish(rig.pos->lines().addDish(Dish::fromJson(PosJson::dish(7, "米饭"))));
        else if (action == "confirm")
            finish(rig.pos->orders().confirmOrder());
        else if (action == "remove")
            finish(rig.pos->lines().removeItem(line));
        else
            finish(rig.pos->orders().updateOrderInfo(2, QString()));
        // Exactly two requests: the refused write and one read. More would mean that the write was
        // tried again or that lists were reloaded for an order that only left the pane.
        QCOMPARE(rig.log().size(), 2);
        QCOMPARE(rig.log().at(1), QStringLiteral("GET /dish_orders/40"));
        QCOMPARE(rig.pos->state().toast.value_or(QString()), toast);
        const bool open = found == "confirmed";
        QCOMPARE(bool(rig.pos->state().order), open);
        QVERIFY(!rig.pos->state().busy);
    }

    void closeAndPickUpAgain()
    {
        PosRig rig;
        rig.started();
        rig.adopt(PosJson::order(40));
        rig.pos->orders().closeOrder();
        QVERIFY(!rig.pos->state().order);
        QCOMPARE(rig.backend.requests().size(), 0);

        // The held copy still has the default table name, while the read answers A2. Both the
        // order and the toast must show A2, so picking up a hold has to use the fresh order and
        // not the copy in the list.
        const DishOrder hold = DishOrder::fromJson(PosJson::order(40));
        rig.backend.enqueue("GET", order(40), FakeAnswer::ok(PosJson::order(40, {{"dining_table_name", "A2"}})));
        finish(rig.pos->orders().pickUpHold(hold));
        QCOMPARE(rig.log(), QStringList{"GET /dish_orders/40"});
        QCOMPARE(rig.pos->state().order->diningTableName, QStringLiteral("A2"));
        QCOMPARE(rig.pos->state().toast, QStringLiteral("已取单「A2」"));
    }

    // Operations do not wait for one another; `busy` stays on until the last one ends.
    void overlappingOperationsAreNotRefused()
    {
        PosRig rig;
        rig.started();
        rig.adopt(PosJson::order(40));
        // The receipt takes 200 ms and the labels 50 ms, so the operation started second ends
        // first. When its toast appears the receipt is still pending, and busy must still be on; a
        // plain flag cleared by whichever ends first would fail here.
        rig.backend.enqueue("POST", order(40, "/print_order_page"), FakeAnswer::ok().after(200));
        rig.backend.enqueue("POST", order(40, "/print_order_page"), FakeAnswer::ok().after(50));
        auto first = rig.pos->orders().printOrder();
        auto second = rig.pos->orders().printLabel();
        QTRY_COMPARE(rig.backend.requests().size(), 2);
        QTRY_COMPARE(rig.pos->state().toast, QStringLiteral("已发送标签打印"));
        QVERIFY(rig.pos->state().busy);
        finish(std::move(first));
        finish(std::move(second));
        QVERIFY(!rig.pos->state().busy);
    }
};

QTEST_GUILESS_MAIN(PosOrdersTest)
#include "tst_pos_orders.moc"
