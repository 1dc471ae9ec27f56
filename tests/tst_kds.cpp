// The kitchen board's holder against the fake back-end's request log and a scripted speech engine.

#include "kds_rig.h"

#include "data/models/model_read_error.h"

#include <QSignalSpy>
#include <QTest>

using namespace KdsPaths;

namespace {

// Secure storage that fails every call.
class BrokenStore : public SecureStore
{
public:
    QCoro::Task<std::optional<QString>> read(QString) override
    {
        throw SecureStoreError("locked");
        // Never reached, but a function is a coroutine only if its body has a co_ keyword. With
        // it, the exception is kept in the task and comes out at co_await; without it, there would
        // be no coroutine to carry the error.
        co_return std::nullopt;
    }
    QCoro::Task<> write(QString, QString) override
    {
        throw SecureStoreError("locked");
        co_return;
    }
    // Unlike read and write, removing finishes without an error.
    QCoro::Task<> remove(QString) override { co_return; }
};

// Built through fromJson, so the tapped line goes through the same parser as one taken from a JSON
// answer.
KdsItem item(qint64 id, const QString &dish, qint64 quantity = 2)
{
    return KdsItem::fromJson(KdsJson::item(id, dish, quantity));
}

KdsOrder order(qint64 id, const QJsonObject &extra = {})
{
    return KdsOrder::fromJson(KdsJson::order(id, {KdsJson::item(id * 10, QStringLiteral("豆浆"), 2)}, extra));
}

// The totals are passed separately from the cards: the one line given has 3 cups, yet the tests
// expect a quantity of 5. The holder must therefore take the counts from the answer and not add up
// the lines.
const QJsonObject kTodoBoard =
    KdsJson::board(2, 5, {KdsJson::order(1, {KdsJson::item(11, "豆浆", 3)}), KdsJson::order(2, {})});

} // namespace

// Each slot builds its own rig, queues answers by method and path, then checks the holder's state,
// the request log and what the engine spoke. waitForFailure runs a task to its end and gives the
// exception it ended with, or null, so !waitForFailure(...) means the task finished without
// throwing.
class KdsTest : public QObject
{
    Q_OBJECT
private slots:
    // The spinner shows only before the first board; later reads keep the old board on screen,
    // also when they fail.
    void refresh()
    {
        KdsRig rig;
        // The delay leaves time to look at the state while the read is still under way.
        rig.backend.enqueue("GET", board, FakeAnswer::ok(kTodoBoard).after(30));
        // The task runs up to its first wait as soon as it is called, so the loading flag can be
        // checked on the next line without turning the event loop.
        auto first = rig.kds.refresh();
        QVERIFY(rig.kds.state().loading);
        QVERIFY(rig.kds.reading());
        QVERIFY(!rig.kds.state().isBlank());
        QVERIFY(!waitForFailure(std::move(first)));
        QVERIFY(!rig.kds.state().loading);
        QVERIFY(!rig.kds.reading());
        QCOMPARE(rig.kds.state().board->orders.size(), 2);
        QCOMPARE(rig.kds.state().todoOrderCount, 2);
        QCOMPARE(rig.kds.state().todoQuantity, 5);

        rig.backend.enqueue("GET", board, FakeAnswer::envelope(1, "看板暂时不可用").after(30));
        auto second = rig.kds.refresh();
        QVERIFY(!rig.kds.state().loading);
        // A refused read ends its task normally; the error reaches the cashier as a toast and not
        // as an exception.
        QVERIFY(!waitForFailure(std::move(second)));
        QCOMPARE(rig.kds.state().toast, "看板暂时不可用");
        QCOMPARE(rig.kds.state().board->orders.size(), 2);
        QCOMPARE(rig.kds.state().todoOrderCount, 2);
        QCOMPARE(rig.log(),
                 QStringList({"GET /dish_orders/kds_board?scope=todo", "GET /dish_orders/kds_board?scope=todo"}));

        rig.kds.clearToast();
        QVERIFY(!rig.kds.state().toast);
    }

