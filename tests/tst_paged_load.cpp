// The paged-load helper: pages until a short page or the total, one further page at a time, and
// answers of an earlier series dropped, driven by a page source the test answers in any order.

#include "core/api/api_exception.h"
#include "data/models/model_read_error.h"
#include "state/paged_load.h"

#include "task_outcome.h"

#include <QCoreApplication>
#include <QHash>
#include <QObject>
#include <QTest>

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace {

// Rows are numbers: page p of per holds p*100+1, p*100+2, ... so a row shows where it came from.
Page<int> pageOf(int page, int rows, qint64 total, int offset = 0)
{
    Page<int> out;
    for (int i = 1; i <= rows; ++i)
        out.items.append(offset + page * 100 + i);
    out.total = total;
    return out;
}

} // namespace

// Page reads that wait until the test answers them, by the order they were asked in.
class ScriptedPages : public QObject
{
    Q_OBJECT
public:
    struct Scripted
    {
        std::optional<Page<int>> page;
        QString failure;
        bool broken = false;
    };

    QList<int> asked; // the page number of each request, in order

    QCoro::Task<Page<int>> read(int page)
    {
        const int request = asked.size();
        asked.append(page);
        while (!m_answers.contains(request))
            co_await qCoro(this, &ScriptedPages::answered);
        const Scripted answer = m_answers.take(request);
        if (answer.broken)
            throw ModelReadError(QStringLiteral("orders is not an array"));
        if (!answer.page)
            throw ApiException(answer.failure);
        co_return *answer.page;
    }

    void answer(int request, Page<int> page)
    {
        m_answers.insert(request, Scripted{std::move(page), QString(), false});
        _deliver();
    }
    void fail(int request, const QString &message)
    {
        m_answers.insert(request, Scripted{std::nullopt, message, false});
        _deliver();
    }
    void breakAnswer(int request)
    {
        m_answers.insert(request, Scripted{std::nullopt, QString(), true});
        _deliver();
    }

signals:
    void answered();

private:
    // The waiting read resumes from the event loop: let it run before the test looks.
    void _deliver()
    {
        emit answered();
        QCoreApplication::processEvents();
    }

    QHash<int, Scripted> m_answers;
};

// A holder as the takeout list, the history and the points records use the helper.
class ListHolder : public QObject
{
    Q_OBJECT
public:
    explicit ListHolder(ScriptedPages *source, int per = 20)
        : m_source(source)
        , m_paging(per)
    {
    }

    PagedList<int> list;
    QStringList toasts;

    QCoro::Task<> refresh() { return _load(m_paging.first()); }
    QCoro::Task<> applyFilter()
    {
        list.restart();
        return _load(m_paging.first());
    }
    QCoro::Task<> loadMore()
    {
        const std::optional<PageTicket> ticket = m_paging.next(list);
        if (ticket)
            co_await _load(*ticket);
    }

private:
    QCoro::Task<> _load(PageTicket ticket)
    {
        list.begin(ticket);
        QCoro::Task<Page<int>> read = m_source->read(ticket.page());
        QCoro::Task<PageAnswer<int>> waiting = awaitPage(ticket, std::move(read));
        const PageAnswer<int> answer = co_await std::move(waiting);
        if (answer.dropped())
            co_return;
        list.take(ticket, answer);
        if (const std::optional<QString> toast = answer.toast())
            toasts.append(*toast);
        answer.rethrow();
    }

    ScriptedPages *m_source;
    PagedLoad m_paging;
};

