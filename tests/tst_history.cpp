// The order history's holder: the days of each range chip, the keys its page reads send, the
// custom dates kept across other filter changes, paging, and answers of an overtaken read dropped.

#include "state/history_notifier.h"

#include "manual_clock.h"
#include "order_lists.h"
#include "task_outcome.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimeZone>

// Lets a whole filter change travel as one cell of the table in queries_data and come back through
// QFETCH.
Q_DECLARE_METATYPE(HistoryFilterChange)

using OrderLists::ids;
using OrderLists::page;

namespace {

// The hour defaults to noon, which keeps a moment clear of midnight; rows that test a day's edge
// pass their own hour and minute.
QDateTime at(const char *zone, int y, int m, int d, int h = 12, int min = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min), QTimeZone(zone));
}

// Gives an absent bound a printable form, so that one string column can hold both a day and the
// lack of one.
QString text(const std::optional<QString> &day)
{
    return day.value_or(QStringLiteral("none"));
}

// Runs a holder operation to its end.
void run(QCoro::Task<> &&task)
{
    // The outcome is held here until the task has ended, so the task may suspend and be resumed by
    // the event loop that qWaitFor spins.
    auto out = startTask(std::move(task));
    // QVERIFY returns only from this helper. After a timeout the calling test is marked failed but
    // still runs its next lines.
    QVERIFY(QTest::qWaitFor([&] { return out->done; }, 5000));
    QVERIFY(!out->error);
}

} // namespace

class HistoryTest : public QObject
{
    Q_OBJECT

private slots:
    void chips()
    {
        QStringList statuses, ranges, values;
        // The chips are read in the order of the arrays, so the comparisons below fix the order as
        // well as the labels and values.
        for (HistoryStatus s : kHistoryStatuses) {
            statuses << label(s);
            values << apiValue(s);
        }
        for (HistoryRange r : kHistoryRanges)
            ranges << label(r);
        QCOMPARE(statuses, (QStringList{"全部", "未结账", "已结账", "已取消"}));
        // The first status has an empty value; in the queries below it shows as no status key at
        // all, not as an empty one.
        QCOMPARE(values, (QStringList{"", "pending,confirmed", "checkouted,completed", "cancel"}));
        QCOMPARE(ranges, (QStringList{"全部", "今天", "昨天", "近 7 天", "自定义"}));
    }

