/*
 * Checks how a PosNotifier loads its state from the back end, reloads it and gives it up, with a
 * PosRig that serves answers from a queue filled beforehand. A test queues the answers, lets the
 * notifier run, then compares its state and the requests sent. The load has two stages: five reads
 * that overlap, then the held orders. Answers have to be queued before the event loop runs,
 * because a new notifier starts loading by itself. Some tests switch shop or session while a
 * request is still open and check that its answer lands nowhere.
 */
#include "pos_rig.h"
#include "state/pos_lines.h"
#include "state/pos_payments.h"
#include "state/pos_tables.h"

#include "core/async/launch.h"
#include "core/registry/registry.h"
#include "data/models/model_read_error.h"

#include <QPointer>

using namespace PosPaths;

// Each test builds its own PosRig, so queued answers, request log and state do not carry over from
// one to the next. A slot ending in _data supplies the rows for the slot of the same name.
class PosBootTest : public QObject
{
    Q_OBJECT
private slots:
    void startUpLoadFillsEveryField()
    {
        PosRig rig;
        rig.backend.enqueue("GET", tableCategories,
                            FakeAnswer::ok(QJsonArray{QJsonObject{{"id", 1}, {"name", "大厅"}}}));
        rig.backend.enqueue("GET", dishCategories,
                            FakeAnswer::ok(QJsonArray{QJsonObject{{"id", 7}, {"name", "热菜"}}}));
        rig.backend.enqueue("GET", tables, FakeAnswer::ok(QJsonArray{PosJson::table(3, "A1")}));
        rig.backend.enqueue("GET", dishes, FakeAnswer::ok(QJsonArray{PosJson::dish(9, "宫保鸡丁", 7)}));
        rig.backend.enqueue("GET", features, FakeAnswer::ok(QJsonObject{{"pos_auto_checkout", true}}));
        rig.backend.enqueue("GET", orders, FakeAnswer::ok(QJsonArray{PosJson::order(40)}));
        rig.pos = std::make_unique<PosNotifier>(rig.repositories());
        // The state exists, booting, before anything is sent.
        QVERIFY(rig.pos->state().booting);
        // Construction sends nothing; the load begins once the event loop runs. Code that has just
        // built the notifier can therefore still connect to its signals without missing one.
        QCOMPARE(rig.backend.requests().size(), 0);
        rig.waitBooted();

        const PosState &s = rig.pos->state();
        QCOMPARE(s.tableCategories.size(), 1);
        QCOMPARE(s.dishCategories.at(0).name, QStringLiteral("热菜"));
        QCOMPARE(s.tables.at(0).name, QStringLiteral("A1"));
        QCOMPARE(s.dishes.at(0).id, 9);
        QVERIFY(s.features.posAutoCheckout);
        QCOMPARE(s.holds.size(), 1);
        QVERIFY(!s.toast);

        // Five reads plus the held orders make six. The order among the first five is left open,
        // but the held orders have to come last, and backend.last() below relies on that.
        QCOMPARE(rig.log().size(), 6);
        QCOMPARE(rig.log().last(), QStringLiteral("GET /dish_orders"));
        const FakeRequest holds = rig.backend.last();
        QCOMPARE(holds.queryValue("status"), QStringLiteral("pending,confirmed,checkouted"));
        QCOMPARE(holds.queryValue("per"), QStringLiteral("100"));
        for (const FakeRequest &r : rig.backend.requests()) {
            if (r.path == dishes)
                QCOMPARE(r.queryValue("per"), QStringLiteral("1000"));
            if (r.path == tables)
                QCOMPARE(r.queryValue("per"), QStringLiteral("500"));
        }
    }