class PagedLoadTest : public QObject
{
    Q_OBJECT

private slots:
    // Pages are read until the total is shown, or one comes back empty; then "more" sends
    // nothing. A short page ends nothing: a back-end may send fewer rows than asked for.
    void readsUntilTotalOrEmptyPage_data()
    {
        QTest::addColumn<qint64>("total");
        QTest::addColumn<QList<int>>("pageRows"); // rows the back-end has on pages 1, 2, ...
        QTest::addColumn<int>("reads");

        QTest::newRow("45 records: 20, 20, 5") << qint64(45) << QList<int>{20, 20, 5} << 3;
        QTest::newRow("total reached on a full page") << qint64(40) << QList<int>{20, 20, 20} << 2;
        QTest::newRow("short pages before the total") << qint64(27) << QList<int>{10, 7, 10} << 3;
        QTest::newRow("empty page before the total") << qint64(100) << QList<int>{20, 7, 0} << 3;
        QTest::newRow("empty list") << qint64(0) << QList<int>{0} << 1;
    }
    void readsUntilTotalOrEmptyPage()
    {
        QFETCH(qint64, total);
        QFETCH(QList<int>, pageRows);
        QFETCH(int, reads);
        ScriptedPages source;
        ListHolder holder(&source);

        auto run = startTask(holder.refresh());
        source.answer(0, pageOf(1, pageRows[0], total));
        QVERIFY(run->done);
        for (int more = 0; more < 5; ++more) {
            const int before = source.asked.size();
            run = startTask(holder.loadMore());
            if (source.asked.size() > before)
                source.answer(before, pageOf(source.asked.last(), pageRows.value(source.asked.last() - 1), total));
            QVERIFY(run->done);
        }
        QCOMPARE(source.asked.size(), reads);
        QList<int> expectedPages;
        for (int p = 1; p <= reads; ++p)
            expectedPages << p;
        QCOMPARE(source.asked, expectedPages);
        QVERIFY(!holder.list.hasMore());
        QCOMPARE(holder.list.page, reads);
        QCOMPARE(holder.list.total, total);
        qsizetype shown = 0;
        for (int p = 0; p < reads; ++p)
            shown += pageRows[p];
        QCOMPARE(holder.list.items.size(), shown);
        QCOMPARE(holder.list.isBlank(), shown == 0);
    }

    // A second "more" while one is being read, or any while a first page is read, sends nothing.
    void oneFurtherPageAtATime()
    {
        ScriptedPages source;
        ListHolder holder(&source);
        startTask(holder.refresh());
        source.answer(0, pageOf(1, 20, 60));

        auto first = startTask(holder.loadMore());
        auto second = startTask(holder.loadMore());
        QVERIFY(second->done);
        QCOMPARE(source.asked, (QList<int>{1, 2}));
        QVERIFY(holder.list.loadingMore && !holder.list.loading);
        source.answer(1, pageOf(2, 20, 60));
        QVERIFY(first->done);
        QVERIFY(!holder.list.loadingMore);
        QCOMPARE(holder.list.items.size(), 40);

        startTask(holder.refresh());
        QVERIFY(holder.list.loading);
        QVERIFY(startTask(holder.loadMore())->done);
        QCOMPARE(source.asked, (QList<int>{1, 2, 1}));
    }

    // An answer asked for before a later first page is dropped, whichever order they come in.
    void answersOfAnEarlierSeriesAreDropped_data()
    {
        QTest::addColumn<bool>("filterChange"); // the later first page is a filter change, not a refresh
        QTest::addColumn<bool>("earlierIsMore"); // the earlier request is a further page, not a first page
        QTest::addColumn<bool>("laterAnswersFirst");

        QTest::newRow("more before refresh, answered last") << false << true << true;
        QTest::newRow("more before refresh, answered first") << false << true << false;
        QTest::newRow("old filter's page 1, answered last") << true << false << true;
        QTest::newRow("old filter's page 1, answered first") << true << false << false;
        QTest::newRow("refresh before refresh") << false << false << true;
    }
    void answersOfAnEarlierSeriesAreDropped()
    {
        QFETCH(bool, filterChange);
        QFETCH(bool, earlierIsMore);
        QFETCH(bool, laterAnswersFirst);
        ScriptedPages source;
        ListHolder holder(&source);
        int next = 0;
        if (earlierIsMore) {
            startTask(holder.refresh());
            source.answer(next++, pageOf(1, 20, 60));
            startTask(holder.loadMore());
        } else {
            startTask(holder.refresh());
        }
        const int earlier = next++;
        auto later = startTask(filterChange ? holder.applyFilter() : holder.refresh());
        const int latest = next++;
        QCOMPARE(source.asked.size(), next);

        // The new series' page: its rows are offset by 5000 to tell them apart.
        const Page<int> fresh = pageOf(1, 20, 30, 5000);
        if (laterAnswersFirst) {
            source.answer(latest, fresh);
            source.answer(earlier, pageOf(source.asked[earlier], 20, 60));
        } else {
            source.answer(earlier, pageOf(source.asked[earlier], 20, 60));
            QVERIFY(holder.list.loading); // the earlier answer did not end the new read
            source.answer(latest, fresh);
        }
        QVERIFY(later->done);
        QCOMPARE(holder.list.items, fresh.items);
        QCOMPARE(holder.list.total, 30);
        QCOMPARE(holder.list.page, 1);
        QVERIFY(!holder.list.loading && !holder.list.loadingMore);
    }

