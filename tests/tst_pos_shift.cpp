/*
 * Drives the shift and daily-report actions behind rig.pos->shift() against a fake back-end. Each
 * test starts a rig, queues answers by method and path, runs an action, then checks the shared
 * state, the toast and often the requests sent. Answers have to be queued before the action that
 * uses them, and after() delays one where a flag must be seen while the action is still running.
 * finish() drives a task to its end and hands back its result.
 */
#include "pos_rig.h"
#include "state/pos_shift.h"
#include "task_outcome.h"

#include <limits>

using namespace PosPaths;

namespace {

// The answer for reading an open shift. The default id 12 is also the id that loadShift() compares
// with and that the close tests pass and expect in the request path, so change them together.
QJsonObject activeShift(qint64 id = 12)
{
    // The summary is filled so that closeShift() can later check that closing has emptied it.
    return {{"has_active_shift", true},
            {"shift", QJsonObject{{"id", id}, {"status", "open"}, {"admin_name", "小林"}}},
            {"summary", QJsonObject{{"order_count", 3}, {"opening_cash", 200}}}};
}

} // namespace

// Each test slot makes its own rig, so no state or queued answer passes from one test to the next.
// A slot ending in _data supplies rows to the slot of the same name, which runs once per row.
class PosShiftTest : public QObject
{
    Q_OBJECT
private slots:
    // The sheet's loader: its own flag, never `busy`; a failure keeps what was shown.
    void loadShift()
    {
        PosRig rig;
        rig.started();
        // The 60 ms delay keeps the read unfinished while the flags are checked.
        rig.backend.enqueue("GET", currentShift, FakeAnswer::ok(activeShift()).after(60));
        auto running = rig.pos->shift().loadShift();
        // No event loop turn lies between the call and this check, so loadShift() has to raise its
        // flag before it returns the task.
        QVERIFY(rig.pos->state().loadingShift);
        QVERIFY(!rig.pos->state().busy);
        finish(std::move(running));
        QVERIFY(!rig.pos->state().loadingShift);
        QVERIFY(rig.pos->state().shiftInfo->hasActiveShift);
        QCOMPARE(rig.pos->state().shiftInfo->shift->id, 12);
        // A successful load says nothing, so the toast checked further down can only come from the
        // second, failing read.
        QVERIFY(!rig.pos->state().toast);

        rig.backend.enqueue("GET", currentShift, FakeAnswer::envelope(1, "无权查看班次"));
        finish(rig.pos->shift().loadShift());
        QVERIFY(!rig.pos->state().loadingShift);
        QCOMPARE(rig.pos->state().toast, QStringLiteral("无权查看班次"));
        QCOMPARE(rig.pos->state().shiftInfo->shift->id, 12);
    }

