/*
 * Runs the holder for seckill events over its two repositories and a scripted back-end, and checks
 * the state, the toasts and the requests that each operation leaves. Answers are queued by method
 * and path before the call that consumes them, and finish() runs the returned task to its end. The
 * editor's path is openEditor(), then pickDish(), setStart() or setEnd(), then save(), which reads
 * the list again once the write has succeeded. The rig sets its clock to one known moment, so
 * default times can be compared exactly.
 */
#include "data/repositories/canteen_repository.h"
#include "data/repositories/seckill_event_repository.h"
#include "state/seckill_manage_notifier.h"

#include "pos_rig.h"

namespace {

// Both the list and the creation of an event use this path, so a queued answer is told apart by
// its method: GET for the one, POST for the other.
const QString kEvents = PosPaths::base + QStringLiteral("/seckill_events");
// An update goes to the list's path plus the id, ending in /seckill_events/4 for event 4. save()
// of an edited event and toggleStatus() both send their PUT here.
QString eventPath(qint64 id)
{
    return kEvents + u'/' + QString::number(id);
}

// Values in extra take the place of those with the same key; openEditor_data() uses this to take
// both times away from an event.
QJsonObject eventJson(qint64 id, const QString &status, const QJsonObject &extra = {})
{
    // An answer names the dish under dish_id, while the body sent by save() names it under
    // target_id. The tests look for the same 1005 in both.
    return PosJson::with({{"id", id},
                          {"dish_id", 1005},
                          {"dish_name", "红烧肉"},
                          {"seckill_price", 19.9},
                          {"stock", 50},
                          {"per_user_limit", 1},
                          {"start_time", "2026-03-09 08:05:00"},
                          {"end_time", "2026-03-10 20:00:00"},
                          {"status", status}},
                         extra);
}

// Dish 1005 has to stay first: newEditor() picks the first dish, and save() expects 1005 in the
// body it sent.
const QJsonArray kDishes{PosJson::dish(1005, "红烧肉"), PosJson::dish(1042, "酸辣汤")};

// Members are built in the order written, so the repositories must stay above the holder that
// takes their addresses. Destruction runs the other way round, and the holder goes before the
// repositories it points to.
struct SeckillRig : RepositoryRig
{
    SeckillEventRepository events{&client};
    CanteenRepository catalog{&client};
    SeckillManageNotifier holder{&events, &catalog, &clock};
    QStringList toasts;

    SeckillRig()
    {
        // The 37 seconds matter: the default start takes them over, which openEditor() checks and
        // sameMinuteTrap() depends on.
        clock.setNow(QDateTime(QDate(2026, 3, 9), QTime(8, 5, 37)));
        // Messages are gathered in order, so comparing the whole list also shows that no second
        // toast was raised.
        QObject::connect(&holder, &SeckillManageNotifier::toastRaised, [this](const QString &t) { toasts << t; });
    }
    const SeckillManageState &s() const { return holder.state(); }

    // The editor open for a new event with the dishes loaded and the first one picked.
    void newEditor(bool pickDish = true)
    {
        // Opening the editor reads the dishes, so their answer is queued first. finish() waits
        // until they are in the state, which first() needs when a dish is picked.
        backend.enqueue("GET", PosPaths::dishes, FakeAnswer::ok(kDishes));
        finish(holder.openEditor());
        if (pickDish)
            holder.pickDish(s().dishes.first());
        // Forgets the dish request, so that the first request a test finds is the one sent by its
        // own call.
        backend.clear();
    }
};

} // namespace