    // Each read takes 300 ms: together they take about one, not five; the first failure in time
    // is the one message, shown only after the held orders are in.
    void readsOverlapAndTheFirstFailureIsShown()
    {
        // One after another the delays would add up to 4 x 300 + 450 + 200 = 1850 ms. Overlapping,
        // the slowest of the five counts, so the load needs about 450 + 200 = 650 ms. The limit of
        // 1200 ms lies between the two, with room for a slow machine.
        PosRig rig;
        rig.backend.enqueue("GET", tableCategories, FakeAnswer::ok(QJsonArray{QJsonObject{{"id", 1}}}).after(300));
        rig.backend.enqueue("GET", dishCategories, FakeAnswer::ok(QJsonArray{QJsonObject{{"id", 2}}}).after(300));
        rig.backend.enqueue("GET", tables, FakeAnswer::envelope(1, "桌台读取失败").after(300));
        // The dishes fail 150 ms after the tables, so the tables' message is the first in time and
        // the one expected below.
        rig.backend.enqueue("GET", dishes, FakeAnswer::envelope(1, "菜品读取失败").after(450));
        rig.backend.enqueue("GET", features, FakeAnswer::ok(QJsonObject{}).after(300));
        rig.backend.enqueue("GET", orders, FakeAnswer::ok(QJsonArray{}).after(200));
        QElapsedTimer elapsed;
        elapsed.start();
        rig.pos = std::make_unique<PosNotifier>(rig.repositories());
        QSignalSpy raised(rig.pos.get(), &PosNotifier::toastRaised);
        // While the held orders load, nothing is shown yet.
        QTRY_COMPARE_WITH_TIMEOUT(rig.backend.count("GET", orders), 1, 5000);
        // The held orders are asked for after the five reads have ended, so both failures are
        // already known here. Their answer takes 200 ms, which leaves time to look at the state in
        // between.
        QVERIFY(!rig.pos->state().toast);
        QVERIFY(rig.pos->state().booting);
        rig.waitBooted();
        QVERIFY2(elapsed.elapsed() < 1200, qPrintable(QString::number(elapsed.elapsed())));

        const PosState &s = rig.pos->state();
        QCOMPARE(s.tableCategories.size(), 1);
        QCOMPARE(s.dishCategories.size(), 1);
        QVERIFY(s.tables.isEmpty() && s.dishes.isEmpty());
        QCOMPARE(s.toast, QStringLiteral("桌台读取失败"));
        QCOMPARE(raised.count(), 1);
    }

    void failingFeatureReadKeepsTheDefaults()
    {
        PosRig rig;
        // The last argument answers the features read: a 403 whose msg field becomes the message,
        // while the load itself goes on to its end.
        rig.queueBoot({}, {}, {}, FakeAnswer::json(QJsonObject{{"msg", "无权限"}}, 403));
        rig.start();
        QCOMPARE(rig.pos->state().features, PosState::initial().features);
        QCOMPARE(rig.pos->state().toast, QStringLiteral("无权限"));
    }

    // A refresh keeps the selected category, reads only its tables, and keeps the old list when
    // the read fails.
    void refreshKeepsSelectionAndOldListOnFailure()
    {
        PosRig rig;
        rig.started(QJsonArray{PosJson::table(3, "A1")});
        // B1 replaces the A1 of the start-up load, so finding B1 after the failed refresh shows
        // that the latest list was kept and not the first one.
        rig.backend.enqueue("GET", tables, FakeAnswer::ok(QJsonArray{PosJson::table(4, "B1")}));
        finish(rig.pos->tables().filterTablesByCategory(8));
        QCOMPARE(rig.backend.last().queryValue("dining_table_category_id"), QStringLiteral("8"));

        rig.backend.clear();
        rig.backend.enqueue("GET", tableCategories, FakeAnswer::ok(QJsonArray{}));
        rig.backend.enqueue("GET", dishCategories, FakeAnswer::ok(QJsonArray{}));
        rig.backend.enqueue("GET", tables, FakeAnswer::envelope(1, "桌台读取失败"));
        rig.backend.enqueue("GET", dishes, FakeAnswer::ok(QJsonArray{}));
        rig.backend.enqueue("GET", features, FakeAnswer::ok(QJsonObject{}));
        rig.backend.enqueue("GET", orders, FakeAnswer::ok(QJsonArray{}));
        finish(rig.pos->boot());
        const PosState &s = rig.pos->state();
        QCOMPARE(s.tableCategoryId, 8);
        QCOMPARE(s.tables.size(), 1);
        QCOMPARE(s.tables.at(0).name, QStringLiteral("B1"));
        QCOMPARE(s.toast, QStringLiteral("桌台读取失败"));
        for (const FakeRequest &r : rig.backend.requests()) {
            if (r.path == tables)
                QCOMPARE(r.queryValue("dining_table_category_id"), QStringLiteral("8"));
        }
    }

