// The takeout holder against the fake back-end: what its page reads send, paging, the actions one
// at a time, the badge, and answers of an overtaken read dropped.

#include "core/async/launch.h"
#include "core/registry/registry.h"
#include "state/takeout_notifier.h"

#include "order_lists.h"
#include "task_outcome.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTest>

using OrderLists::ids;
using OrderLists::page;

namespace {

// The badge asks for a single order per page, since its number comes from the answer's total and
// not from the orders sent: page(90, 1, 2) holds one order and gives a count of 2.
const QByteArray kBadgeQuery = "status=checkouted&order_type=takeout&page=1&per=1";

// Consecutive ids counting up from first: range(21, 20) is 21 to 40.
QList<qint64> range(qint64 first, int count)
{
    QList<qint64> out;
    for (int i = 0; i < count; ++i)
        out << first + i;
    return out;
}

} // namespace

// Tests build their own rig and holder. The rig is declared first, so it is destroyed last and the
// repositories the holder points to outlive it.
class TakeoutTest : public QObject
{
    Q_OBJECT

private slots:
    void filters_data()
    {
        QTest::addColumn<int>("filterValue");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("query");
        // The comma between the two statuses is expected percent-encoded, as %2C, because the
        // queries are compared as raw text.
        QTest::newRow("进行中") << int(TakeoutFilter::active) << "进行中"
                                << "status=checkouted%2Cdelivery&order_type=takeout&page=1&per=20";
        QTest::newRow("待发货") << int(TakeoutFilter::waiting) << "待发货"
                                << "status=checkouted&order_type=takeout&page=1&per=20";
        QTest::newRow("配送中") << int(TakeoutFilter::delivering) << "配送中"
                                << "status=delivery&order_type=takeout&page=1&per=20";
        // The status key must be left out altogether here, not sent empty.
        QTest::newRow("全部: no status at all") << int(TakeoutFilter::all) << "全部"
                                                << "order_type=takeout&page=1&per=20";
    }
    // A filter chip reads page 1 of its status (the chip already chosen too), then the badge.
    void filters()
    {
        QFETCH(int, filterValue);
        const auto filter = TakeoutFilter(filterValue);
        QFETCH(QString, label);
        QFETCH(QString, query);
        // The leading :: reaches the global label function, which the fetched variable of the same
        // name hides.
        QCOMPARE(::label(filter), label);
        OrderListRig rig;
        TakeoutNotifier holder(&rig.catalog, &rig.orders);
        // Both reads use the same path, so the queue order matters: the first answer goes to the
        // list read and the second to the badge. Order 90 must not turn up in the list.
        rig.backend.enqueue("GET", PosPaths::orders, page(1, 3, 3));
        rig.backend.enqueue("GET", PosPaths::orders, page(90, 1, 2));
        auto run = startTask(holder.applyFilter(filter));
        QTRY_VERIFY(run->done);
        QCOMPARE(holder.state().waitingCount, qint64(2));
        QCOMPARE(rig.pageQueries(), (QStringList{query, QString::fromLatin1(kBadgeQuery)}));
        QCOMPARE(holder.state().filter, filter);
        QCOMPARE(ids(holder.state().orders.items), range(1, 3));
        QVERIFY(!holder.state().hasMore());
    }

    // 45 orders: 20, 20 and 5; two quick "加载更多" taps send one read; nothing after the last.
    void pagesOneAtATime()
    {
        OrderListRig rig;
        TakeoutNotifier holder(&rig.catalog, &rig.orders);
        rig.backend.enqueue("GET", PosPaths::orders, page(1, 20, 45));
        rig.backend.enqueue("GET", PosPaths::orders, page(900, 1, 0));
        // The task starts once, when the lambda's capture is initialised, and not at each poll.
        // The capture also keeps the outcome alive while waiting.
        QVERIFY(QTest::qWaitFor([&, run = startTask(holder.refresh())] { return run->done; }));
        QVERIFY(holder.state().hasMore());
        QCOMPARE(holder.state().waitingCount, qint64(0));

        // The 80 ms delay keeps the first read open while the second tap is made.
        rig.backend.enqueue("GET", PosPaths::orders, page(21, 20, 45).after(80));
        auto first = startTask(holder.loadMore());
        auto second = startTask(holder.loadMore());
        // Done without any wait in between: a call made while a page is loading returns at once.
        // The two checks after it show that loading more has its own flag, apart from a full
        // reload.
        QVERIFY(second->done);
        QVERIFY(holder.state().orders.loadingMore);
        QVERIFY(!holder.state().orders.loading);
        QVERIFY(QTest::qWaitFor([&] { return first->done; }));
        rig.backend.enqueue("GET", PosPaths::orders, page(41, 5, 45));
        QVERIFY(QTest::qWaitFor([&, run = startTask(holder.loadMore())] { return run->done; }));
        // All 45 orders are shown, so this call ends immediately. No answer is queued for it, and
        // the read count below would expose a request.
        QVERIFY(startTask(holder.loadMore())->done);

        const QStringList reads = rig.pageQueries();
        // Four reads are the first page, its badge, page 2 and page 3. Loading more does not read
        // the badge again, so pages 2 and 3 sit at indexes 2 and 3.
        QCOMPARE(reads.size(), 4);
        QVERIFY(reads[2].endsWith("page=2&per=20"));
        QVERIFY(reads[3].endsWith("page=3&per=20"));
        QCOMPARE(ids(holder.state().orders.items), range(1, 20) + range(21, 20) + range(41, 5));
        QCOMPARE(holder.state().orders.page, 3);
        QVERIFY(!holder.state().hasMore());
    }