    void dateRange_data()
    {
        // The range travels as an int and is cast back in dateRange(), so the enum itself need not
        // be a column type.
        QTest::addColumn<int>("range");
        QTest::addColumn<QDateTime>("now");
        // An invalid QDateTime stands for "not chosen" here, and dateRange() turns it into nullopt
        // before the call.
        QTest::addColumn<QDateTime>("from"); // invalid for none
        QTest::addColumn<QDateTime>("to");
        QTest::addColumn<QString>("beginAt");
        QTest::addColumn<QString>("endAt");
        const char *cn = "Asia/Shanghai";
        const QDateTime none;
        QTest::newRow("全部") << int(HistoryRange::all) << at(cn, 2024, 3, 1) << none << none << "none"
                              << "none";
        QTest::newRow("今天, just before midnight")
            << int(HistoryRange::today) << at(cn, 2024, 3, 1, 23, 59) << none << none << "2024-03-01"
            << "none";
        // Five minutes past midnight less 24 hours is 02-29 00:05, so the range begins on the leap
        // day. The end is the current day, 03-01: the end names the day after the last one
        // covered.
        QTest::newRow("昨天 on 03-01 of a leap year")
            << int(HistoryRange::yesterday) << at(cn, 2024, 3, 1, 0, 5) << none << none << "2024-02-29"
            << "2024-03-01";
        // Six steps of 24 hours back from 03-07 give 03-01, so the seven days include the current
        // one; like the chip for today, this range has no end.
        QTest::newRow("近 7 天 on 03-07")
            << int(HistoryRange::week) << at(cn, 2024, 3, 7) << none << none << "2024-03-01"
            << "none";
        // The last chosen day is 01-31 and the end comes out as 02-01, one step later. Sending the
        // chosen day itself would break the rule the row for yesterday follows.
        QTest::newRow("自定义 01-01..01-31") << int(HistoryRange::custom) << at(cn, 2024, 3, 7) << at(cn, 2024, 1, 1, 0)
                                             << at(cn, 2024, 1, 31, 0) << "2024-01-01"
                                             << "2024-02-01";
        QTest::newRow("自定义 across the year") << int(HistoryRange::custom) << at(cn, 2024, 3, 7)
                                                << at(cn, 2023, 12, 25) << at(cn, 2023, 12, 31) << "2023-12-25"
                                                << "2024-01-01";
        // A custom range without dates sets no bound on either side and does not fail.
        QTest::newRow("自定义 without dates")
            << int(HistoryRange::custom) << at(cn, 2024, 3, 7) << none << none << "none"
            << "none";
        QTest::newRow("a year below 1000 is padded")
            << int(HistoryRange::today) << QDateTime(QDate(999, 5, 4), QTime(9, 0), QTimeZone(cn)) << none << none
            << "0999-05-04"
            << "none";
        // Berlin moves its clocks on 2024-03-31 (a 23-hour day) and 2024-10-27 (25 hours): the steps
        // are exact 24-hour periods, not calendar days.
        const char *de = "Europe/Berlin";
        // 04-01 00:30 is 22:30 UTC on 03-31. Less 24 hours it is 22:30 UTC on 03-30, still winter
        // time, hence 23:30 on 03-30. The short day is stepped over entirely.
        QTest::newRow("DST: 昨天 30 minutes into the day after the short day")
            << int(HistoryRange::yesterday) << at(de, 2024, 4, 1, 0, 30) << none << none << "2024-03-30"
            << "2024-04-01";
        // At noon the same 24 hours end at noon on 03-31, after the clocks moved, so the result
        // agrees with the calendar.
        QTest::newRow("DST: 昨天 at noon after the short day")
            << int(HistoryRange::yesterday) << at(de, 2024, 4, 1) << none << none << "2024-03-31"
            << "2024-04-01";
        // 10-30 23:30 is 22:30 UTC. Less 144 hours it is 22:30 UTC on 10-24, which in summer time
        // is 00:30 on 10-25; counting calendar days would give 10-24.
        QTest::newRow("DST: 近 7 天 late in the evening after the long day starts a day late")
            << int(HistoryRange::week) << at(de, 2024, 10, 30, 23, 30) << none << none << "2024-10-25"
            << "none";
        // Midnight on 10-27 plus 24 hours is only 23:00 on the same 25-hour day, so the end stays
        // 10-27.
        QTest::newRow("DST: 自定义 ending on the long day, at midnight")
            << int(HistoryRange::custom) << at(de, 2024, 11, 1) << at(de, 2024, 10, 20, 0) << at(de, 2024, 10, 27, 0)
            << "2024-10-20"
            << "2024-10-27";
        // Noon plus 24 hours is noon on 10-28 even though the clocks moved earlier that day, so
        // the end passes the long day.
        QTest::newRow("DST: 自定义 ending on the long day, at noon as the picker gives it")
            << int(HistoryRange::custom) << at(de, 2024, 11, 1) << at(de, 2024, 10, 20) << at(de, 2024, 10, 27)
            << "2024-10-20"
            << "2024-10-28";
    }
    void dateRange()
    {
        QFETCH(int, range);
        QFETCH(QDateTime, now);
        QFETCH(QDateTime, from);
        QFETCH(QDateTime, to);
        QFETCH(QString, beginAt);
        QFETCH(QString, endAt);
        const std::optional<QDateTime> f = from.isValid() ? std::optional(from) : std::nullopt;
        const std::optional<QDateTime> t = to.isValid() ? std::optional(to) : std::nullopt;
        // Both dates are passed for every range, yet only the custom rows fill them; the other
        // ranges work from the given moment alone.
        const HistoryDates dates = historyDateRange(HistoryRange(range), now, f, t);
        QCOMPARE(text(dates.beginAt), beginAt);
        QCOMPARE(text(dates.endAt), endAt);
    }

