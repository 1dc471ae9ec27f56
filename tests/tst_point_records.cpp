/*
 * Runs the holder of the point record list against a scripted backend and checks what it requests
 * and what it then shows. The loading tests queue answers built by page(), start a load on the
 * holder, drive the returned task with finish() and read the state, the recorded requests and the
 * toasts. Queued answers are used up in order, so each must be in place before the load that needs
 * it. Delayed answers make it possible to look at a load under way or to let a newer one overtake
 * it. The last test goes through the shared Registry instead, to see holders replaced when a
 * session ends.
 */
#include "core/registry/registry.h"
#include "data/repositories/canteen_feature_repository.h"
#include "data/repositories/consumption_card_repository.h"
#include "data/repositories/seckill_event_repository.h"
#include "state/card_issue_notifier.h"
#include "state/point_records_notifier.h"
#include "state/seckill_manage_notifier.h"

#include "pos_rig.h"

namespace {

const QString kRecords = PosPaths::base + QStringLiteral("/dish_point_records");

// A page of n records numbered from first, with the list's total.
FakeAnswer page(int first, int n, int total)
{
    QJsonArray rows;
    // The points double as a serial number: page(21, 20, 45) carries points 21 to 40, so a test
    // can tell from them which page a record came from. The total is passed separately and need
    // not match n.
    for (int i = 0; i < n; ++i)
        rows.append(QJsonObject{{"points", first + i}, {"user_nickname", QStringLiteral("会员%1").arg(first + i)}});
    return FakeAnswer::json(QJsonObject{{"code", 0}, {"data", rows}, {"total_count", total}});
}

// Member order matters here: features needs the client from the base class and holder needs
// features, so they are built in that order and destroyed in reverse.
struct PointsRig : RepositoryRig
{
    CanteenFeatureRepository features{&client};
    PointRecordsNotifier holder{&features};
    QStringList toasts;

    PointsRig()
    {
        QObject::connect(&holder, &PointRecordsNotifier::toastRaised, [this](const QString &t) { toasts << t; });
    }
    const PointRecordsState &s() const { return holder.state(); }
};

CanteenMember member(qint64 id)
{
    CanteenMember m;
    m.id = id;
    m.displayName = QStringLiteral("张伟");
    m.memberPoint = 2680;
    return m;
}

} // namespace

class PointRecordsTest : public QObject
{
    Q_OBJECT
private slots:
    void filters()
    {
        // Labels and query values are collected in one pass, so the two lists must match position
        // by position. The first filter has an empty value, and with it the query carries no
        // change_type.
        QStringList labels, values;
        for (PointTypeFilter f : PointTypeFilters::all()) {
            labels << PointTypeFilters::label(f);
            values << PointTypeFilters::apiValue(f);
        }
        QCOMPARE(labels, (QStringList{"全部", "获得", "抵扣", "返还", "调整"}));
        QCOMPARE(values, (QStringList{"", "earn", "spend", "refund", "adjust"}));
    }

    // 45 records: 20, then 20 more, then 5; after that a request for more sends nothing.
    void paging()
    {
        PointsRig rig;
        // The delay of 50 keeps the answer back long enough to see the loading flag, which is
        // already set when refresh() returns its task. A first page sets loading and a further
        // page sets loadingMore, never both in these checks.
        rig.backend.enqueue("GET", kRecords, page(1, 20, 45).after(50));
        auto first = rig.holder.refresh();
        QVERIFY(rig.s().records.loading);
        QVERIFY(!rig.s().records.loadingMore);
        finish(std::move(first));
        QCOMPARE(rig.s().records.items.size(), 20);
        QCOMPARE(rig.s().records.total, 45);
        QVERIFY(rig.s().hasMore());

        rig.backend.enqueue("GET", kRecords, page(21, 20, 45).after(50));
        auto more = rig.holder.loadMore();
        QVERIFY(rig.s().records.loadingMore);
        QVERIFY(!rig.s().records.loading);
        // While a page loads, asking again sends nothing.
        finish(rig.holder.loadMore());
        finish(std::move(more));
        QCOMPARE(rig.s().records.items.size(), 40);
        QCOMPARE(rig.s().records.page, 2);

        // With 40 of 45 records shown, the third page brings the last 5 and hasMore() turns false.
        rig.backend.enqueue("GET", kRecords, page(41, 5, 45));
        finish(rig.holder.loadMore());
        QCOMPARE(rig.s().records.items.size(), 45);
        QCOMPARE(rig.s().records.items.last().points, 45);
        QVERIFY(!rig.s().hasMore());
        finish(rig.holder.loadMore());

        // Five loads were asked for but three requests went out: the call made during page 2 and
        // the one after the last record sent nothing.
        QCOMPARE(rig.backend.requests().size(), 3);
        QStringList pages;
        for (const FakeRequest &r : rig.backend.requests())
            pages << r.queryValue("page") + u'/' + r.queryValue("size");
        QCOMPARE(pages, (QStringList{"1/20", "2/20", "3/20"}));
    }