    // A back-end that sends pages shorter than asked for: "加载更多" stays while fewer orders are
    // shown than its total, and the rest are reached.
    void shortPagesStillReachTheTotal()
    {
        OrderListRig rig;
        TakeoutNotifier holder(&rig.catalog, &rig.orders);
        rig.backend.enqueue("GET", PosPaths::orders, page(1, 12, 30));
        rig.backend.enqueue("GET", PosPaths::orders, page(900, 1, 0));
        QVERIFY(QTest::qWaitFor([&, run = startTask(holder.refresh())] { return run->done; }));
        // 12 of 30 orders are shown, so more remain although the page came back with fewer than
        // the 20 asked for. The same holds at 24, and the last 6 end it.
        QVERIFY(holder.state().hasMore());
        rig.backend.enqueue("GET", PosPaths::orders, page(13, 12, 30));
        QVERIFY(QTest::qWaitFor([&, run = startTask(holder.loadMore())] { return run->done; }));
        QVERIFY(holder.state().hasMore());
        rig.backend.enqueue("GET", PosPaths::orders, page(25, 6, 30));
        QVERIFY(QTest::qWaitFor([&, run = startTask(holder.loadMore())] { return run->done; }));
        QCOMPARE(ids(holder.state().orders.items), range(1, 30));
        QVERIFY(!holder.state().hasMore());
    }

    // An answer asked for before a later refresh or filter change arrives last and is dropped.
    void overtakenAnswersAreDropped_data()
    {
        QTest::addColumn<bool>("moreFirst"); // the overtaken read is a "加载更多", else the old filter's page 1
        QTest::newRow("old filter's page after the new one") << false;
        QTest::newRow("加载更多 from before a refresh") << true;
    }
    void overtakenAnswersAreDropped()
    {
        QFETCH(bool, moreFirst);
        OrderListRig rig;
        TakeoutNotifier holder(&rig.catalog, &rig.orders);
        rig.backend.setDefaultAnswer(page(900, 1, 1)); // the badge reads
        if (moreFirst) {
            rig.backend.enqueue("GET", PosPaths::orders, page(1, 20, 60));
            QVERIFY(QTest::qWaitFor([&, run = startTask(holder.refresh())] { return run->done; }));
        }
        // Either 0 or 2 requests have been made by now, depending on whether the first refresh
        // ran, so the wait below counts from here.
        const int before = rig.backend.requests().size();
        rig.backend.enqueue("GET", PosPaths::orders, page(moreFirst ? 21 : 1, 20, 60).after(250));
        auto overtaken = startTask(moreFirst ? holder.loadMore() : holder.applyFilter(TakeoutFilter::active));
        // The slow answer must be taken by the older read before the next one is queued; otherwise
        // the new filter's read could receive it.
        QVERIFY(rig.backend.waitForRequests(before + 1));
        rig.backend.enqueue("GET", PosPaths::orders, page(500, 3, 3));
        auto latest = startTask(holder.applyFilter(TakeoutFilter::all));
        // Waits for both tasks. Stopping once the newer one is done would end the test before the
        // 250 ms answer had a chance to overwrite anything.
        QVERIFY(QTest::qWaitFor([&] { return latest->done && overtaken->done; }, 5000));

        QCOMPARE(ids(holder.state().orders.items), range(500, 3));
        // A stale write would show here as a total of 60, or as page 2 in the "加载更多" case.
        QCOMPARE(holder.state().orders.total, qint64(3));
        QCOMPARE(holder.state().orders.page, 1);
        // Dropping an answer must still leave neither loading flag set, or the page would look
        // busy for good.
        QVERIFY(!holder.state().orders.loading && !holder.state().orders.loadingMore);
        QCOMPARE(holder.state().filter, TakeoutFilter::all);
    }