    // A failed read ends it and says why; the rows stay, and the same page can be asked again.
    // A failure of an overtaken read says nothing.
    void failures()
    {
        ScriptedPages source;
        ListHolder holder(&source);
        startTask(holder.refresh());
        source.answer(0, pageOf(1, 20, 45));
        startTask(holder.loadMore());
        source.fail(1, QStringLiteral("请求超时，请检查网络"));
        QCOMPARE(holder.toasts, QStringList{QStringLiteral("请求超时，请检查网络")});
        QVERIFY(!holder.list.loadingMore);
        QCOMPARE(holder.list.items.size(), 20);
        QCOMPARE(holder.list.page, 1);
        QVERIFY(holder.list.hasMore());
        startTask(holder.loadMore());
        QCOMPARE(source.asked, (QList<int>{1, 2, 2}));

        startTask(holder.refresh());
        source.fail(2, QStringLiteral("旧的失败"));
        source.answer(3, pageOf(1, 20, 45));
        QCOMPARE(holder.toasts.size(), 1);
        QCOMPARE(holder.list.items.size(), 20);
    }

    // After a filter change whose first page failed, the previous filter's rows stay on screen,
    // but no page of the new filter is appended to them.
    void failedFilterChangeOffersNoMore()
    {
        ScriptedPages source;
        ListHolder holder(&source);
        startTask(holder.refresh());
        source.answer(0, pageOf(1, 20, 60));
        startTask(holder.applyFilter());
        source.fail(1, QStringLiteral("无法连接服务器，请检查网络"));
        QCOMPARE(holder.list.items.size(), 20);
        QVERIFY(!holder.list.hasMore());
        QVERIFY(startTask(holder.loadMore())->done);
        QCOMPARE(source.asked.size(), 2);

        startTask(holder.refresh());
        source.answer(2, pageOf(1, 20, 60));
        QVERIFY(holder.list.hasMore());
    }

    // An answer the model cannot read ends the read (nothing stays "loading"), the rows shown
    // stay, and the cashier is told in the error's own words; nothing is raised to the log alone.
    void brokenAnswerEndsTheReadAndIsTold()
    {
        ScriptedPages source;
        ListHolder holder(&source);
        startTask(holder.refresh());
        source.answer(0, pageOf(1, 20, 60));
        auto run = startTask(holder.refresh());
        source.breakAnswer(1);
        QVERIFY(run->done);
        QVERIFY(!run->errorAs<ModelReadError>());
        QVERIFY(!holder.list.loading);
        QCOMPARE(holder.list.items.size(), 20);
        QCOMPARE(holder.toasts, QStringList{ModelReadError::defaultUserMessage()});
    }

    // The holder goes away while a page is read: the answer writes nowhere.
    void answerForAGoneHolderWritesNowhere()
    {
        ScriptedPages source;
        auto holder = std::make_unique<ListHolder>(&source);
        auto run = startTask(holder->refresh());
        holder.reset();
        source.answer(0, pageOf(1, 20, 60));
        QVERIFY(run->done);
        QVERIFY(!run->error);
    }
};

QTEST_GUILESS_MAIN(PagedLoadTest)
#include "tst_paged_load.moc"