    void contextChangeEmptiesAtOnce()
    {
        PosRig rig;
        rig.started(QJsonArray{PosJson::table(3, "A1")});
        rig.adopt(PosJson::order(40));
        rig.backend.enqueue("GET", tables, FakeAnswer::ok(QJsonArray{}));
        finish(rig.pos->tables().filterTablesByCategory(8));
        rig.backend.clear();
        rig.queueBoot(QJsonArray{PosJson::table(5, "新店 1")});
        // The task is held and not yet awaited, so the next four checks see the state as the call
        // itself left it, before an answer can arrive. Otherwise the old shop's order would stay
        // on screen while the new shop loads.
        auto reload = rig.pos->reloadForContextChange();
        QVERIFY(!rig.pos->state().order);
        QVERIFY(rig.pos->state().booting);
        QVERIFY(rig.pos->state().tables.isEmpty());
        QVERIFY(!rig.pos->state().tableCategoryId);
        finish(std::move(reload));
        QCOMPARE(rig.pos->state().tables.at(0).name, QStringLiteral("新店 1"));
        QVERIFY(!rig.pos->state().booting);
    }

    // An answer asked for in the old shop that comes after the switch writes nothing into the new
    // shop's workbench: not the held orders, not the tables, not a paid order's re-read (nor
    // anything the operation would have gone on to do).
    void answersOfTheOldShopWriteNothing_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("latePath");
        // When not empty, the late answer is this back-end error instead.
        QTest::addColumn<QString>("lateError");
        QTest::newRow("held-orders read") << "holds" << orders << QString();
        QTest::newRow("held-orders read failing: no message") << "holds" << orders << "读取失败";
        QTest::newRow("tables read") << "tables" << tables << QString();
        // Paying sends the payment and then reads the order again. This row switches while the
        // payment is open, the next one while the re-read is open, so both waits are covered.
        QTest::newRow("payment answered after the switch") << "pay" << payRecords << QString();
        QTest::newRow("payment's re-read answered after the switch") << "pay" << order(40) << QString();
    }
    void answersOfTheOldShopWriteNothing()
    {
        QFETCH(QString, operation);
        QFETCH(QString, latePath);
        QFETCH(QString, lateError);
        PosRig rig;
        rig.started(QJsonArray{PosJson::table(3, "旧店 A1")});
        rig.adopt(PosJson::order(40, {{"status", "confirmed"}}));
        // The old shop's answers; the one of the late path comes 300 ms after it was asked.
        const auto answer = [&](const QString &path, const QJsonValue &data) {
            if (path != latePath)
                return FakeAnswer::ok(data);
            return (lateError.isEmpty() ? FakeAnswer::ok(data) : FakeAnswer::envelope(1, lateError)).after(300);
        };
        rig.backend.enqueue("POST", payRecords, answer(payRecords, QJsonValue::Null));
        rig.backend.enqueue("GET", order(40), answer(order(40), PosJson::order(40, {{"not_pay", 0}})));
        rig.backend.enqueue("GET", orders, answer(orders, QJsonArray{PosJson::order(41)}));
        rig.backend.enqueue("GET", tables, answer(tables, QJsonArray{PosJson::table(4, "旧店 A2")}));
        // The conditional starts just the chosen operation, which runs at once up to its first
        // wait. The task is kept so that it can be waited for after the switch.
        QCoro::Task<> old = operation == "holds"    ? rig.pos->refreshHolds()
                            : operation == "tables" ? rig.pos->tables().refreshTables()
                                                    : rig.pos->payments().pay("cash", 12);
        // Switching before the request is out would test nothing, so wait until it is logged.
        // started() leaves the log empty, so a count of 1 is this operation's request and not the
        // start-up load's.
        QTRY_COMPARE_WITH_TIMEOUT(rig.backend.count(latePath == payRecords ? "POST" : "GET", latePath), 1, 5000);

        // Drops the old shop's unused answers as well as the log. In the holds rows, for example,
        // the queued tables answer with 旧店 A2 is still unused and would otherwise be served to the
        // new load.
        rig.backend.clear();
        rig.queueBoot(QJsonArray{PosJson::table(9, "新店 B2")});
        // A re-read of the old shop's order would still be answered.
        rig.backend.enqueue("GET", order(40), FakeAnswer::ok(PosJson::order(40, {{"not_pay", 0}})));
        finish(rig.pos->reloadForContextChange());
        // Waiting for the old operation makes sure that its late answer has been handled before
        // the state is looked at.
        finish(std::move(old));

        const PosState &s = rig.pos->state();
        QVERIFY(!s.order);
        QVERIFY(s.holds.isEmpty());
        QCOMPARE(s.tables.size(), 1);
        QCOMPARE(s.tables.at(0).name, QStringLiteral("新店 B2"));
        QVERIFY(!s.toast);
        QVERIFY(!s.busy && !s.booting);
        // Only the new shop's start-up load was sent after the switch.
        QCOMPARE(rig.backend.requests().size(), 6);
    }

    // A malformed answer ends the start-up load; booting ends and the cashier is told.
    void malformedAnswerEndsTheLoad()
    {
        PosRig rig;
        rig.started();
        rig.backend.enqueue("GET", tableCategories, FakeAnswer::ok(QJsonArray{}));
        rig.backend.enqueue("GET", dishCategories, FakeAnswer::ok(QJsonArray{}));
        rig.backend.enqueue("GET", tables, FakeAnswer::ok(QJsonArray{}));
        rig.backend.enqueue("GET", dishes, FakeAnswer::ok(QJsonArray{}));
        // The answer reports success, but 42 is not an object, so the model cannot be read. A
        // refused read lets the load go on; this ends it before the held orders, so no answer is
        // queued for them.
        rig.backend.enqueue("GET", features, FakeAnswer::ok(QJsonValue(42)));
        finish(rig.pos->boot());
        QVERIFY(!rig.pos->state().booting);
        QCOMPARE(rig.pos->state().toast, ModelReadError::defaultUserMessage());
        QCOMPARE(rig.backend.count("GET", orders), 0);
    }

    void clearToastWithoutMessageChangesNothing()
    {
        PosRig rig;
        rig.started();
        QSignalSpy changed(rig.pos.get(), &PosNotifier::stateChanged);
        rig.pos->clearToast();
        QCOMPARE(changed.count(), 0);
    }

    // After sign-out the registry drops the workbench; the next session's holder starts from
    // nothing, and a late answer for the old one writes nowhere.
    void newSessionStartsOver()
    {
        PosRig rig;
        Registry &registry = Registry::instance();
        rig.queueBoot(QJsonArray{PosJson::table(3, "旧店 A1")});
        // The registry takes over the notifier, which has no parent here, and lets go of it when
        // the session ends. The boot answers are queued first because the load starts by itself.
        registry.put(QStringLiteral("posProvider"), Registry::Scope::Session, new PosNotifier(rig.repositories()));
        QPointer<PosNotifier> old = posProvider();
        QTRY_VERIFY_WITH_TIMEOUT(!old->state().booting, 5000);
        old->tables().adoptTableOrder(DishOrder::fromJson(PosJson::order(40)));
        old->lines().searchDishes(QStringLiteral("鸡"));
        rig.backend.enqueue("GET", tables, FakeAnswer::ok(QJsonArray{PosJson::table(3, "旧店 A1")}).after(200));
        // Nothing waits for this refresh: its answer is due 200 ms later, when the notifier that
        // asked for it is meant to be gone.
        launchTask(old->tables().refreshTables());
        // Two, because the log still holds the tables read of the start-up load.
        QTRY_COMPARE(rig.backend.count("GET", tables), 2);

        registry.endSession();
        QTRY_VERIFY(old.isNull());
        rig.queueBoot(QJsonArray{PosJson::table(9, "新店 B2")});
        registry.put(QStringLiteral("posProvider"), Registry::Scope::Session, new PosNotifier(rig.repositories()));
        PosNotifier *fresh = posProvider();
        QVERIFY(fresh != nullptr);
        QVERIFY(fresh->state().booting);
        QVERIFY(!fresh->state().order && fresh->state().dishKeyword.isEmpty() && fresh->state().tables.isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(!fresh->state().booting, 5000);
        // The old refresh's answer has come and gone meanwhile.
        QTest::qWait(250);
        // The wait of 250 ms outlasts the delay of 200 ms, so a late write of 旧店 A1 would be
        // visible by now.
        QCOMPARE(fresh->state().tables.size(), 1);
        QCOMPARE(fresh->state().tables.at(0).name, QStringLiteral("新店 B2"));
        QVERIFY(!fresh->state().order);
        registry.endSession();
    }
};

// A QCoreApplication is enough: timers and queued calls work without a display. The moc output is
// included below because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(PosBootTest)
#include "tst_pos_boot.moc"