    // A failed page read keeps the list and says why; the badge fails silently.
    void failedReads()
    {
        OrderListRig rig;
        TakeoutNotifier holder(&rig.catalog, &rig.orders);
        rig.backend.enqueue("GET", PosPaths::orders, page(1, 20, 45));
        rig.backend.enqueue("GET", PosPaths::orders, page(900, 1, 4));
        QVERIFY(QTest::qWaitFor([&, run = startTask(holder.refresh())] { return run->done; }));
        // Created after the successful refresh, so it counts only what the failing one raises.
        QSignalSpy toasts(&holder, &TakeoutNotifier::toastRaised);

        rig.backend.enqueue("GET", PosPaths::orders, FakeAnswer::envelope(1, "外卖服务暂不可用"));
        rig.backend.enqueue("GET", PosPaths::orders, FakeAnswer::envelope(1, "角标失败"));
        QVERIFY(QTest::qWaitFor([&, run = startTask(holder.refresh())] { return run->done; }));
        // Both reads fail, each with its own text, yet one toast is raised and it carries the
        // list's message.
        QCOMPARE(toasts.count(), 1);
        QCOMPARE(toasts.at(0).at(0).toString(), QStringLiteral("外卖服务暂不可用"));
        QCOMPARE(holder.state().toast.value_or(QString()), QStringLiteral("外卖服务暂不可用"));
        QCOMPARE(ids(holder.state().orders.items), range(1, 20));
        // The failed badge read keeps the earlier count of 4 and does not reset it to 0.
        QCOMPARE(holder.state().waitingCount, qint64(4));
        QVERIFY(!holder.state().orders.loading);
        holder.clearToast();
        QVERIFY(!holder.state().toast);
    }