    // Which keys a filter change sends, and which stay out.
    void queries_data()
    {
        QTest::addColumn<HistoryFilterChange>("change");
        QTest::addColumn<QString>("query");
        const QDateTime now = at("Asia/Shanghai", 2024, 3, 1, 9);
        // The fields are status, range, order number, first day, last day and moment. An empty one
        // means "leave as it is", which for a new holder gives the same query as choosing
        // everything.
        QTest::newRow("全部 and 全部: only the page")
            << HistoryFilterChange{HistoryStatus::all, HistoryRange::all, {}, {}, {}, now} << "page=1&per=20";
        // One chip covers two server states, joined by a comma that must arrive percent-encoded as
        // %2C.
        QTest::newRow("未结账") << HistoryFilterChange{HistoryStatus::open, {}, {}, {}, {}, now}
                                << "status=pending%2Cconfirmed&page=1&per=20";
        QTest::newRow("已取消") << HistoryFilterChange{HistoryStatus::cancelled, {}, {}, {}, {}, now}
                                << "status=cancel&page=1&per=20";
        // The outer blanks go before sending, and the plus becomes %2B, since a bare plus in a
        // query can be read as a blank.
        QTest::newRow("order number, trimmed")
            << HistoryFilterChange{{}, {}, QStringLiteral("  T2024+01 "), {}, {}, now}
            << "trade_no=T2024%2B01&page=1&per=20";
        QTest::newRow("blank order number sends none")
            << HistoryFilterChange{{}, {}, QStringLiteral("   "), {}, {}, now} << "page=1&per=20";
        QTest::newRow("今天: no end") << HistoryFilterChange{{}, HistoryRange::today, {}, {}, {}, now}
                                      << "begin_at=2024-03-01&page=1&per=20";
        QTest::newRow("昨天") << HistoryFilterChange{{}, HistoryRange::yesterday, {}, {}, {}, now}
                              << "begin_at=2024-02-29&end_at=2024-03-01&page=1&per=20";
        QTest::newRow("已结账 in a custom range")
            << HistoryFilterChange{HistoryStatus::settled,
                                   HistoryRange::custom,
                                   {},
                                   at("Asia/Shanghai", 2024, 1, 1),
                                   at("Asia/Shanghai", 2024, 1, 31),
                                   now}
            << "status=checkouted%2Ccompleted&begin_at=2024-01-01&end_at=2024-02-01&page=1&per=20";
    }
    void queries()
    {
        QFETCH(HistoryFilterChange, change);
        QFETCH(QString, query);
        OrderListRig rig;
        HistoryNotifier holder(&rig.catalog);
        rig.backend.enqueue("GET", PosPaths::orders, page(1, 2, 2));
        run(holder.applyFilter(change));
        QCOMPARE(rig.pageQueries(), QStringList{query});
        // The backend answers with ids 1 and 2, so this also shows that the page read for the
        // filter reached the state.
        QCOMPARE(ids(holder.state().orders.items), (QList<qint64>{1, 2}));
        // The state keeps the trimmed order number, and an empty string when the change names
        // none.
        QCOMPARE(holder.state().keyword, change.keyword.value_or(QString()).trimmed());
    }

    // A chip given no moment takes its days from the holder's clock at the time of the change.
    void chipsTakeTheirDaysFromTheClock_data()
    {
        QTest::addColumn<int>("range");
        QTest::addColumn<int>("minutesLater"); // the clock moved on after the holder was made
        QTest::addColumn<QString>("query");
        QTest::newRow("今天") << int(HistoryRange::today) << 0 << "begin_at=2024-03-01&page=1&per=20";
        QTest::newRow("昨天") << int(HistoryRange::yesterday) << 0
                              << "begin_at=2024-02-29&end_at=2024-03-01&page=1&per=20";
        // Six days back from 2024-03-01 is 02-24, because February has 29 days that year.
        QTest::newRow("近 7 天") << int(HistoryRange::week) << 0 << "begin_at=2024-02-24&page=1&per=20";
        // The clock starts at 23:55, and ten minutes later it is 00:05 on 03-02.
        QTest::newRow("今天 after midnight passed")
            << int(HistoryRange::today) << 10 << "begin_at=2024-03-02&page=1&per=20";
    }
    void chipsTakeTheirDaysFromTheClock()
    {
        QFETCH(int, range);
        QFETCH(int, minutesLater);
        QFETCH(QString, query);
        ManualClock clock;
        clock.setNow(at("Asia/Shanghai", 2024, 3, 1, 23, 55));
        OrderListRig rig;
        HistoryNotifier holder(&rig.catalog, &clock);
        // The clock moves only after the holder exists. A holder that noted the day when it was
        // made would still send 03-01 in the last row.
        clock.advance(qint64(minutesLater) * 60 * 1000);
        rig.backend.enqueue("GET", PosPaths::orders, page(1, 1, 1));
        // The moment is left empty here, which is what sends the holder to its clock.
        run(holder.applyFilter({{}, HistoryRange(range), {}, {}, {}, {}}));
        QCOMPARE(rig.pageQueries(), QStringList{query});
    }