    // opened settles several expectations at once: busy right after the call, the task's result,
    // whether shiftInfo is filled and whether there is a body to inspect. Rows that are refused
    // have an empty log because the amount is checked before any request goes out.
    void openShift_data()
    {
        QTest::addColumn<double>("cash");
        QTest::addColumn<QStringList>("log");
        QTest::addColumn<bool>("opened");
        QTest::addColumn<QString>("toast");
        QTest::newRow("no float is allowed")
            << 0.0 << QStringList{"POST /shift_records", "GET /shift_records/current"} << true << "已开班";
        QTest::newRow("a float") << 200.0 << QStringList{"POST /shift_records", "GET /shift_records/current"} << true
                                 << "已开班";
        QTest::newRow("negative") << -1.0 << QStringList{} << false << "备用金不能为负";
        // NaN compares false with every number, so a bare cash < 0 test would let it through. It
        // must be refused like a negative amount.
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << QStringList{} << false
                                      << "备用金不能为负";
        // Finite, but outside the range of the integer types, so the sign has to be checked on the
        // double itself and not after a conversion.
        QTest::newRow("far below zero") << -1e300 << QStringList{} << false << "备用金不能为负";
    }
    void openShift()
    {
        QFETCH(double, cash);
        QFETCH(QStringList, log);
        QFETCH(bool, opened);
        QFETCH(QString, toast);
        PosRig rig;
        rig.started();
        // The POST answer holds only the new id. The shift shown in the state comes from the GET
        // queued next, which is why a successful opening logs two requests.
        rig.backend.enqueue("POST", shiftRecords,
                            FakeAnswer::ok(QJsonObject{{"shift", QJsonObject{{"id", 12}}}}).after(60));
        rig.backend.enqueue("GET", currentShift, FakeAnswer::ok(activeShift()));
        // The blanks around the note are there to show that it is trimmed: the body must carry 早班
        // alone.
        auto running = rig.pos->shift().openShift(QStringLiteral("  早班 "), cash);
        // An accepted amount has busy on while the delayed POST is pending; a refused one must not
        // raise it at all.
        QCOMPARE(rig.pos->state().busy, opened);
        QCOMPARE(finish(std::move(running)), opened);
        QVERIFY(!rig.pos->state().busy);
        QCOMPARE(rig.log(), log);
        QCOMPARE(rig.pos->state().toast, toast);
        QCOMPARE(rig.pos->state().shiftInfo.has_value(), opened);
        // Refused rows sent nothing, so there is no first request to read.
        if (opened) {
            const QJsonObject body = rig.backend.requests().at(0).json();
            QCOMPARE(body.value("opening_cash").toDouble(), cash);
            QCOMPARE(body.value("notes").toString(), "早班");
        }
    }

    // Opened is opened: a failing re-read shows its message and keeps the shift shown before.
    void openShiftWhoseReReadFails()
    {
        PosRig rig;
        rig.started();
        rig.backend.enqueue("POST", shiftRecords, FakeAnswer::ok(QJsonObject{{"shift", QJsonObject{{"id", 12}}}}));
        rig.backend.enqueue("GET", currentShift, FakeAnswer::envelope(1, "班次读取失败"));
        // The result is true because the POST succeeded, whatever becomes of the read after it.
        // The read's message then stands where 已开班 would have been.
        QVERIFY(finish(rig.pos->shift().openShift(std::nullopt, 100)));
        QCOMPARE(rig.pos->state().toast, QStringLiteral("班次读取失败"));
        // No shift had been shown before, so keeping the earlier one means that shiftInfo stays
        // empty.
        QVERIFY(!rig.pos->state().shiftInfo);

        // Drops the requests logged so far, so the last check sees the second opening alone.
        rig.backend.clear();
        rig.backend.enqueue("POST", shiftRecords, FakeAnswer::envelope(1, "已有进行中的班次"));
        QVERIFY(!finish(rig.pos->shift().openShift(std::nullopt, 100)));
        QCOMPARE(rig.pos->state().toast, QStringLiteral("已有进行中的班次"));
        // A refused POST is not followed by a read of the current shift.
        QCOMPARE(rig.log(), QStringList{"POST /shift_records"});
    }

