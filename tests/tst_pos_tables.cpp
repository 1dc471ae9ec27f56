/*
 * Covers probing a table, opening orders for a table, a pickup or a room, and moving an order to
 * another table, all through rig.pos->tables() and a fake back-end. Each test queues the answers
 * its action will ask for, runs the action, then compares the request log, the request bodies, the
 * toast and the current order. The log is compared in order, so the sequence of follow-up reads is
 * part of what is tested. startTask() is used where a task's error must be told apart from its
 * value.
 */
#include "pos_rig.h"
#include "state/pos_tables.h"
#include "task_outcome.h"

using namespace PosPaths;

// Lets the enum travel through a QVariant as a test column. It has to stand outside the class and
// before the first use as a column type.
Q_DECLARE_METATYPE(OpenTableOutcome)

class PosTablesTest : public QObject
{
    Q_OBJECT
private slots:
    void probeTable_data()
    {
        QTest::addColumn<QString>("status"); // of the tapped table as listed
        QTest::addColumn<FakeAnswer>("active"); // GET /dish_orders for the table
        QTest::addColumn<QJsonArray>("reloaded"); // the table list after the probe
        QTest::addColumn<bool>("ok");
        QTest::addColumn<qint64>("orderId"); // 0 for none
        QTest::addColumn<bool>("listedFree");
        QTest::addColumn<int>("minutes"); // -1: no fresh row; -2: row without minutes
        QTest::addColumn<QString>("toast");
        QTest::addColumn<QStringList>("log");

        const QJsonObject row{{"id", 3}, {"name", "A1"}, {"status", "using"}, {"occupied_minutes", 12}};
        // The list row carries no people_count, unlike the full order queued in probeTable(), so
        // the two reads can be told apart.
        const FakeAnswer withOrder = FakeAnswer::ok(QJsonArray{PosJson::order(40)});
        // A found order costs three requests: the search for active orders, the full read of that
        // order, and the reload of the table list.
        const QStringList fullLog{"GET /dish_orders", "GET /dish_orders/40", "GET /dining_tables"};
        // The ll suffix is needed: a row value must have exactly the type of its column, and
        // qint64 is long long.
        QTest::newRow("in use, order read in full")
            << "using" << withOrder << QJsonArray{row} << true << 40ll << false << 12 << "" << fullLog;
        // listedFree is true only for this mismatch, where the tapped row said enable but an order
        // was found.
        QTest::newRow("listed free yet has an order")
            << "enable" << withOrder << QJsonArray{row} << true << 40ll << true << 12 << "" << fullLog;
        // With no order found, the full read is skipped. The reloaded row exists but has no
        // minutes, hence -2.
        QTest::newRow("free, no order") << "enable" << FakeAnswer::ok(QJsonArray{})
                                        << QJsonArray{PosJson::table(3, "A1")} << true << 0ll << false << -2 << ""
                                        << QStringList{"GET /dish_orders", "GET /dining_tables"};
        // The reloaded list holds only table 4, so there is no fresh row for table 3. The probe
        // still succeeds and still delivers the order.
        QTest::newRow("table gone from the list") << "using" << withOrder << QJsonArray{PosJson::table(4, "B")} << true
                                                  << 40ll << false << -1 << "" << fullLog;
        // A failing first read ends the probe: neither the order nor the table list is asked for.
        QTest::newRow("active order read fails")
            << "using" << FakeAnswer::envelope(1, "查询失败") << QJsonArray{} << false << 0ll << false << -1
            << "查询失败" << QStringList{"GET /dish_orders"};
    }
    void probeTable()
    {
        QFETCH(QString, status);
        QFETCH(FakeAnswer, active);
        QFETCH(QJsonArray, reloaded);
        QFETCH(bool, ok);
        QFETCH(qint64, orderId);
        QFETCH(bool, listedFree);
        QFETCH(int, minutes);
        QFETCH(QString, toast);
        QFETCH(QStringList, log);

        PosRig rig;
        rig.started();
        rig.backend.enqueue("GET", orders, active);
        // Stays unused in the rows that find no order.
        rig.backend.enqueue("GET", order(40), FakeAnswer::ok(PosJson::order(40, {{"people_count", 4}})));
        rig.backend.enqueue("GET", tables, FakeAnswer::ok(reloaded));
        // The tapped table carries the status from the older listing, which the probe sets against
        // what it finds now.
        DiningTable tapped = DiningTable::fromJson(PosJson::table(3, "A1", status));
        const TableProbe probe = finish(rig.pos->tables().probeTable(tapped));

        QCOMPARE(rig.log(), log);
        // checkouted is part of the filter, so an order that has been checked out still counts as
        // active on its table.
        QCOMPARE(rig.backend.requests().at(0).queryValue("status"), QStringLiteral("pending,confirmed,checkouted"));
        QCOMPARE(probe.ok, ok);
        QCOMPARE(probe.activeOrder ? probe.activeOrder->id : 0, orderId);
        if (orderId)
            QCOMPARE(probe.activeOrder->peopleCount, 4); // the full read, not the list row
        QCOMPARE(probe.listedFree, listedFree);
        // minutes packs two facts. 12 means a fresh row with that time, -2 a row without a time,
        // and -1 no row at all; in the last case the time is missing too, so the next line also
        // expects -2.
        QCOMPARE(probe.freshTable.has_value(), minutes != -1);
        QCOMPARE(probe.occupiedMinutes.value_or(-2), minutes == -1 ? -2 : minutes);
        QCOMPARE(rig.pos->state().toast.value_or(QString()), toast);
        QVERIFY(!rig.pos->state().order); // a probe never changes the current order
        QVERIFY(!rig.pos->state().busy);
    }