    // Filter and member go out as the query; each change loads page 1 again and replaces the list,
    // the already selected filter included.
    void filterAndMember()
    {
        PointsRig rig;
        rig.backend.enqueue("GET", kRecords, page(1, 20, 45));
        finish(rig.holder.refresh());
        // Loading a second page first moves the page number to 2, so finding 1 after the filter
        // change shows that it was reset.
        rig.backend.enqueue("GET", kRecords, page(21, 20, 45));
        finish(rig.holder.loadMore());

        rig.backend.enqueue("GET", kRecords, page(1, 3, 3));
        finish(rig.holder.applyFilter(PointTypeFilter::spend));
        QCOMPARE(rig.backend.last().rawQuery, "change_type=spend&page=1&size=20");
        QCOMPARE(rig.s().records.items.size(), 3);
        QCOMPARE(rig.s().records.page, 1);

        rig.backend.enqueue("GET", kRecords, page(1, 2, 2));
        finish(rig.holder.setMember(member(501)));
        // Choosing a member keeps the spend filter, so both go out together. The raw query is
        // compared as text, which fixes the order of the parameters too.
        QCOMPARE(rig.backend.last().rawQuery, "user_weixin_id=501&change_type=spend&page=1&size=20");
        QCOMPARE(rig.s().records.items.size(), 2);

        rig.backend.enqueue("GET", kRecords, page(1, 2, 2));
        finish(rig.holder.applyFilter(PointTypeFilter::spend));
        // Five requests so far: the refresh, the further page, the spend filter, the member, and
        // the same filter once more.
        QCOMPARE(rig.backend.count("GET", kRecords), 5);

        // Two answers are needed, as clearing the member and going back to the full list each
        // trigger a load.
        rig.backend.enqueue("GET", kRecords, page(1, 20, 45));
        rig.backend.enqueue("GET", kRecords, page(1, 20, 45));
        finish(rig.holder.setMember(std::nullopt));
        finish(rig.holder.applyFilter(PointTypeFilter::all));
        QCOMPARE(rig.backend.last().rawQuery, "page=1&size=20");
        QVERIFY(!rig.s().member);
    }

    // A failed load keeps the records shown, with the message; the new choice stays chosen, and
    // no further page of it is appended to the records of the previous one.
    void failureKeepsTheRecords()
    {
        PointsRig rig;
        rig.backend.enqueue("GET", kRecords, page(1, 20, 45));
        finish(rig.holder.refresh());
        // An envelope with code 1 is an answer that reports failure, unlike the code 0 in page().
        // Its message is what the toast shows.
        rig.backend.enqueue("GET", kRecords, FakeAnswer::envelope(1, "积分服务不可用"));
        finish(rig.holder.loadMore());
        QCOMPARE(rig.s().records.items.size(), 20);
        QVERIFY(!rig.s().records.loadingMore);
        QCOMPARE(rig.toasts, QStringList{"积分服务不可用"});

        rig.backend.enqueue("GET", kRecords, FakeAnswer::envelope(1, "积分服务不可用"));
        finish(rig.holder.applyFilter(PointTypeFilter::earn));
        QCOMPARE(rig.s().records.items.size(), 20);
        QCOMPARE(rig.s().records.total, 45);
        QCOMPARE(rig.s().filter, PointTypeFilter::earn);
        QVERIFY(!rig.s().records.loading);
        QCOMPARE(rig.toasts, (QStringList{"积分服务不可用", "积分服务不可用"}));
        // The 20 records still shown belong to the old filter, and 20 of 45 would normally allow
        // another page. Nothing may be sent after the failed change, so the count stays at 3.
        finish(rig.holder.loadMore());
        QCOMPARE(rig.backend.count("GET", kRecords), 3);
        QCOMPARE(rig.s().records.items.size(), 20);
    }