// Qt Test runs a slot once for each row of the slot with the same name and the ending _data. Each
// run builds its own rig, so no answer, toast or state passes from one to the next.
class SeckillManageTest : public QObject
{
    Q_OBJECT
private slots:
    void load()
    {
        SeckillRig rig;
        // The delay holds the answer back while the loading flag is checked; load() sets that flag
        // before its first wait.
        rig.backend.enqueue("GET", kEvents,
                            FakeAnswer::ok(QJsonArray{eventJson(1, "active"), eventJson(2, "pending")}).after(50));
        auto running = rig.holder.load();
        QVERIFY(rig.s().loading);
        finish(std::move(running));
        QCOMPARE(rig.s().events.size(), 2);
        QVERIFY(!rig.s().loading);

        // A refused read empties the list instead of keeping the two events from before, and the
        // message in the envelope becomes the toast unchanged.
        rig.backend.enqueue("GET", kEvents, FakeAnswer::envelope(1, "读取失败"));
        finish(rig.holder.load());
        QVERIFY(rig.s().events.isEmpty());
        QCOMPARE(rig.toasts, QStringList{"读取失败"});

        // Of two loads only the later one's answer writes.
        rig.backend.enqueue("GET", kEvents, FakeAnswer::ok(QJsonArray{eventJson(1, "active")}).after(250));
        // Answers for one method and path are given out in the order queued: the slow one with one
        // event goes to the older load, the quick one with two events to the newer.
        rig.backend.enqueue("GET", kEvents,
                            FakeAnswer::ok(QJsonArray{eventJson(1, "disabled"), eventJson(2, "pending")}));
        auto older = rig.holder.load();
        // Two loads are done, so the third request is the older one of this pair. It must have
        // reached the back-end before the newer load starts, or the two could swap answers.
        QVERIFY(rig.backend.waitForRequests(3));
        finish(rig.holder.load());
        // The older answer comes in last. Had it been written, the list would hold 1 event instead
        // of 2.
        finish(std::move(older));
        QCOMPARE(rig.s().events.size(), 2);
    }

    // A new event starts now and ends a week later; an edited one keeps its own times, or takes the
    // same defaults where it has none.
    void openEditor_data()
    {
        QTest::addColumn<QJsonObject>("edited"); // empty: a new event
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("period");
        // The clock's 9 March 08:05 plus seven days gives 16 March 08:05. The text shows neither
        // the seconds nor a leading zero on the month.
        QTest::newRow("new") << QJsonObject() << "新建秒杀活动"
                             << "3-09 08:05 ~ 3-16 08:05";
        QTest::newRow("edited") << eventJson(4, "active") << "编辑秒杀活动"
                                << "3-09 08:05 ~ 3-10 20:00";
        // An empty text and a null both read as no time, so the period comes out as for a new
        // event.
        QTest::newRow("edited without times")
            << eventJson(4, "active", {{"start_time", ""}, {"end_time", QJsonValue::Null}}) << "编辑秒杀活动"
            << "3-09 08:05 ~ 3-16 08:05";
    }
    void openEditor()
    {
        QFETCH(QJsonObject, edited);
        QFETCH(QString, title);
        QFETCH(QString, period);
        SeckillRig rig;
        rig.backend.enqueue("GET", PosPaths::dishes, FakeAnswer::ok(kDishes));
        // Left unset for a new event, which is how openEditor() tells creating from editing.
        std::optional<SeckillEvent> e;
        if (!edited.isEmpty())
            e = SeckillEvent::fromJson(edited);
        finish(rig.holder.openEditor(e));
        QVERIFY(rig.s().editing);
        QCOMPARE(rig.s().editorTitle(), title);
        QCOMPARE(rig.s().periodZh(), period);
        QCOMPARE(rig.s().dishes.size(), 2);
        QCOMPARE(rig.s().pickedDish().has_value(), !edited.isEmpty());
        // The default start keeps the current seconds.
        if (edited.isEmpty())
            QCOMPARE(rig.s().startTime->time().second(), 37);

        // Closing clears the id, the dish and both times, so nothing of this event is left for the
        // next one. Without times the period shows its placeholder.
        rig.holder.closeEditor();
        QVERIFY(!rig.s().editing);
        QVERIFY(!rig.s().editingId && !rig.s().dishId && !rig.s().startTime && !rig.s().endTime);
        QCOMPARE(rig.s().periodZh(), "未设置时间");
    }