    // A change of status or order number while 自定义 is chosen keeps its dates; a refresh (the
    // sheet opened again) sends the dates as last computed; another range replaces them.
    void customDatesAreKept()
    {
        OrderListRig rig;
        HistoryNotifier holder(&rig.catalog);
        rig.backend.setDefaultAnswer(page(1, 1, 1));
        const char *cn = "Asia/Shanghai";
        run(holder.applyFilter(
            {{}, HistoryRange::custom, {}, at(cn, 2024, 1, 1), at(cn, 2024, 1, 31), at(cn, 2024, 3, 7)}));
        // Neither a range nor dates are given, so the two custom bounds of the first change must
        // come from the holder's state.
        run(holder.applyFilter({HistoryStatus::settled, {}, {}, {}, {}, {}}));
        run(holder.applyFilter({{}, {}, QStringLiteral("T9"), {}, {}, {}}));
        run(holder.refresh());
        // Switching to today sets a new first day and must also clear the kept end, or the range
        // would run from 03-08 back to 02-01. Status and order number stay.
        run(holder.applyFilter({{}, HistoryRange::today, {}, {}, {}, at(cn, 2024, 3, 8)}));
        run(holder.refresh());
        QCOMPARE(rig.pageQueries(),
                 (QStringList{
                     "begin_at=2024-01-01&end_at=2024-02-01&page=1&per=20",
                     "status=checkouted%2Ccompleted&begin_at=2024-01-01&end_at=2024-02-01&page=1&per=20",
                     "status=checkouted%2Ccompleted&trade_no=T9&begin_at=2024-01-01&end_at=2024-02-01&page=1&per=20",
                     "status=checkouted%2Ccompleted&trade_no=T9&begin_at=2024-01-01&end_at=2024-02-01&page=1&per=20",
                     "status=checkouted%2Ccompleted&trade_no=T9&begin_at=2024-03-08&page=1&per=20",
                     "status=checkouted%2Ccompleted&trade_no=T9&begin_at=2024-03-08&page=1&per=20"}));
        QCOMPARE(holder.state().range, HistoryRange::today);
        QCOMPARE(text(holder.state().beginAt), QStringLiteral("2024-03-08"));
        QVERIFY(!holder.state().endAt);
    }

    // "加载更多" reads the next page with the same filters, one at a time, and stops at the total.
    void pagesOneAtATime()
    {
        OrderListRig rig;
        HistoryNotifier holder(&rig.catalog);
        rig.backend.enqueue("GET", PosPaths::orders, page(1, 20, 25));
        run(holder.applyFilter({HistoryStatus::open, {}, {}, {}, {}, {}}));
        // The answer is delayed so that the first load is still under way when the second one is
        // tried.
        rig.backend.enqueue("GET", PosPaths::orders, page(21, 5, 25).after(80));
        auto first = startTask(holder.loadMore());
        QVERIFY(holder.state().orders.loadingMore);
        // The second call ends at once because a page is already being read; the request list
        // below shows that it sent nothing.
        QVERIFY(startTask(holder.loadMore())->done);
        QVERIFY(QTest::qWaitFor([&] { return first->done; }));
        // Now 25 of 25 orders are loaded, so this call has nothing left to read and sends no
        // request either.
        QVERIFY(startTask(holder.loadMore())->done);
        QCOMPARE(rig.pageQueries(),
                 (QStringList{"status=pending%2Cconfirmed&page=1&per=20", "status=pending%2Cconfirmed&page=2&per=20"}));
        QCOMPARE(holder.state().orders.items.size(), 25);
        QVERIFY(!holder.state().hasMore());
        QVERIFY(!holder.state().isBlank());
    }