    void openTable_data()
    {
        QTest::addColumn<bool>("forceNew");
        QTest::addColumn<FakeAnswer>("answer");
        QTest::addColumn<OpenTableOutcome>("outcome");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<QStringList>("after"); // requests after the POST
        QTest::addColumn<qint64>("currentOrder");

        QTest::newRow("opened") << false << FakeAnswer::ok(PosJson::order(41)) << OpenTableOutcome::opened
                                << "「A1」已开台" << QStringList{"GET /dining_tables", "GET /dish_orders"} << 41ll;
        QTest::newRow("forced onto a table in use")
            << true << FakeAnswer::ok(PosJson::order(42)) << OpenTableOutcome::opened << "「A1」已开台"
            << QStringList{"GET /dining_tables", "GET /dish_orders"} << 42ll;
        // No toast and no further reads: the outcome alone tells the caller that the table already
        // has an order.
        QTest::newRow("code 2: table has an order") << false << FakeAnswer::envelope(2, "桌台已有订单")
                                                    << OpenTableOutcome::tableOccupied << "" << QStringList{} << 0ll;
        // Only the table list is read again, not the orders, and the toast asks for another tap,
        // which will then use the fresh row.
        QTest::newRow("code 3: stale table, reloaded first")
            << false << FakeAnswer::envelope(3, "版本过期") << OpenTableOutcome::tableStale
            << "「A1」刚被其他终端改过，已刷新，请再点一次" << QStringList{"GET /dining_tables"} << 0ll;
        QTest::newRow("other error") << false << FakeAnswer::envelope(1, "桌台已停用") << OpenTableOutcome::failed
                                     << "桌台已停用" << QStringList{} << 0ll;
        QTest::newRow("an answer that cannot be read")
            << false << FakeAnswer::ok(QJsonValue(42)) << OpenTableOutcome::failed
            << ModelReadError::defaultUserMessage() << QStringList{} << 0ll;
    }
    void openTable()
    {
        QFETCH(bool, forceNew);
        QFETCH(FakeAnswer, answer);
        QFETCH(OpenTableOutcome, outcome);
        QFETCH(QString, toast);
        QFETCH(QStringList, after);
        QFETCH(qint64, currentOrder);

        PosRig rig;
        rig.started();
        rig.backend.enqueue("POST", orders, answer.after(100));
        // The reloaded row has lock version 8 against 7 on the tapped one, so the last check can
        // tell whether the new list reached the state.
        rig.backend.enqueue("GET", tables, FakeAnswer::ok(QJsonArray{PosJson::table(3, "A1", "using", 8)}));
        rig.backend.enqueue("GET", orders, FakeAnswer::ok(QJsonArray{}));
        // Counts the toasts as they are raised; the state holds just the latest, so a second one
        // with the same text would not show there.
        QSignalSpy raised(rig.pos.get(), &PosNotifier::toastRaised);
        const DiningTable table = DiningTable::fromJson(PosJson::table(3, "A1", "enable", 7));
        auto running = startTask(rig.pos->tables().openTable(table, 4, QStringLiteral("靠窗"), forceNew));
        QVERIFY(rig.pos->state().busy);
        QTRY_VERIFY(running->done);
        QVERIFY2(!running->error, qPrintable(running->errorText()));

        QCOMPARE(running->value, outcome);
        QVERIFY(!rig.pos->state().busy);
        QCOMPARE(rig.log(), QStringList{"POST /dish_orders"} + after);
        const QJsonObject body = rig.backend.requests().at(0).json();
        QCOMPARE(body.value("dining_table_id").toInt(), 3);
        QCOMPARE(body.value("people_count").toInt(), 4);
        QCOMPARE(body.value("remark").toString(), QStringLiteral("靠窗"));
        // A forced opening leaves the key out instead of sending some value, while an ordinary one
        // sends the version of the tapped row, 7.
        QCOMPARE(body.contains("lock_version"), !forceNew);
        if (!forceNew)
            QCOMPARE(body.value("lock_version").toInt(), 7);
        QCOMPARE(body.value("force_new").toBool(), forceNew);
        QCOMPARE(rig.pos->state().toast.value_or(QString()), toast);
        QCOMPARE(raised.count(), toast.isEmpty() ? 0 : 1);
        QCOMPARE(rig.pos->state().order ? rig.pos->state().order->id : 0, currentOrder);
        // Both sequences with follow-up reads include the table list; the other rows send nothing
        // after the POST.
        if (!after.isEmpty())
            QCOMPARE(rig.pos->state().tables.at(0).lockVersion, 8);
    }