    // A page asked for before a change of filter (or a refresh) never lands in the new list.
    void pageFromBeforeAChangeIsDropped_data()
    {
        QTest::addColumn<bool>("appending");
        QTest::newRow("further page") << true;
        QTest::newRow("first page") << false;
    }
    void pageFromBeforeAChangeIsDropped()
    {
        QFETCH(bool, appending);
        PointsRig rig;
        rig.backend.enqueue("GET", kRecords, page(1, 20, 45));
        finish(rig.holder.refresh());
        // The older load gets the answer delayed by 250 and the filter change gets the immediate
        // one, so the outdated page arrives last.
        rig.backend.enqueue("GET", kRecords, page(21, 20, 45).after(250));
        rig.backend.enqueue("GET", kRecords, page(100, 3, 3));
        auto older = appending ? rig.holder.loadMore() : rig.holder.refresh();
        // The older request must have reached the backend before the filter changes; otherwise the
        // two loads could take each other's answers.
        QVERIFY(rig.backend.waitForRequests(2));
        finish(rig.holder.applyFilter(PointTypeFilter::refund));
        finish(std::move(older));
        // Points starting at 100 identify the newer answer. Had the older page landed, the list
        // would hold or begin with points from 21 on.
        QCOMPARE(rig.s().records.items.size(), 3);
        QCOMPARE(rig.s().records.items.first().points, 100);
        QCOMPARE(rig.s().records.total, 3);
        QVERIFY(!rig.s().records.loading && !rig.s().records.loadingMore);
    }

    // The three marketing holders belong to the signed-in session: after a sign-out the next one
    // starts from its initial state (the filter and member chosen before are gone).
    void holdersBelongToTheSession()
    {
        PointsRig rig;
        Registry &registry = Registry::instance();
        CanteenRepository catalog(&rig.client);
        SeckillEventRepository events(&rig.client);
        ConsumptionCardRepository cards(&rig.client);
        registry.put("canteenFeatureRepositoryProvider", Registry::Scope::Process, &rig.features);
        registry.put("canteenRepositoryProvider", Registry::Scope::Process, &catalog);
        registry.put("seckillEventRepositoryProvider", Registry::Scope::Process, &events);
        registry.put("consumptionCardRepositoryProvider", Registry::Scope::Process, &cards);

        // No answers are queued in this test, so the loads below are served by this default.
        rig.backend.setDefaultAnswer(page(1, 2, 2));
        // A QPointer becomes null when its object is deleted, which lets the test watch the
        // holders disappear without touching freed memory.
        QPointer<PointRecordsNotifier> points = pointRecordsProvider();
        QPointer<SeckillManageNotifier> seckill = seckillManageProvider();
        QPointer<CardIssueNotifier> cardIssue = cardIssueProvider();
        QCOMPARE(pointRecordsProvider(), points.data());
        finish(points->setMember(member(501)));
        finish(points->applyFilter(PointTypeFilter::earn));
        QVERIFY(points->state().member);

        registry.endSession();
        // The check is retried while events are processed, so it also passes when the holders are
        // deleted a little later than endSession() returns.
        QTRY_VERIFY(points.isNull() && seckill.isNull() && cardIssue.isNull());
        QCOMPARE(pointRecordsProvider()->state(), PointRecordsState());
        QCOMPARE(seckillManageProvider()->state(), SeckillManageState());
        QCOMPARE(cardIssueProvider()->state(), CardIssueState());
        // Asking for the three states above created new holders, so their session is ended as
        // well.
        registry.endSession();
    }
};

QTEST_GUILESS_MAIN(PointRecordsTest)
#include "tst_point_records.moc"