    // The first filter's page, answered after the second filter's, is dropped: the list shows
    // the second filter's orders only. So is a "加载更多" answered after a refresh.
    void overtakenAnswersAreDropped_data()
    {
        QTest::addColumn<bool>("moreFirst");
        QTest::newRow("status changed while page 1 was read") << false;
        QTest::newRow("加载更多 from before a search") << true;
    }
    void overtakenAnswersAreDropped()
    {
        QFETCH(bool, moreFirst);
        OrderListRig rig;
        HistoryNotifier holder(&rig.catalog);
        if (moreFirst) {
            rig.backend.enqueue("GET", PosPaths::orders, page(1, 20, 60));
            run(holder.refresh());
        }
        // The first case has already sent one request by now, so the wait below counts from here
        // and not from zero.
        const int before = rig.backend.requests().size();
        rig.backend.enqueue("GET", PosPaths::orders, page(moreFirst ? 21 : 1, 20, 60).after(250));
        auto overtaken =
            startTask(moreFirst ? holder.loadMore() : holder.applyFilter({HistoryStatus::open, {}, {}, {}, {}, {}}));
        // The slow answer must be taken by the old request before the next answer is queued;
        // otherwise the newer request could receive it and the test would check the wrong order.
        QVERIFY(rig.backend.waitForRequests(before + 1));
        rig.backend.enqueue("GET", PosPaths::orders, page(700, 2, 2));
        auto latest = startTask(holder.applyFilter({HistoryStatus::cancelled, {}, QStringLiteral("T7"), {}, {}, {}}));
        // Both tasks must end before the state is compared. Checking after the newer one alone
        // would pass even if the late answer overwrote the list afterwards.
        QVERIFY(QTest::qWaitFor([&] { return latest->done && overtaken->done; }, 5000));
        QCOMPARE(ids(holder.state().orders.items), (QList<qint64>{700, 701}));
        QCOMPARE(holder.state().orders.total, qint64(2));
        // The dropped read must not leave its loading flag behind either, or the list would look
        // busy for good.
        QVERIFY(!holder.state().orders.loading && !holder.state().orders.loadingMore);
    }

    // Pages shorter than 20: "加载更多" follows the total, not the page's length.
    void shortPageKeepsMoreWhileBelowTheTotal()
    {
        OrderListRig rig;
        HistoryNotifier holder(&rig.catalog);
        // The page holds 15 orders although 20 were asked for. Taking a short page for the last
        // one would hide the other 10.
        rig.backend.enqueue("GET", PosPaths::orders, page(1, 15, 25));
        run(holder.refresh());
        QVERIFY(holder.state().hasMore());
        rig.backend.enqueue("GET", PosPaths::orders, page(16, 10, 25));
        run(holder.loadMore());
        QCOMPARE(holder.state().orders.items.size(), 25);
        QVERIFY(!holder.state().hasMore());
    }

    // A failed read keeps the list and says why once.
    void failedReadKeepsTheList()
    {
        OrderListRig rig;
        HistoryNotifier holder(&rig.catalog);
        rig.backend.enqueue("GET", PosPaths::orders, page(1, 20, 30));
        run(holder.refresh());
        // The spy is attached after the first read, so it counts only what the failing one raises.
        QSignalSpy toasts(&holder, &HistoryNotifier::toastRaised);
        rig.backend.enqueue("GET", PosPaths::orders, FakeAnswer::envelope(1, "查询过于频繁"));
        run(holder.loadMore());
        QCOMPARE(toasts.count(), 1);
        QCOMPARE(holder.state().toast.value_or(QString()), QStringLiteral("查询过于频繁"));
        QCOMPARE(holder.state().orders.items.size(), 20);
        // With 20 of 30 orders still in place and the loading flag cleared, the same page can be
        // asked for again.
        QVERIFY(holder.state().hasMore());
        QVERIFY(!holder.state().orders.loadingMore);
    }
};

QTEST_GUILESS_MAIN(HistoryTest)
#include "tst_history.moc"