    // An edited event whose dish is not among those loaded shows none picked, but keeps its dish.
    void editedDishNotLoaded()
    {
        SeckillRig rig;
        rig.backend.enqueue("GET", PosPaths::dishes, FakeAnswer::ok(QJsonArray{PosJson::dish(1042, "酸辣汤")}));
        finish(rig.holder.openEditor(SeckillEvent::fromJson(eventJson(4, "active"))));
        QVERIFY(!rig.s().pickedDish());
        rig.backend.clear();
        rig.backend.enqueue("PUT", eventPath(4), FakeAnswer::ok(eventJson(4, "active")));
        rig.backend.enqueue("GET", kEvents, FakeAnswer::ok(QJsonArray{}));
        // The arguments are the limit per user, the stock and the price. save() goes by the dish
        // id in the state, not by the picked dish, so the event stays with dish 1005 although only
        // 1042 was loaded.
        QVERIFY(finish(rig.holder.save(1, 10, 9.9)));
        QCOMPARE(rig.backend.requests().first().json().value("seckill_event").toObject().value("target_id").toInteger(),
                 1005);
    }

    // The checks of save() in order; the first that fails is the one message, and nothing is sent.
    void saveRefusals_data()
    {
        QTest::addColumn<bool>("dish");
        QTest::addColumn<double>("price");
        QTest::addColumn<qint64>("stock");
        QTest::addColumn<int>("times"); // 0: defaults, 1: start missing, 2: end = start, 3: end before start
        QTest::addColumn<QString>("toast");
        QTest::newRow("no dish and no price: the dish first") << false << 0.0 << qint64(0) << 0 << "请选择菜品";
        QTest::newRow("zero price") << true << 0.0 << qint64(5) << 0 << "请输入大于 0 的秒杀价";
        // Comparisons with NaN are false, so a check for price <= 0 would let it pass; only a
        // price that is greater than 0 may go on.
        QTest::newRow("price not a number") << true << qQNaN() << qint64(5) << 0 << "请输入大于 0 的秒杀价";
        QTest::newRow("zero stock") << true << 9.9 << qint64(0) << 0 << "请输入大于 0 的活动库存";
        QTest::newRow("no start") << true << 9.9 << qint64(5) << 1 << "请选择活动开始与结束时间";
        QTest::newRow("end equal to start") << true << 9.9 << qint64(5) << 2 << "结束时间必须晚于开始时间";
        QTest::newRow("end before start") << true << 9.9 << qint64(5) << 3 << "结束时间必须晚于开始时间";
    }
    void saveRefusals()
    {
        QFETCH(bool, dish);
        QFETCH(double, price);
        QFETCH(qint64, stock);
        QFETCH(int, times);
        QFETCH(QString, toast);
        SeckillRig rig;
        rig.newEditor(dish);
        if (times == 1) {
            // closeEditor() clears both times; the dish and the end are set again, the start not.
            rig.holder.closeEditor();
            // closeEditor() leaves the loaded dishes in place, so there is still a first one to
            // pick.
            rig.holder.pickDish(rig.s().dishes.first());
            rig.holder.setEnd(QDateTime(QDate(2026, 3, 12), QTime(8, 0)));
        } else if (times == 2) {
            // Equal to the second is the boundary case; the next branch goes 60 seconds below it.
            rig.holder.setEnd(*rig.s().startTime);
        } else if (times == 3) {
            rig.holder.setEnd(rig.s().startTime->addSecs(-60));
        }
        rig.backend.clear();
        QVERIFY(!finish(rig.holder.save(0, stock, price)));
        QCOMPARE(rig.toasts, QStringList{toast});
        QVERIFY(rig.backend.requests().isEmpty());
    }