    // The toast gives the difference with two decimals, so -3.5 becomes -3.50. A missing summary
    // and a summary without cash_difference both read as 0.00.
    void closeShift_data()
    {
        QTest::addColumn<QJsonObject>("answer");
        QTest::addColumn<QString>("toast");
        QTest::newRow("with a difference") << QJsonObject{{"shift", QJsonObject{{"id", 12}, {"status", "closed"}}},
                                                          {"summary", QJsonObject{{"cash_difference", -3.5}}}}
                                           << "交班成功，现金差异 -3.50 元";
        QTest::newRow("without a summary")
            << QJsonObject{{"shift", QJsonObject{{"id", 12}, {"status", "closed"}}}} << "交班成功，现金差异 0.00 元";
        QTest::newRow("summary without a difference")
            << QJsonObject{{"summary", QJsonObject{{"order_count", 4}}}} << "交班成功，现金差异 0.00 元";
    }
    void closeShift()
    {
        QFETCH(QJsonObject, answer);
        QFETCH(QString, toast);
        PosRig rig;
        rig.started();
        // An open shift is loaded first so that closing has something to empty. The log is then
        // cleared, leaving the POST as the only request expected.
        rig.backend.enqueue("GET", currentShift, FakeAnswer::ok(activeShift()));
        finish(rig.pos->shift().loadShift());
        rig.backend.clear();

        rig.backend.enqueue("POST", shiftRecords + "/12/close", FakeAnswer::ok(answer).after(60));
        auto running = rig.pos->shift().closeShift(QStringLiteral("交接"), 12, 496.5);
        QVERIFY(rig.pos->state().busy);
        const auto closed = finish(std::move(running));
        QVERIFY(!rig.pos->state().busy);
        QVERIFY(closed);
        // The closing figures reach the caller through the result, because the state no longer
        // holds them once the shift is closed.
        QCOMPARE(*closed, CurrentShift::fromJson(answer));
        QCOMPARE(rig.log(), QStringList{"POST /shift_records/12/close"});
        QCOMPARE(rig.backend.requests().at(0).json().value("closing_cash").toDouble(), 496.5);
        QCOMPARE(rig.pos->state().toast, toast);
        // The sheet now shows no active shift.
        QVERIFY(!rig.pos->state().shiftInfo->hasActiveShift);
        QVERIFY(!rig.pos->state().shiftInfo->shift);
        QVERIFY(!rig.pos->state().shiftInfo->summary);
    }

    // Refused, the shift stays open and the refusal is said; an answer that cannot be read is no
    // answer either way (the sheet reads the shift again, as after a lost answer).
    void closeShiftRefused_data()
    {
        QTest::addColumn<FakeAnswer>("answer");
        QTest::addColumn<QString>("toast");
        // Expected count of writes whose outcome is unknown. A refusal is an outcome and leaves it
        // at 0; the bare number 42 cannot be read as a closed shift, so that write counts as 1.
        QTest::addColumn<quint64>("unanswered");
        QTest::newRow("refused") << FakeAnswer::envelope(1, "班次已交接") << "班次已交接" << quint64(0);
        QTest::newRow("an answer that cannot be read")
            << FakeAnswer::ok(QJsonValue(42)) << "没收到交班结果，正在重新读取班次" << quint64(1);
    }
    void closeShiftRefused()
    {
        QFETCH(FakeAnswer, answer);
        QFETCH(QString, toast);
        QFETCH(quint64, unanswered);
        PosRig rig;
        rig.started();
        rig.backend.enqueue("GET", currentShift, FakeAnswer::ok(activeShift()));
        finish(rig.pos->shift().loadShift());
        rig.backend.enqueue("POST", shiftRecords + "/12/close", answer);
        auto running = startTask(rig.pos->shift().closeShift(std::nullopt, 12, 0));
        QTRY_VERIFY(running->done);
        QVERIFY2(!running->error, qPrintable(running->errorText()));
        // Two layers: the outer value says that the task returned instead of throwing, the empty
        // inner one that no closed shift came back.
        QVERIFY(running->value && !running->value->has_value());
        QCOMPARE(rig.pos->state().toast, toast);
        QCOMPARE(rig.pos->unansweredWrites(), unanswered);
        QVERIFY(rig.pos->state().shiftInfo->hasActiveShift);
        QVERIFY(!rig.pos->state().busy);
    }