    void openPickup_data()
    {
        QTest::addColumn<FakeAnswer>("answer");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<bool>("opened");
        QTest::newRow("with pickup number")
            << FakeAnswer::ok(PosJson::order(50, {{"order_type", "pickup"}, {"pickup_no", "A012"}}))
            << "外带单已开，取餐号 A012" << true;
        QTest::newRow("without pickup number")
            << FakeAnswer::ok(PosJson::order(50, {{"order_type", "pickup"}})) << "外带单已开" << true;
        // This row and the next both answer with code 1, so it is the message text that decides
        // whether the hint is appended.
        QTest::newRow("takeaway not enabled: hint added")
            << FakeAnswer::envelope(1, "自取未开启") << "自取未开启：请管理员在商家后台「店铺 → 订单类型」勾选「自取」"
            << false;
        QTest::newRow("other message unchanged") << FakeAnswer::envelope(1, "请先选择分店") << "请先选择分店" << false;
        QTest::newRow("an answer that cannot be read")
            << FakeAnswer::ok(QJsonValue(42)) << ModelReadError::defaultUserMessage() << false;
    }
    void openPickup()
    {
        QFETCH(FakeAnswer, answer);
        QFETCH(QString, toast);
        QFETCH(bool, opened);
        PosRig rig;
        rig.started();
        // The delay leaves time to see busy raised before the answer comes.
        rig.backend.enqueue("POST", orders, answer.after(50));
        rig.backend.enqueue("GET", tables, FakeAnswer::ok(QJsonArray{}));
        rig.backend.enqueue("GET", orders, FakeAnswer::ok(QJsonArray{}));
        auto running = startTask(rig.pos->tables().openPickup(QStringLiteral("  少辣 ")));
        QVERIFY(rig.pos->state().busy);
        QTRY_VERIFY(running->done);
        QVERIFY2(!running->error, qPrintable(running->errorText()));
        QVERIFY(!rig.pos->state().busy);
        // True only if the task returned and its optional holds an order; a refusal returns an
        // empty optional without an error.
        QCOMPARE(running->value && running->value->has_value(), opened);
        QCOMPARE(rig.pos->state().order.has_value(), opened);
        QCOMPARE(rig.pos->state().toast.value_or(QString()), toast);
        QCOMPARE(rig.backend.requests().at(0).json().value("remark").toString(), QStringLiteral("少辣"));
        // Success makes three requests, the POST and the two list reads queued above. A failure
        // stops after the POST.
        QCOMPARE(rig.log().size(), opened ? 3 : 1);
    }