    // The default start keeps its seconds while a picked time has none: an end picked in the same
    // minute as an untouched default start is not later than it.
    void sameMinuteTrap()
    {
        SeckillRig rig;
        rig.newEditor();
        const QDateTime start = *rig.s().startTime; // 08:05:37
        // 08:05:00 lies 37 seconds before the start at 08:05:37, though both read as 08:05.
        rig.holder.setEnd(QDateTime(start.date(), QTime(start.time().hour(), start.time().minute(), 0)));
        QVERIFY(!finish(rig.holder.save(1, 5, 9.9)));
        QCOMPARE(rig.toasts, QStringList{"结束时间必须晚于开始时间"});
    }

    // A new event is created, an edited one updated with all six values and no status; both then
    // read the list again and close the editor, with no message of their own. An empty limit goes
    // out as 0, unchecked.
    void save_data()
    {
        QTest::addColumn<bool>("edit");
        QTest::newRow("create") << false;
        QTest::newRow("update") << true;
    }
    void save()
    {
        QFETCH(bool, edit);
        SeckillRig rig;
        if (edit) {
            rig.backend.enqueue("GET", PosPaths::dishes, FakeAnswer::ok(kDishes));
            finish(rig.holder.openEditor(SeckillEvent::fromJson(eventJson(4, "active"))));
            rig.backend.clear();
        } else {
            rig.newEditor();
        }
        rig.holder.setStart(QDateTime(QDate(2026, 3, 9), QTime(11, 30)));
        rig.holder.setEnd(QDateTime(QDate(2026, 3, 9), QTime(13, 0)));
        const QByteArray method = edit ? "PUT" : "POST";
        const QString path = edit ? eventPath(4) : kEvents;
        rig.backend.enqueue(method, path, FakeAnswer::ok(eventJson(4, "pending")).after(50));
        // save() reads the list itself after the write, so this answer has to be queued before
        // save() is called.
        rig.backend.enqueue("GET", kEvents, FakeAnswer::ok(QJsonArray{eventJson(4, "pending")}));
        auto running = rig.holder.save(0, 20, 12.0);
        QVERIFY(rig.s().submitting);
        QVERIFY(finish(std::move(running)));
        QVERIFY(!rig.s().submitting);
        QVERIFY(!rig.s().editing);
        QVERIFY(!rig.s().editingId);
        QVERIFY(rig.toasts.isEmpty());
        QCOMPARE(rig.s().events.size(), 1);
        const FakeRequest sent = rig.backend.requests().first();
        QCOMPARE(sent.method, method);
        QCOMPARE(sent.path, path);
        const QJsonObject body = sent.json().value("seckill_event").toObject();
        QCOMPARE(body.value("target_id").toInteger(), 1005);
        QCOMPARE(body.value("stock").toInteger(), 20);
        QCOMPARE(body.value("per_user_limit").toInteger(), 0);
        QCOMPARE(body.value("start_time").toString(), "2026-03-09 11:30:00");
        QCOMPARE(body.value("end_time").toString(), "2026-03-09 13:00:00");
        // Looked up in the raw text, because a parsed number no longer tells 12 from 12.0, and the
        // price has to go out with its decimal.
        QVERIFY(sent.body.contains("\"seckill_price\":12.0"));
        QVERIFY(!body.contains("status"));
        QCOMPARE(rig.backend.requests().at(1).path, kEvents);
    }

    void saveFailureKeepsTheEditor()
    {
        SeckillRig rig;
        rig.newEditor();
        rig.backend.enqueue("POST", kEvents, FakeAnswer::envelope(1, "秒杀价需低于原价"));
        // The refusal comes from the back-end here, after the holder's own checks have passed. The
        // editor stays open with its dish, ready for another try.
        QVERIFY(!finish(rig.holder.save(1, 5, 99)));
        QVERIFY(rig.s().editing);
        QVERIFY(rig.s().dishId);
        QVERIFY(!rig.s().submitting);
        QCOMPARE(rig.toasts, QStringList{"秒杀价需低于原价"});
        QCOMPARE(rig.backend.count("GET", kEvents), 0);
    }