    // The badge read asks for the "todo" counts whatever tab is shown and changes nothing else;
    // its failures are silent.
    void refreshBadgeLeavesTheBoardAlone()
    {
        KdsRig rig;
        rig.backend.enqueue("GET", board, FakeAnswer::ok(KdsJson::board(2, 5, {KdsJson::order(7, {})})));
        QVERIFY(!waitForFailure(rig.kds.applyScope(KdsScope::Done)));
        // A copy, not a reference, so the comparison below is with the board as it was before the
        // badge read.
        const KdsBoard shown = *rig.kds.state().board;

        // Order 8 and the new totals differ from what is shown. Only the totals 4 and 9 may be
        // taken over; order 7 has to stay on the board.
        rig.backend.enqueue("GET", board, FakeAnswer::ok(KdsJson::board(4, 9, {KdsJson::order(8, {})})));
        QVERIFY(!waitForFailure(rig.kds.refreshBadge()));
        QCOMPARE(rig.kds.state().todoOrderCount, 4);
        QCOMPARE(rig.kds.state().todoQuantity, 9);
        QCOMPARE(*rig.kds.state().board, shown);
        QCOMPARE(rig.kds.state().scope, KdsScope::Done);
        QVERIFY(!rig.kds.state().loading);

        rig.backend.enqueue("GET", board, FakeAnswer::envelope(1, "失败"));
        QVERIFY(!waitForFailure(rig.kds.refreshBadge()));
        QCOMPARE(rig.kds.state().todoOrderCount, 4);
        // This is where the badge read differs from refresh(), which raises a toast for the same
        // kind of answer.
        QVERIFY(!rig.kds.state().toast);
        QCOMPARE(rig.log(),
                 QStringList({"GET /dish_orders/kds_board?scope=done", "GET /dish_orders/kds_board?scope=todo",
                              "GET /dish_orders/kds_board?scope=todo"}));
    }

    // A read for the tab the cashier has left answers late: its board is dropped, and the board of
    // the tab now shown stays. (Written as it arrived, the late answer would show the "待出餐"
    // orders under the "已出餐" chip.)
    void aReadForTheOtherTabIsDropped()
    {
        KdsRig rig;
        rig.backend.enqueue("GET", board, FakeAnswer::ok(kTodoBoard).after(150));
        rig.backend.enqueue("GET", board, FakeAnswer::ok(KdsJson::board(2, 5, {KdsJson::order(9, {})})));
        auto todo = rig.kds.refresh();
        QVERIFY(rig.backend.waitForRequests(1));
        QVERIFY(!waitForFailure(rig.kds.applyScope(KdsScope::Done)));
        QCOMPARE(rig.kds.state().board->orders.first().orderId, 9);
        QVERIFY(!waitForFailure(std::move(todo)));
        QCOMPARE(rig.kds.state().scope, KdsScope::Done);
        // The late board has two orders, so a size of 1 shows that it was not written over this
        // one.
        QCOMPARE(rig.kds.state().board->orders.size(), 1);
        QCOMPARE(rig.kds.state().board->orders.first().orderId, 9);
        QVERIFY(!rig.kds.state().loading);
    }