    void loadDailyReport()
    {
        PosRig rig;
        rig.started();
        rig.backend.enqueue(
            "GET", dailyReport,
            FakeAnswer::ok(QJsonObject{{"date", "2026-12-15"}, {"summary", QJsonObject{{"order_count", 9}}}})
                .after(60));
        auto running = rig.pos->shift().loadDailyReport();
        QVERIFY(rig.pos->state().loadingReport);
        QVERIFY(!rig.pos->state().busy);
        finish(std::move(running));
        QVERIFY(!rig.pos->state().loadingReport);
        // The back-end chose the day; the request named none.
        QVERIFY(!rig.backend.last().rawQuery.contains("date"));
        QCOMPARE(rig.pos->state().reportDate, QStringLiteral("2026-12-15"));
        QCOMPARE(rig.pos->state().dailyReport->summary.orderCount, 9);

        rig.backend.enqueue("GET", dailyReport, FakeAnswer::envelope(1, "报表生成中"));
        // The requested day goes out in the query, but reportDate moves only when a report
        // arrives, so the date and the figures on screen belong together.
        finish(rig.pos->shift().loadDailyReport(QStringLiteral("2026-12-01")));
        QCOMPARE(rig.backend.last().queryValue("date"), "2026-12-01");
        QVERIFY(!rig.pos->state().loadingReport);
        QCOMPARE(rig.pos->state().toast, QStringLiteral("报表生成中"));
        // The earlier day's report stays on screen.
        QCOMPARE(rig.pos->state().reportDate, QStringLiteral("2026-12-15"));
        QCOMPARE(rig.pos->state().dailyReport->summary.orderCount, 9);
    }

    // Stepping on before a day's answer came: the slower answer of the earlier read is dropped,
    // and the flag stays on until the latest read has ended.
    void loadDailyReportKeepsTheLatestDay()
    {
        PosRig rig;
        rig.started();
        const auto day = [](const QString &date, int orders) {
            return QJsonObject{{"date", date}, {"summary", QJsonObject{{"order_count", orders}}}};
        };
        // Answers are served in the order queued: the first call gets the 14th after 300 ms, the
        // second the 13th after 20 ms, so the later request is answered first.
        rig.backend.enqueue("GET", dailyReport, FakeAnswer::ok(day("2026-12-14", 14)).after(300));
        rig.backend.enqueue("GET", dailyReport, FakeAnswer::ok(day("2026-12-13", 13)).after(20));
        auto first = rig.pos->shift().loadDailyReport(QStringLiteral("2026-12-14"));
        auto second = rig.pos->shift().loadDailyReport(QStringLiteral("2026-12-13"));
        QTRY_COMPARE(rig.pos->state().reportDate, QStringLiteral("2026-12-13"));
        // The first read is still waiting for its slow answer, yet the flag is off: it follows the
        // latest read, not the number of reads in flight.
        QVERIFY(!rig.pos->state().loadingReport);
        finish(std::move(second));
        // Waiting for the slow answer is what gives the next two checks their force: it has
        // arrived by now and must have changed nothing.
        finish(std::move(first));
        QCOMPARE(rig.pos->state().reportDate, QStringLiteral("2026-12-13"));
        QCOMPARE(rig.pos->state().dailyReport->summary.orderCount, 13);

        // Now the other way round: the earlier read is answered first, while the later one takes
        // 300 ms.
        rig.backend.enqueue("GET", dailyReport, FakeAnswer::ok(day("2026-12-12", 12)).after(20));
        rig.backend.enqueue("GET", dailyReport, FakeAnswer::ok(day("2026-12-11", 11)).after(300));
        auto third = rig.pos->shift().loadDailyReport(QStringLiteral("2026-12-12"));
        auto fourth = rig.pos->shift().loadDailyReport(QStringLiteral("2026-12-11"));
        finish(std::move(third));
        // The third read has ended, but a newer one was started after it, so it may neither clear
        // the flag nor show the 12th.
        QVERIFY(rig.pos->state().loadingReport);
        QCOMPARE(rig.pos->state().reportDate, QStringLiteral("2026-12-13"));
        finish(std::move(fourth));
        QVERIFY(!rig.pos->state().loadingReport);
        QCOMPARE(rig.pos->state().reportDate, QStringLiteral("2026-12-11"));
    }
};

QTEST_GUILESS_MAIN(PosShiftTest)
#include "tst_pos_shift.moc"