    void startRoomService_data()
    {
        QTest::addColumn<FakeAnswer>("answer");
        QTest::addColumn<bool>("started");
        QTest::addColumn<QString>("toast");
        QTest::newRow("new") << FakeAnswer::ok(PosJson::order(60, {{"order_type", "room_service"}})) << true
                             << "已为「808」开送餐单";
        // A reused order counts as started just like a new one and becomes the current order; only
        // the toast differs.
        QTest::newRow("reused") << FakeAnswer::ok(PosJson::order(60, {{"reused", true}})) << true
                                << "「808」已有送餐单，已切换过去";
        QTest::newRow("refused") << FakeAnswer::envelope(1, "房间未入住") << false << "房间未入住";
    }
    void startRoomService()
    {
        QFETCH(FakeAnswer, answer);
        QFETCH(bool, started);
        QFETCH(QString, toast);
        PosRig rig;
        rig.started();
        rig.backend.enqueue("POST", orders, answer);
        // Only the orders are read again here. Unlike openTable() and openPickup(), this action is
        // not expected to reload the tables.
        rig.backend.enqueue("GET", orders, FakeAnswer::ok(QJsonArray{PosJson::order(60)}));
        // The two fields have separate uses: the id goes into the request as
        // booking_room_order_id, the room number into the toast.
        RoomOption room;
        room.id = 5;
        room.roomNumber = QStringLiteral("808");
        QCOMPARE(finish(rig.pos->tables().startRoomService(QStringLiteral("送到门口"), room)), started);
        QCOMPARE(rig.pos->state().toast.value_or(QString()), toast);
        QCOMPARE(rig.pos->state().order.has_value(), started);
        QCOMPARE(rig.log(),
                 started ? QStringList({"POST /dish_orders", "GET /dish_orders"}) : QStringList({"POST /dish_orders"}));
        QCOMPARE(rig.backend.requests().at(0).json().value("booking_room_order_id").toInt(), 5);
        QVERIFY(!rig.pos->state().busy);
    }

    void switchTable()
    {
        PosRig rig;
        rig.started();
        const DiningTable target = DiningTable::fromJson(PosJson::table(9, "B2"));
        finish(rig.pos->tables().switchTable(target));
        // This also shows that started() leaves the request log empty, which the other tests rely
        // on when they read request 0 as their own.
        QCOMPARE(rig.backend.requests().size(), 0); // no current order: nothing sent

        // Makes order 40 the current one, which switchTable() needs before it sends anything.
        rig.adopt(PosJson::order(40));
        // The answer carries no order, so the order is read again by its id before the two lists
        // are refreshed.
        rig.backend.enqueue("POST", order(40, "/switch_table"), FakeAnswer::ok());
        rig.backend.enqueue("GET", order(40), FakeAnswer::ok(PosJson::order(40, {{"dining_table_name", "B2"}})));
        rig.backend.enqueue("GET", tables, FakeAnswer::ok(QJsonArray{}));
        rig.backend.enqueue("GET", orders, FakeAnswer::ok(QJsonArray{}));
        finish(rig.pos->tables().switchTable(target));
        QCOMPARE(rig.log(), QStringList({"POST /dish_orders/40/switch_table", "GET /dish_orders/40",
                                         "GET /dining_tables", "GET /dish_orders"}));
        // The target table goes into the body, while the path names the order being moved.
        QCOMPARE(rig.backend.requests().at(0).json().value("new_table_id").toInt(), 9);
        QCOMPARE(rig.pos->state().order->diningTableName, QStringLiteral("B2"));
        QCOMPARE(rig.pos->state().toast, QStringLiteral("已换到「B2」"));
    }
};

// The delayed answers and QTRY_VERIFY need an event loop, which the QCoreApplication created here
// provides without a display.
QTEST_GUILESS_MAIN(PosTablesTest)
#include "tst_pos_tables.moc"