    void lineActions_data()
    {
        // "answer" is the reply to the POST alone; the board read that follows gets the same board
        // in each row.
        QTest::addColumn<bool>("increment");
        QTest::addColumn<FakeAnswer>("answer");
        QTest::addColumn<QStringList>("log");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<QStringList>("spoken");
        // A number is spoken digit by digit with its letter kept: A12 becomes "A一二", not "twelve".
        const QString call = QStringLiteral("请A一二号顾客取餐");
        // The answer differs from the tapped line on purpose: its name 热豆浆 and its 2 of 3 cups
        // make the message. The blanks around " A12 " are trimmed before the call.
        QTest::newRow("one more cup: the answer's line, the number called twice")
            << true
            << FakeAnswer::ok(QJsonObject{{"id", 11},
                                          {"dish_name", "热豆浆"},
                                          {"quantity", 3},
                                          {"completed_quantity", 2},
                                          {"pickup_no", " A12 "}})
            << QStringList({"POST /dish_order_items/11/increment", "GET /dish_orders/kds_board?scope=todo"})
            << "热豆浆 已完成 2/3 杯" << QStringList({call, call});
        // The opposite of the row above: the name in the answer, 别名, is ignored and the tapped 豆浆
        // is used.
        QTest::newRow("line handed out: the tapped line's name")
            << false << FakeAnswer::ok(QJsonObject{{"id", 11}, {"dish_name", "别名"}, {"pickup_no", "A12"}})
            << QStringList({"POST /dish_order_items/11/pick_up", "GET /dish_orders/kds_board?scope=todo"})
            << "豆浆 已出餐" << QStringList({call, call});
        QTest::newRow("blank number: nothing spoken")
            << false << FakeAnswer::ok(QJsonObject{{"id", 11}, {"pickup_no", "  "}})
            << QStringList({"POST /dish_order_items/11/pick_up", "GET /dish_orders/kds_board?scope=todo"})
            << "豆浆 已出餐" << QStringList();
        // The board is read again after a refusal too, as the refusal may mean that the cards
        // shown are out of date.
        QTest::newRow("refused: message, re-read, nothing spoken")
            << true << FakeAnswer::envelope(1, "「豆浆」不在制作中")
            << QStringList({"POST /dish_order_items/11/increment", "GET /dish_orders/kds_board?scope=todo"})
            << "「豆浆」不在制作中" << QStringList();
    }
    void lineActions()
    {
        QFETCH(bool, increment);
        QFETCH(FakeAnswer, answer);
        QFETCH(QStringList, log);
        QFETCH(QString, toast);
        QFETCH(QStringList, spoken);
        KdsRig rig;
        // The local bool hides the path function of the same name, so the namespace has to be
        // spelled out here.
        const QString path = increment ? KdsPaths::increment(11) : KdsPaths::pickUpItem(11);
        rig.backend.enqueue("POST", path, answer.after(30));
        rig.backend.enqueue("GET", board, FakeAnswer::ok(kTodoBoard));
        QSignalSpy toasts(&rig.kds, &KdsNotifier::toastRaised);
        const KdsItem line = item(11, QStringLiteral("豆浆"), 3);
        auto running = increment ? rig.kds.incrementItem(line) : rig.kds.pickUpItem(line);
        // Set before the call returns, so a second tap is turned away even before the first
        // request is out.
        QCOMPARE(rig.kds.state().busyItemId, 11);

        // A second tap on any per-cup button while it runs is ignored; a whole-order pickup is not.
        QVERIFY(!waitForFailure(rig.kds.incrementItem(item(12, QStringLiteral("奶茶")))));
        QVERIFY(!waitForFailure(rig.kds.pickUpItem(item(12, QStringLiteral("奶茶")))));
        // Even the running POST has not arrived yet, which shows that the ignored taps finished at
        // once without waiting for anything.
        QCOMPARE(rig.backend.requests().size(), 0);
        QCOMPARE(toasts.size(), 0);

        QVERIFY(!waitForFailure(std::move(running)));
        QCOMPARE(rig.log(), log);
        QCOMPARE(rig.kds.state().toast, toast);
        QCOMPARE(toasts.first().first().toString(), toast);
        QVERIFY(!rig.kds.state().busyItemId);
        // No board was read before the tap, so these two orders come from the re-read, which is
        // part of the same task.
        QCOMPARE(rig.kds.state().board->orders.size(), 2);
        // The task also covers the calls, so both have been played by the time it is done.
        QCOMPARE(rig.engine.spoken, spoken);
    }

    void pickUpOrder_data()
    {
        QTest::addColumn<FakeAnswer>("answer");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<QStringList>("spoken");
        // Two sources meet here: the toast takes the count 3 from the answer but the number A5
        // from the card, while the voice calls the answer's B7.
        QTest::newRow("count and number as sent")
            << FakeAnswer::ok(QJsonObject{{"picked_up_count", 3}, {"pickup_no", " B7 "}}) << "已出餐 3 份，取餐号 A5"
            << QStringList({"请B七号顾客取餐", "请B七号顾客取餐"});
        QTest::newRow("no count: the card's total")
            << FakeAnswer::ok(QJsonObject{{"pickup_no", "B7"}}) << "已出餐 2 份，取餐号 A5"
            << QStringList({"请B七号顾客取餐", "请B七号顾客取餐"});
        // Null counts as absent: the quantity falls back to the card's 2. The voice has no such
        // fallback, so nothing is called although the card has a number.
        QTest::newRow("null count, no number")
            << FakeAnswer::ok(QJsonObject{{"picked_up_count", QJsonValue::Null}, {"pickup_no", QJsonValue::Null}})
            << "已出餐 2 份，取餐号 A5" << QStringList();
        QTest::newRow("refused") << FakeAnswer::envelope(1, "这单已经出齐了") << "这单已经出齐了" << QStringList();
    }
    void pickUpOrder()
    {
        QFETCH(FakeAnswer, answer);
        QFETCH(QString, toast);
        QFETCH(QStringList, spoken);
        KdsRig rig;
        // Inside this class the slot pickUpOrder hides the path function, hence the full name.
        rig.backend.enqueue("POST", KdsPaths::pickUpOrder(5), answer.after(30));
        rig.backend.enqueue("GET", board, FakeAnswer::ok(kTodoBoard));
        auto running = rig.kds.pickUpOrder(order(5));
        QCOMPARE(rig.kds.state().busyOrderId, 5);
        // Order 6 has no answer queued. Its tap has to end here without a request, and the log
        // below lists order 5 alone.
        QVERIFY(!waitForFailure(rig.kds.pickUpOrder(order(6))));
        QCOMPARE(rig.backend.requests().size(), 0);

        QVERIFY(!waitForFailure(std::move(running)));
        QCOMPARE(rig.log(), QStringList({"POST /dish_orders/5/pick_up", "GET /dish_orders/kds_board?scope=todo"}));
        QCOMPARE(rig.kds.state().toast, toast);
        QVERIFY(!rig.kds.state().busyOrderId);
        QCOMPARE(rig.engine.spoken, spoken);
    }