    void actions_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::addColumn<FakeAnswer>("answer");
        // The log column lists the requests expected in order; of the two GETs, the first is the
        // list and the second the badge.
        QTest::addColumn<QStringList>("log");
        QTest::addColumn<QString>("toast");
        QTest::newRow("接单: list and badge read again")
            << true << FakeAnswer::ok()
            << QStringList{"POST /dish_orders/7/accept", "GET /dish_orders", "GET /dish_orders"}
            << "已接单，可以开始制作";
        QTest::newRow("呼叫骑手: list and badge read again")
            << false << FakeAnswer::ok(QJsonObject{{"task_id", 3}})
            << QStringList{"POST /dish_orders/7/sent", "GET /dish_orders", "GET /dish_orders"}
            << "已呼叫骑手，等骑手接单";
        QTest::newRow("refused: the message, nothing read again")
            << true << FakeAnswer::envelope(1, "订单已取消") << QStringList{"POST /dish_orders/7/accept"}
            << "订单已取消";
        // The failure comes as HTTP status 503 here and not as an envelope, and the toast still
        // takes its text from the body's "msg".
        QTest::newRow("server error: the message, nothing read again")
            << false << FakeAnswer::json(QJsonObject{{"msg", "骑手服务繁忙"}}, 503)
            << QStringList{"POST /dish_orders/7/sent"} << "骑手服务繁忙";
    }
    // One action at a time: a second tap while one is sent is ignored; the order is busy until
    // the action (and its re-read) has ended.
    void actions()
    {
        QFETCH(bool, accept);
        QFETCH(FakeAnswer, answer);
        QFETCH(QStringList, log);
        QFETCH(QString, toast);
        OrderListRig rig;
        TakeoutNotifier holder(&rig.catalog, &rig.orders);
        const DishOrder order = DishOrder::fromJson(PosJson::order(7, {{"order_type", "takeout"}}));
        const DishOrder other = DishOrder::fromJson(PosJson::order(8, {{"order_type", "takeout"}}));
        const QString action = accept ? QStringLiteral("/accept") : QStringLiteral("/sent");
        // The 60 ms delay keeps the action open while the extra taps below are made.
        rig.backend.enqueue("POST", PosPaths::order(7, action), answer.after(60));
        // The two GET answers are queued for the refused rows as well, where they stay unused.
        rig.backend.enqueue("GET", PosPaths::orders, page(7, 1, 1));
        rig.backend.enqueue("GET", PosPaths::orders, page(900, 1, 5));

        auto run = startTask(accept ? holder.accept(order) : holder.callRider(order));
        // Checked before the event loop runs again: the order is marked busy as soon as the action
        // starts, which is what lets the next taps be turned away.
        QCOMPARE(holder.state().busyOrderId.value_or(0), qint64(7));
        // Another order is refused too, so the lock covers the whole holder and not just order 7.
        // Both extra taps end at once, and the log below proves that they sent nothing.
        QVERIFY(startTask(holder.accept(other))->done);
        QVERIFY(startTask(holder.callRider(order))->done);
        QVERIFY(QTest::qWaitFor([&] { return run->done; }, 5000));
        // Holds for the refused rows as well: the holder turns a failure into a toast and lets no
        // exception out of the task.
        QVERIFY(!run->error);

        QCOMPARE(rig.log(), log);
        QCOMPARE(holder.state().toast.value_or(QString()), toast);
        QVERIFY(!holder.state().busyOrderId);
        // A successful action re-reads the badge and gets 5. After a refusal the count is still
        // its initial 0.
        QCOMPARE(holder.state().waitingCount, qint64(log.size() > 1 ? 5 : 0));
    }

    // Of two overlapping badge reads, the later one's count stays.
    void badgeKeepsTheLatestCount()
    {
        OrderListRig rig;
        TakeoutNotifier holder(&rig.catalog, &rig.orders);
        rig.backend.enqueue("GET", PosPaths::orders, page(900, 1, 9).after(200));
        auto older = startTask(holder.refreshBadge());
        // Makes sure that the older read has claimed the 200 ms answer before the quick one is
        // queued.
        QVERIFY(rig.backend.waitForRequests(1));
        rig.backend.enqueue("GET", PosPaths::orders, page(900, 1, 2));
        auto newer = startTask(holder.refreshBadge());
        QVERIFY(QTest::qWaitFor([&] { return older->done && newer->done; }, 5000));
        // The older answer, 9, arrives last and must not replace 2. Both reads are really sent,
        // unlike a second "加载更多", which is ignored.
        QCOMPARE(holder.state().waitingCount, qint64(2));
        QCOMPARE(rig.pageQueries(), (QStringList{QString::fromLatin1(kBadgeQuery), QString::fromLatin1(kBadgeQuery)}));
    }

    // The holder belongs to the session: after sign-out the next one starts from nothing, and a
    // late answer for the old one writes nowhere.
    void newSessionStartsOver()
    {
        OrderListRig rig;
        Registry &registry = Registry::instance();
        // The repositories are registered with process scope, and the second holder below is
        // created without registering them again.
        registry.put(QStringLiteral("canteenRepositoryProvider"), Registry::Scope::Process, &rig.catalog);
        registry.put(QStringLiteral("canteenOrderRepositoryProvider"), Registry::Scope::Process, &rig.orders);
        // A QPointer turns null when its object is destroyed, which makes the end of the old
        // holder observable without touching it.
        QPointer<TakeoutNotifier> old = takeoutProvider();
        QCOMPARE(takeoutProvider(), old.data());
        rig.backend.enqueue("GET", PosPaths::orders, page(1, 20, 45));
        rig.backend.enqueue("GET", PosPaths::orders, page(900, 1, 3));
        QVERIFY(QTest::qWaitFor([&, run = startTask(old->applyFilter(TakeoutFilter::all))] { return run->done; }));
        rig.backend.enqueue("GET", PosPaths::orders, page(21, 20, 45).after(150));
        launchTask(old->loadMore());
        // The third request is the page still on its way; the first two were the list and its
        // badge. The session must end while it is open.
        QVERIFY(rig.backend.waitForRequests(3));

        registry.endSession();
        // Retried through the event loop, so the holder need not be gone the moment endSession
        // returns.
        QTRY_VERIFY(old.isNull());
        TakeoutNotifier *fresh = takeoutProvider();
        QVERIFY(fresh != nullptr);
        QCOMPARE(fresh->state(), TakeoutState{});
        // Outlasts the 150 ms answer, so the second comparison would catch a late write into the
        // new holder.
        QTest::qWait(250);
        QCOMPARE(fresh->state(), TakeoutState{});
        // The registry is shared by the process, so the session opened by the second
        // takeoutProvider call is ended here too.
        registry.endSession();
    }
};

QTEST_GUILESS_MAIN(TakeoutTest)
#include "tst_takeout.moc"