    // Off for any status but "disabled" (an unknown one included); on again for a disabled one.
    void toggleStatus_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("sentStatus");
        QTest::addColumn<QString>("toast");
        QTest::newRow("pending") << "pending"
                                 << "disabled"
                                 << "已停用";
        QTest::newRow("active") << "active"
                                << "disabled"
                                << "已停用";
        QTest::newRow("finished") << "finished"
                                  << "disabled"
                                  << "已停用";
        QTest::newRow("unknown") << "paused"
                                 << "disabled"
                                 << "已停用";
        QTest::newRow("disabled") << "disabled"
                                  << "active"
                                  << "已重新启用";
    }
    void toggleStatus()
    {
        QFETCH(QString, status);
        QFETCH(QString, sentStatus);
        QFETCH(QString, toast);
        SeckillRig rig;
        rig.backend.enqueue("PUT", eventPath(4), FakeAnswer::ok(eventJson(4, sentStatus)).after(50));
        rig.backend.enqueue("GET", kEvents, FakeAnswer::ok(QJsonArray{eventJson(4, sentStatus)}));
        auto running = rig.holder.toggleStatus(SeckillEvent::fromJson(eventJson(4, status)));
        QVERIFY(rig.s().submitting);
        finish(std::move(running));
        QVERIFY(!rig.s().submitting);
        QCOMPARE(rig.toasts, QStringList{toast});
        const QJsonObject body = rig.backend.requests().first().json().value("seckill_event").toObject();
        // Comparing the whole object shows that status is sent alone, so a toggle cannot overwrite
        // the price, stock or times.
        QCOMPARE(body, (QJsonObject{{"status", sentStatus}}));
        QCOMPARE(rig.s().events.first().status, sentStatus);
    }

    void toggleFailureKeepsTheList_data()
    {
        QTest::addColumn<FakeAnswer>("answer");
        QTest::addColumn<QString>("toast");
        QTest::newRow("refused") << FakeAnswer::envelope(1, "活动不存在") << "活动不存在";
        // The envelope reports success, but its data is a number from which no event can be read.
        // The toast is then the general message for unreadable answers.
        QTest::newRow("an answer the desk cannot read")
            << FakeAnswer::ok(QJsonValue(42)) << ModelReadError::defaultUserMessage();
    }
    void toggleFailureKeepsTheList()
    {
        QFETCH(FakeAnswer, answer);
        QFETCH(QString, toast);
        SeckillRig rig;
        rig.backend.enqueue("GET", kEvents, FakeAnswer::ok(QJsonArray{eventJson(4, "active")}));
        finish(rig.holder.load());
        rig.backend.enqueue("PUT", eventPath(4), answer);
        // waitForFailure() gives back the error that leaves the task. There must be none, since
        // toggleStatus() turns both failures into a toast.
        QVERIFY(!waitForFailure(rig.holder.toggleStatus(rig.s().events.first())));
        QVERIFY(!rig.s().submitting);
        QCOMPARE(rig.s().events.first().status, "active");
        QCOMPARE(rig.toasts, QStringList{toast});
        // The one read is the load() above; a failed toggle does not read the list again.
        QCOMPARE(rig.backend.count("GET", kEvents), 1);
    }

    void dishLoadFailure()
    {
        SeckillRig rig;
        rig.backend.enqueue("GET", PosPaths::dishes, FakeAnswer::envelope(1, "菜品读取失败"));
        // The editor opens even when its dishes cannot be read. The list stays empty and the
        // loading flag is cleared, so the page does not wait forever.
        finish(rig.holder.openEditor());
        QVERIFY(rig.s().editing);
        QVERIFY(rig.s().dishes.isEmpty());
        QVERIFY(!rig.s().loadingDishes);
        QCOMPARE(rig.toasts, QStringList{"菜品读取失败"});
    }
};

// The tasks need an event loop but no window. The moc file is included below because the class
// with Q_OBJECT is declared in this source file.
QTEST_GUILESS_MAIN(SeckillManageTest)
#include "tst_seckill_manage.moc"