    // With the calls switched off nothing is spoken, even when a number comes back.
    void voiceOffSpeaksNothing()
    {
        KdsRig rig;
        // The stored text "0" means off; toggling the switch on stores "1".
        rig.voiceStorage.setValue(SessionStore::kKdsVoiceEnabled, QStringLiteral("0"));
        QVERIFY(!waitForFailure(rig.kds.loadVoicePreference()));
        QVERIFY(!rig.kds.state().voiceEnabled);
        rig.backend.enqueue("POST", KdsPaths::pickUpOrder(5), FakeAnswer::ok(QJsonObject{{"pickup_no", "A5"}}));
        rig.backend.enqueue("GET", board, FakeAnswer::ok(kTodoBoard));
        QVERIFY(!waitForFailure(rig.kds.pickUpOrder(order(5))));
        // begun lists calls that were started and spoken those that finished, so an empty begun is
        // the stricter check: nothing was even tried.
        QVERIFY(rig.engine.begun.isEmpty());
    }

    // The call starts once the busy id is released, and while it plays new actions are taken; two
    // pickups in a row are both called in full, in order.
    void callsFollowTheRelease()
    {
        KdsRig rig;
        // Each call now stays unfinished until release(), which makes the time while one is
        // playing visible to the test.
        rig.engine.held = true;
        rig.backend.enqueue("POST", KdsPaths::pickUpOrder(5), FakeAnswer::ok(QJsonObject{{"pickup_no", "1"}}));
        rig.backend.enqueue("POST", KdsPaths::pickUpOrder(6), FakeAnswer::ok(QJsonObject{{"pickup_no", "2"}}));
        rig.backend.enqueue("GET", board, FakeAnswer::ok(kTodoBoard));
        rig.backend.enqueue("GET", board, FakeAnswer::ok(kTodoBoard));

        auto first = rig.kds.pickUpOrder(order(5));
        QTRY_COMPARE(rig.engine.begun.size(), 1);
        QVERIFY(!rig.kds.state().busyOrderId);
        // The pickup is over for the cashier, but its task still waits for the call to finish.
        QVERIFY(!first.isReady());

        auto second = rig.kds.pickUpOrder(order(6));
        // Two pickups and two board reads: the second order goes through completely while the
        // first number is still being called.
        QTRY_COMPARE(rig.backend.requests().size(), 4);
        QTRY_VERIFY(!rig.kds.state().busyOrderId);
        // The second number is waiting its turn; it neither cuts off the first nor plays over it.
        QCOMPARE(rig.engine.begun.size(), 1);
        // Two numbers, each called twice, make four calls. The next one starts only after the
        // event loop has turned, so wait for it before releasing.
        for (int i = 0; i < 4; ++i) {
            QTRY_VERIFY(rig.engine.speaking());
            rig.engine.release();
        }
        QTRY_VERIFY(first.isReady() && second.isReady());
        QCOMPARE(rig.engine.spoken,
                 QStringList({"请一号顾客取餐", "请一号顾客取餐", "请二号顾客取餐", "请二号顾客取餐"}));
    }

    // A call the loudspeaker could not play is said once on the board, so the number is called
    // aloud; the next call tries the loudspeaker again.
    void aCallThatCouldNotBeSpokenIsSaidOnce()
    {
        KdsRig rig;
        rig.engine.failNext = true;
        rig.backend.enqueue("POST", KdsPaths::pickUpOrder(5), FakeAnswer::ok(QJsonObject{{"pickup_no", " A5 "}}));
        rig.backend.enqueue("POST", KdsPaths::pickUpOrder(6), FakeAnswer::ok(QJsonObject{{"pickup_no", "6"}}));
        rig.backend.enqueue("GET", board, FakeAnswer::ok(kTodoBoard));
        rig.backend.enqueue("GET", board, FakeAnswer::ok(kTodoBoard));
        QSignalSpy toasts(&rig.kds, &KdsNotifier::toastRaised);
        QVERIFY(!waitForFailure(rig.kds.pickUpOrder(order(5))));
        // The message shows the trimmed number as written, "A5", and not in its spoken form "A五".
        QCOMPARE(rig.kds.state().toast, QStringLiteral("语音叫号没能播出，请口头叫 A5 号顾客取餐"));
        QCOMPARE(rig.engine.begun, QStringList({"请A五号顾客取餐"})); // not tried a second time
        QCOMPARE(toasts.size(), 2); // the pickup, then the word about the call
        // One failed call must not turn the cashier's switch off.
        QVERIFY(rig.kds.state().voiceEnabled);

        // Cleared so that the last check can't be met or broken by the message left from the first
        // pickup.
        rig.kds.clearToast();
        QVERIFY(!waitForFailure(rig.kds.pickUpOrder(order(6))));
        QCOMPARE(rig.engine.spoken, QStringList({"请六号顾客取餐", "请六号顾客取餐"}));
        QVERIFY(!rig.kds.state().toast.value_or(QString()).contains(QStringLiteral("没能播出")));
    }

    // An answer no model can read: the busy id is released, the cashier is told in the error's
    // own words (nothing is left to the log alone), and nothing is spoken.
    void unreadableAnswerReleasesAndIsTold()
    {
        KdsRig rig;
        // The back-end reports success, but the data is an array where the line's fields are
        // expected, so the failure arises while reading the model and not in the request.
        rig.backend.enqueue("POST", KdsPaths::increment(11), FakeAnswer::ok(QJsonArray{}));
        rig.backend.enqueue("GET", board, FakeAnswer::ok(kTodoBoard));
        QVERIFY(!waitForFailure(rig.kds.incrementItem(item(11, QStringLiteral("豆浆")))));
        QVERIFY(!rig.kds.state().busyItemId);
        QCOMPARE(rig.kds.state().toast, ModelReadError::defaultUserMessage());
        QCOMPARE(rig.log(),
                 QStringList({"POST /dish_order_items/11/increment", "GET /dish_orders/kds_board?scope=todo"}));
        QVERIFY(rig.engine.begun.isEmpty());
    }

    void toggleVoice_data()
    {
        QTest::addColumn<bool>("storable");
        QTest::newRow("stored") << true;
        QTest::newRow("storage fails: the switch and its message still change") << false;
    }
    void toggleVoice()
    {
        QFETCH(bool, storable);
        KdsRig rig;
        // Each object here holds a pointer to one declared before it, so the order matters: the
        // store must outlive the preference, and the preference the notifier.
        BrokenStore broken;
        SecureVoicePreference brokenPreference(&broken);
        // A notifier of its own and not rig.kds, so the preference behind it can be the broken
        // one; the orders and the voice still come from the rig.
        KdsNotifier kds(&rig.orders, &rig.voice, storable ? &rig.preference : &brokenPreference);
        // The switch starts on, so the first toggle turns it off.
        QVERIFY(!waitForFailure(kds.toggleVoice()));
        QVERIFY(!kds.state().voiceEnabled);
        QCOMPARE(kds.state().toast, "语音叫号已关闭");
        QVERIFY(!waitForFailure(kds.toggleVoice()));
        QVERIFY(kds.state().voiceEnabled);
        QCOMPARE(kds.state().toast, "语音叫号已开启，出齐一单会连播两遍");
        if (storable)
            QCOMPARE(rig.voiceStorage.values().value(SessionStore::kKdsVoiceEnabled), "1");

        // A stored choice that cannot be read leaves the switch as it is.
        QVERIFY(!waitForFailure(kds.toggleVoice()));
        // The third toggle left the switch off. A new notifier starts on and learns of that only
        // from storage.
        KdsNotifier reread(&rig.orders, &rig.voice, storable ? &rig.preference : &brokenPreference);
        QVERIFY(!waitForFailure(reread.loadVoicePreference()));
        // With working storage the stored "off" is loaded, giving false; with the broken one the
        // read fails and the initial "on" stays, giving true.
        QCOMPARE(reread.state().voiceEnabled, !storable);
    }
};

// Runs with a QCoreApplication, so no display is needed. The moc file is included below because
// the Q_OBJECT class is defined in this .cpp.
QTEST_GUILESS_MAIN(KdsTest)
#include "tst_kds.moc"
