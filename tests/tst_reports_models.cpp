// The settlement rows, the daily report sheet (days, times, shift rows) and the shift sheet (its
// views, the typed float and count, the live difference and the confirmation of an unbalanced
// drawer), over a real workbench against the fake back-end, with dialogs answered by a script.

#include "manual_clock.h"
#include "pos_rig.h"

#include "features/reports/daily_report_sheet_model.h"
#include "features/reports/settlement_summary_rows.h"
#include "features/reports/shift_sheet_model.h"
#include "ui/dialog_request.h"
#include "ui/dialog_service.h"
#include "ui/snack_bar_service.h"
#include "ui/tone.h"

#include <QAbstractItemModelTester>
#include <QMetaEnum>
#include <QSignalSpy>

#include <limits>

using namespace PosPaths;

namespace {

// A row as "label = value (Tone)", "!" for emphasis; a heading as "# label".
QStringList render(const QList<SummaryRow> &rows)
{
    // The four-argument arg() fills its places in one pass, so a label or value that contains
    // something like "%1" is not substituted again.
    QStringList out;
    for (const SummaryRow &r : rows)
        out << (r.heading ? QStringLiteral("# ") + r.label
                          : QStringLiteral("%1 = %2 (%3)%4")
                                .arg(r.label, r.value, QMetaEnum::fromType<Tone::Value>().valueToKey(r.tone),
                                     r.emphasis ? "!" : ""));
    return out;
}

// The four rows that head the summary whatever else it holds, here with zero figures. The expected
// lists below start from them.
const QStringList kTotals{"订单数 = 0 单 (Plain)", "营业额 = ¥0.00 (Plain)", "单均 = ¥0.00 (Plain)",
                          "净收款 = ¥0.00 (Plain)!"};

// Fits just those summaries whose order count and three totals are left at zero; a case that sets
// them has to spell out its own first four rows.
QStringList withTotals(const QStringList &rest)
{
    return kTotals + rest;
}

// Sets the cash figures alone, so the totals stay zero and the result pairs with withTotals().
// Leaving out closing stands for a drawer not counted yet, and leaving out difference for a count
// that came without that figure.
SettlementSummary drawer(std::optional<double> opening, std::optional<double> expected,
                         std::optional<double> closing = std::nullopt, std::optional<double> difference = std::nullopt)
{
    SettlementSummary s;
    s.openingCash = opening;
    s.cashExpected = expected;
    s.closingCash = closing;
    s.cashDifference = difference;
    return s;
}

// A list model's row as QML reads it, by role name.
QVariantMap rowAt(const QAbstractItemModel *model, int row)
{
    // Keyed by role name, so a test fails if a role that QML binds to is renamed, even when the
    // enum value stays the same.
    QVariantMap out;
    const QHash<int, QByteArray> roles = model->roleNames();
    for (auto it = roles.cbegin(); it != roles.cend(); ++it)
        out.insert(QString::fromUtf8(it.value()), model->data(model->index(row, 0), it.key()));
    return out;
}

// The summary rows as "label = value", a heading as "# label".
QStringList rowTexts(const QAbstractItemModel *rows)
{
    // Tone and emphasis are left out here; render() covers them on the plain row structs. These
    // texts compare what the sheets' list models expose.
    QStringList out;
    for (int i = 0; i < rows->rowCount(); ++i) {
        const QVariantMap m = rowAt(rows, i);
        out << (m.value("heading").toBool() ? "# " + m.value("label").toString()
                                            : m.value("label").toString() + " = " + m.value("value").toString());
    }
    return out;
}

// The order count serves as the mark of a report: the first summary row then tells which day's
// answer is on display.
QJsonObject report(const QString &date, int orders, const QJsonArray &shifts = {})
{
    return {{"date", date}, {"summary", QJsonObject{{"order_count", orders}}}, {"shifts", shifts}};
}

// The shift id 12 is part of the contract with the tests, which queue the closing answer under
// "/12/close". The float is fixed at 200 and the expected cash is the caller's.
QJsonObject openShiftJson(double expected)
{
    return {
        {"has_active_shift", true},
        {"shift",
         QJsonObject{{"id", 12}, {"status", "open"}, {"admin_name", "小林"}, {"start_time", "2026-12-15 08:00:00"}}},
        {"summary", QJsonObject{{"order_count", 3}, {"opening_cash", 200}, {"cash_expected", expected}}}};
}

// Both parts are sent as explicit nulls, which the reader takes as no shift and no summary.
QJsonObject noShiftJson()
{
    return {{"has_active_shift", false}, {"shift", QJsonValue()}, {"summary", QJsonValue()}};
}

// Expected cash is fixed at 100 and the counted cash follows from the difference, so the figures
// agree: -2 gives a closing_cash of 98.
QJsonObject closedJson(double difference)
{
    return {{"has_active_shift", false},
            {"shift", QJsonObject{{"id", 12}, {"status", "closed"}}},
            {"summary", QJsonObject{{"order_count", 3},
                                    {"opening_cash", 200},
                                    {"cash_expected", 100},
                                    {"closing_cash", 100 + difference},
                                    {"cash_difference", difference}}}};
}

} // namespace

// The sheets run over a real workbench, and requests are answered from the queue of the rig's
// back-end. An answer must be queued before the call that needs it, and delayed answers keep a
// loading state long enough to be checked. Dialogs are answered by m_script, which init() installs
// and cleanup() removes.
class ReportsModelsTest : public QObject
{
    Q_OBJECT
private:
    // Owned here; the dialog service gets a bare pointer, so the script has to stay alive while it
    // is installed.
    std::unique_ptr<DialogScript> m_script;

    // A workbench with the current shift read as given.
    static void readShift(PosRig &rig, ShiftSheetModel &sheet, const QJsonObject &shift)
    {
        // The answer is queued before start() sends the read. Clearing the back-end afterwards
        // lets a test count its own requests from zero and find its first one at index 0.
        rig.backend.enqueue("GET", currentShift, FakeAnswer::ok(shift));
        sheet.start();
        // Waits for both signs, the shift info being there and the loading flag being down, so the
        // caller starts from a settled view.
        QTRY_VERIFY(rig.pos->state().shiftInfo && !rig.pos->state().loadingShift);
        rig.backend.clear();
    }

private slots:
    // QtTest calls this before each test function and each data row, so scripted answers and
    // recorded requests do not carry over from one row to the next.
    void init()
    {
        m_script = std::make_unique<DialogScript>();
        DialogService::instance()->setScript(m_script.get());
    }
    void cleanup()
    {
        // The service lets go of the script before it is destroyed; in the other order it would
        // hold a dangling pointer for a moment.
        DialogService::instance()->setScript(nullptr);
        m_script.reset();
    }

    // ---- settlement rows -------------------------------------------------------------------

    void summaryRows_data()
    {
        // The rows are written out in display order with tone and emphasis, so a change of order,
        // wording or colour shows up as a failure.
        QTest::addColumn<SettlementSummary>("summary");
        QTest::addColumn<bool>("showCash");
        QTest::addColumn<QStringList>("rows");

        // Zero reductions add no rows. The cash section is asked for, but without an expected cash
        // figure there is no drawer either.
        QTest::newRow("everything zero") << SettlementSummary{} << true << kTotals;

        SettlementSummary refund;
        refund.refundAmount = 12.5;
        refund.refundCount = 2;
        QTest::newRow("refund 12.5") << refund << false << withTotals({"退款 = -¥12.50（2 笔） (Error)"});
        // The sign the back-end uses does not matter: 12.5 and -12.5 both show as a reduction of
        // ¥12.50. The first row stored its own copy of the struct, so changing it here is fine.
        refund.refundAmount = -12.5;
        QTest::newRow("refund -12.5") << refund << false << withTotals({"退款 = -¥12.50（2 笔） (Error)"});

        SettlementSummary busy;
        busy.orderCount = 86;
        busy.revenue = 4218.5;
        busy.avgOrder = 49.05;
        busy.receivedAmount = 4106.5;
        busy.roomChargeAmount = 168;
        busy.roomChargeCount = 2;
        busy.returnAmount = 38;
        busy.returnCount = 1;
        busy.memberDiscountAmount = 132.6;
        // The manual discount is the sum of its two indented parts below: 45.00 off whole orders
        // plus 3.40 rounded off makes 48.40.
        busy.manualDiscountAmount = 48.4;
        busy.discountOperationCount = 9;
        busy.orderDiscountAmount = 45;
        busy.roundOffAmount = 3.4;
        // A negative payment amount keeps its sign in front of the currency mark and turns the
        // tone to Error, unlike the positive row before it.
        busy.payBreakdown = {{"微信", 2630}, {"现金", -20}};
        QTest::newRow("every reduction and the payment methods") << busy << false
                                                                 << QStringList{"订单数 = 86 单 (Plain)",
                                                                                "营业额 = ¥4218.50 (Plain)",
                                                                                "单均 = ¥49.05 (Plain)",
                                                                                "净收款 = ¥4106.50 (Plain)!",
                                                                                "挂房账 = ¥168.00（2 单） (Plain)",
                                                                                "退菜 = ¥38.00（1 项） (Plain)",
                                                                                "会员优惠 = -¥132.60 (Plain)",
                                                                                "手动让利 = -¥48.40（9 次） (Error)",
                                                                                "\u3000整单折扣 = -¥45.00 (Plain)",
                                                                                "\u3000抹零 = -¥3.40 (Plain)",
                                                                                "# 收款构成",
                                                                                "微信 = ¥2630.00 (Plain)",
                                                                                "现金 = -¥20.00 (Error)"};

        // A NaN is neither greater than, less than nor equal to 0. A test such as "amount > 0"
        // would silently hide the row, so the condition has to be one that a NaN passes.
        SettlementSummary notANumber;
        notANumber.memberDiscountAmount = std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("a reduction that is not a number is shown")
            << notANumber << false << withTotals({"会员优惠 = -¥nan (Plain)"});

        // The drawer's heading and first two rows, which stay the same while the counted cash and
        // the difference vary.
        const QStringList drawerHead{"# 现金抽屉", "期初备用金 = ¥200.00 (Plain)", "应交现金 = ¥300.00 (Plain)"};
        // Under half a fen counts as balanced: 0.004 shows as 0.00 in a muted tone. The next row
        // does the same from below, so no "-¥0.00" may appear.
        QTest::newRow("difference 0.004")
            << drawer(200, 300, 300.004, 0.004) << true
            << withTotals(drawerHead + QStringList{"实点现金 = ¥300.00 (Plain)", "现金差异（平） = ¥0.00 (Muted)!"});
        QTest::newRow("difference -0.004")
            << drawer(200, 300, 299.996, -0.004) << true
            << withTotals(drawerHead + QStringList{"实点现金 = ¥300.00 (Plain)", "现金差异（平） = ¥0.00 (Muted)!"});
        // Half a fen is the first difference that counts. It is shown rounded up as 0.01, so the
        // label never says there is extra cash next to a zero amount.
        QTest::newRow("difference 0.005")
            << drawer(200, 300, 300, 0.005) << true
            << withTotals(drawerHead
                          + QStringList{"实点现金 = ¥300.00 (Plain)", "现金差异（多钱） = ¥0.01 (Positive)!"});
        // The label states the direction, so the amount is shown without its sign: -3 becomes "少钱"
        // with ¥3.00.
        QTest::newRow("difference -3")
            << drawer(200, 300, 297, -3) << true
            << withTotals(drawerHead + QStringList{"实点现金 = ¥297.00 (Plain)", "现金差异（少钱） = ¥3.00 (Error)!"});
        // Counted cash is enough to bring up the difference row; with no figure sent it reads as
        // balanced at 0.00.
        QTest::newRow("counted without a difference figure")
            << drawer(200, 300, 300) << true
            << withTotals(drawerHead + QStringList{"实点现金 = ¥300.00 (Plain)", "现金差异（平） = ¥0.00 (Muted)!"});
        // Without counted cash the last two rows are left out. A missing float is shown as 0.00
        // instead of dropping its row.
        QTest::newRow("not counted yet, no float figure")
            << drawer(std::nullopt, 300) << true
            << withTotals({"# 现金抽屉", "期初备用金 = ¥0.00 (Plain)", "应交现金 = ¥300.00 (Plain)"});
        // The expected cash decides whether there is a drawer, so a counted amount and a
        // difference of -3 do not bring one up by themselves.
        QTest::newRow("no expected cash: no drawer") << drawer(200, std::nullopt, 297, -3) << true << kTotals;
        QTest::newRow("without the cash section") << drawer(200, 300, 297, -3) << false << kTotals;
    }
    void summaryRows()
    {
        QFETCH(SettlementSummary, summary);
        QFETCH(bool, showCash);
        QFETCH(QStringList, rows);
        // The leading :: is needed, because inside the class the plain name finds this test slot
        // instead of the free function.
        QCOMPARE(render(::summaryRows(summary, showCash)), rows);
    }

    // ---- daily report ----------------------------------------------------------------------

    void texts()
    {
        // The year is padded to four digits, so 987 gives "0987" and the text keeps its fixed
        // width.
        QCOMPARE(DailyReportSheetModel::ymd(QDateTime(QDate(987, 3, 7), QTime(9, 0))), "0987-03-07");
        QCOMPARE(DailyReportSheetModel::ymd(QDateTime(QDate(2026, 12, 15), QTime(0, 0))), "2026-12-15");
        // The time is cut from a fixed place, the five characters after "2026-12-15 ". That needs
        // a text of at least 16 characters: the second case has exactly 16, the third has 15 and
        // comes back whole.
        QCOMPARE(DailyReportSheetModel::hhmm("2026-12-15 08:05:59"), "08:05");
        QCOMPARE(DailyReportSheetModel::hhmm("2026-12-15 08:05"), "08:05");
        QCOMPARE(DailyReportSheetModel::hhmm("2026-12-15 08:0"), "2026-12-15 08:0");
        QCOMPARE(DailyReportSheetModel::hhmm(""), "");
        QCOMPARE(DailyReportSheetModel::orderTypeLabel("hall_food"), "堂食");
        QCOMPARE(DailyReportSheetModel::orderTypeLabel("room_service"), "送房");
        QCOMPARE(DailyReportSheetModel::orderTypeLabel("takeout"), "配送");
        QCOMPARE(DailyReportSheetModel::orderTypeLabel("pickup"), "自取");
        // An unknown type is shown by its raw code, so a new kind of order still appears in the
        // report.
        QCOMPARE(DailyReportSheetModel::orderTypeLabel("banquet"), "banquet");
        const OrderTypeAmount entry{"pickup", 17, 512};
        QCOMPARE(DailyReportSheetModel::orderTypeRow(entry), (ReportRow{"pickup", "自取", "17 单", "¥512.00"}));
    }

    // The id, name and start time are the same in each row; the status, end time and difference
    // decide the texts and the tone.
    void shiftRow_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("end");
        QTest::addColumn<double>("difference");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("middle");
        QTest::addColumn<QString>("right");
        QTest::addColumn<Tone::Value>("tone");
        // The same half-fen limit as in the settlement rows: 0.004 is shown as 0.00, without a
        // sign and muted.
        QTest::newRow("balanced within half a fen") << "closed"
                                                    << "2026-12-15 14:00:00" << 0.004 << "#7 小周"
                                                    << "08:00-14:00"
                                                    << "差异 ¥0.00" << Tone::Muted;
        // Here the sign is printed, plus or minus, in front of the currency mark, because the
        // label carries no word for the direction.
        QTest::newRow("more") << "closed"
                              << "2026-12-15 14:00:00" << 2.5 << "#7 小周"
                              << "08:00-14:00"
                              << "差异 +¥2.50" << Tone::Positive;
        QTest::newRow("less") << "closed"
                              << "2026-12-15 14:00:00" << -0.3 << "#7 小周"
                              << "08:00-14:00"
                              << "差异 -¥0.30" << Tone::Error;
        // "14:00" is too short to be cut and is used as it is, which still gives a proper range.
        QTest::newRow("short end time shown whole") << "closed"
                                                    << "14:00" << 0.0 << "#7 小周"
                                                    << "08:00-14:00"
                                                    << "差异 ¥0.00" << Tone::Muted;
        // An open shift has not been counted, so the difference of 5.0 is ignored. The middle text
        // gives the start alone and the tone stays muted.
        QTest::newRow("open") << "open"
                              << "" << 5.0 << "#7 小周（在班）"
                              << "起 08:00"
                              << "未交班" << Tone::Muted;
    }
    void shiftRow()
    {
        QFETCH(QString, status);
        QFETCH(QString, end);
        QFETCH(double, difference);
        ShiftRecord shift;
        shift.id = 7;
        shift.adminName = "小周";
        shift.status = status;
        shift.startTime = "2026-12-15 08:00:00";
        shift.endTime = end;
        shift.cashDifference = difference;
        const ReportRow row = DailyReportSheetModel::shiftRow(shift);
        QTEST(row.label, "label");
        QTEST(row.middle, "middle");
        QTEST(row.right, "right");
        QTEST(row.tone, "tone");
    }

    // Opening reads the back-end's day; a day back, then forward again, never past today.
    void stepping()
    {
        PosRig rig;
        rig.started();
        ManualClock clock;
        // A fixed time makes "today" predictable, so the date texts do not depend on the day the
        // test runs.
        clock.setNow(QDateTime(QDate(2026, 12, 15), QTime(10, 30)));
        DailyReportSheetModel sheet(rig.pos.get(), &clock);
        // The rows change in place from one day's report to the next.
        QAbstractItemModelTester rowsTester(sheet.summary(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        // Watches for whole-model resets. The count of 0 near the end shows that moving to another
        // day updates rows in place.
        QSignalSpy resets(sheet.summary(), &QAbstractItemModel::modelReset);

        // The delay keeps the read pending while the loading flags below are checked.
        rig.backend.enqueue("GET", dailyReport, FakeAnswer::ok(report("2026-12-15", 9)).after(60));
        sheet.start();
        // The spinner stands for loading with nothing to show yet, the progress bar for loading
        // over a report already there. The two are not shown together.
        QVERIFY(sheet.showSpinner());
        QVERIFY(!sheet.showProgress());
        QTRY_VERIFY(sheet.hasReport());
        QVERIFY(!sheet.showSpinner());
        // The first read names no date and leaves the choice of the day to the back-end; the steps
        // below send theirs.
        QVERIFY(!rig.backend.last().rawQuery.contains("date"));
        QCOMPARE(sheet.dateText(), "2026-12-15（今天）");
        QVERIFY(!sheet.canStepForward());
        QCOMPARE(rowTexts(sheet.summary()).first(), "订单数 = 9 单");

        // Today is the last day allowed, so the step reports false and the count of requests stays
        // at 1.
        QVERIFY(!sheet.step(1));
        QCOMPARE(rig.backend.count("GET", dailyReport), 1);

        rig.backend.enqueue("GET", dailyReport, FakeAnswer::ok(report("2026-12-14", 14)).after(60));
        QVERIFY(sheet.step(-1));
        // The new day shows at once, over the previous report and the thin progress bar.
        QCOMPARE(sheet.dateText(), "2026-12-14");
        QVERIFY(sheet.canStepForward());
        QVERIFY(sheet.showProgress());
        // Until the answer arrives the rows still belong to the old day, 9 orders, although the
        // date text has moved on.
        QCOMPARE(rowTexts(sheet.summary()).first(), "订单数 = 9 单");
        QTRY_VERIFY(!sheet.showProgress());
        QCOMPARE(rig.backend.last().queryValue("date"), "2026-12-14");
        QCOMPARE(rowTexts(sheet.summary()).first(), "订单数 = 14 单");
        // A step moves by a calendar day and keeps the time, so 10:30 on the 15th becomes 10:30 on
        // the 14th.
        QCOMPARE(sheet.date(), QDateTime(QDate(2026, 12, 14), QTime(10, 30)));
        QCOMPARE(resets.count(), 0);

        rig.backend.enqueue("GET", dailyReport, FakeAnswer::ok(report("2026-12-15", 9)));
        QVERIFY(sheet.step(1));
        QCOMPARE(sheet.dateText(), "2026-12-15（今天）");
        // Three reads in total: the opening, the step back and the step forward. Going back to
        // today this way sends the date, unlike the opening read.
        QTRY_COMPARE(rig.backend.count("GET", dailyReport), 3);
        QCOMPARE(rig.backend.last().queryValue("date"), "2026-12-15");
    }

    // A sheet left open over midnight: "后一天" is enabled again, but a step that would land after
    // now does nothing and reads nothing.
    void stepPastNow()
    {
        PosRig rig;
        rig.started();
        ManualClock clock;
        clock.setNow(QDateTime(QDate(2026, 12, 15), QTime(23, 0)));
        // The sheet takes its day and time from the clock when it is built, 23:00 on the 15th, and
        // holds on to them when the clock moves.
        DailyReportSheetModel sheet(rig.pos.get(), &clock);
        clock.setNow(QDateTime(QDate(2026, 12, 16), QTime(0, 30)));
        QVERIFY(sheet.canStepForward());
        // The "（今天）" mark is gone, since the 15th is no longer today once the clock has passed
        // midnight.
        QCOMPARE(sheet.dateText(), "2026-12-15");
        // A day on from 23:00 on the 15th is 23:00 on the 16th, which is still later than 00:30.
        // The step is refused although the button is enabled, so callers have to look at the
        // returned value.
        QVERIFY(!sheet.step(1));
        QCOMPARE(sheet.dateText(), "2026-12-15");
        QCOMPARE(rig.backend.count("GET", dailyReport), 0);
    }

    // A failed step keeps the report shown, and the date row goes back to that report's day.
    void failedStep()
    {
        PosRig rig;
        rig.started();
        ManualClock clock;
        clock.setNow(QDateTime(QDate(2026, 12, 15), QTime(10, 30)));
        DailyReportSheetModel sheet(rig.pos.get(), &clock);
        rig.backend.enqueue("GET", dailyReport, FakeAnswer::ok(report("2026-12-15", 9)));
        // A report has to be on display first, otherwise the failed step would have no earlier day
        // to return to.
        finish(sheet.load(std::nullopt));
        // An envelope with code 1 is an answer that reports failure. It is delayed so that the new
        // date can be seen before it is taken back.
        rig.backend.enqueue("GET", dailyReport, FakeAnswer::envelope(1, "报表生成中").after(60));
        QVERIFY(sheet.step(-1));
        QCOMPARE(sheet.dateText(), "2026-12-14");
        QTRY_COMPARE(rig.pos->state().toast, QStringLiteral("报表生成中"));
        // The date returns to the 15th together with its mark, so it again matches the 9 orders
        // still on display.
        QTRY_COMPARE(sheet.dateText(), "2026-12-15（今天）");
        QCOMPARE(rowTexts(sheet.summary()).first(), "订单数 = 9 单");
    }

    void reportBody()
    {
        PosRig rig;
        rig.started();
        DailyReportSheetModel sheet(rig.pos.get());
        // Before the first read the lists exist but are empty, so a view can bind to them at once.
        QVERIFY(!sheet.hasReport());
        QCOMPARE(sheet.shifts()->rowCount(), 0);
        QVERIFY(!sheet.hasShifts());
        QJsonObject day = report("2026-12-15", 9,
                                 QJsonArray{QJsonObject{{"id", 99001},
                                                        {"admin_name", "收银员小周"},
                                                        {"status", "closed"},
                                                        {"start_time", "2026-12-15 08:00:00"},
                                                        {"end_time", "2026-12-15 14:00:00"},
                                                        {"cash_difference", -2.5}}});
        day.insert("order_type_breakdown",
                   QJsonArray{QJsonObject{{"order_type", "hall_food"}, {"order_count", 61}, {"amount", 3320.5}}});
        // The summary is shown without the cash drawer even when the back-end sends one.
        QJsonObject summary = day.value("summary").toObject();
        summary.insert("cash_expected", 300);
        day.insert("summary", summary);
        rig.backend.enqueue("GET", dailyReport, FakeAnswer::ok(day));
        finish(sheet.load(std::nullopt));
        // Just the four totals: the drawer's heading and rows stay out although cash_expected is
        // 300.
        QCOMPARE(rowTexts(sheet.summary()).size(), 4);
        const QVariantMap type = rowAt(sheet.orderTypes(), 0);
        QCOMPARE(type.value("label").toString(), "堂食");
        QCOMPARE(type.value("middle").toString(), "61 单");
        // The role is called rightText while the field of ReportRow is called right, so QML must
        // use the role name.
        QCOMPARE(type.value("rightText").toString(), "¥3320.50");
        const QVariantMap shift = rowAt(sheet.shifts(), 0);
        QCOMPARE(shift.value("label").toString(), "#99001 收银员小周");
        QCOMPARE(shift.value("middle").toString(), "08:00-14:00");
        QCOMPARE(shift.value("rightText").toString(), "差异 -¥2.50");
        // The tone is exposed as its enum type and not as text; -2.50 means missing cash and gives
        // Error.
        QCOMPARE(shift.value("tone").value<Tone::Value>(), Tone::Error);
    }

    // ---- shift sheet -----------------------------------------------------------------------

    // Spinner, opening form, handover form, closing figures: titles and buttons of each.
    void viewsInOrder()
    {
        PosRig rig;
        rig.started();
        ShiftSheetModel sheet(rig.pos.get());
        QAbstractItemModelTester rowsTester(sheet.summary(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        // Delayed so that the loading view, with its empty title and disabled button, can be
        // checked before the answer lands.
        rig.backend.enqueue("GET", currentShift, FakeAnswer::ok(noShiftJson()).after(60));
        sheet.start();
        QCOMPARE(sheet.view(), ShiftSheetModel::View::Loading);
        QCOMPARE(sheet.title(), "");
        QCOMPARE(sheet.confirmText(), "");
        QVERIFY(!sheet.canConfirm());

        // The answer reports no open shift, which selects the opening form.
        QTRY_COMPARE(sheet.view(), ShiftSheetModel::View::Open);
        QCOMPARE(sheet.title(), "开班");
        QCOMPARE(sheet.trailing(), "当前无在班班次");
        QCOMPARE(sheet.confirmText(), "开班");
        QCOMPARE(sheet.cancelText(), "取消");
        QCOMPARE(sheet.cashCaption(), "期初备用金");
        QCOMPARE(sheet.notesCaption(), "备注（选填）");
        QCOMPARE(sheet.notesHint(), "如：早班 张三");
        QCOMPARE(sheet.footNote(), "开班后本班所有收款都计入交班对账；没有备用金填 0 即可。");
        // The cash field is still empty, and an opening float must be typed, even if it is 0.
        QVERIFY(!sheet.canConfirm());

        sheet.setCashText("200");
        sheet.setNotesText("  早班 ");
        rig.backend.clear();
        // The answer to the opening names the shift's id but has no figures. The sheet therefore
        // reads the current shift next, and that second answer supplies the handover form.
        rig.backend.enqueue("POST", shiftRecords, FakeAnswer::ok(QJsonObject{{"shift", QJsonObject{{"id", 12}}}}));
        rig.backend.enqueue("GET", currentShift, FakeAnswer::ok(openShiftJson(100)));
        finish(sheet.submit());
        QCOMPARE(rig.log(), (QStringList{"POST /shift_records", "GET /shift_records/current"}));
        QCOMPARE(rig.backend.requests().at(0).json().value("opening_cash").toDouble(), 200.0);
        // The notes are sent without the blanks typed around them.
        QCOMPARE(rig.backend.requests().at(0).json().value("notes").toString(), "早班");
        // Both fields are cleared, and the new shift turns the sheet into the handover form.
        QCOMPARE(sheet.cashText(), "");
        QCOMPARE(sheet.notesText(), "");
        QCOMPARE(sheet.view(), ShiftSheetModel::View::Close);
        QCOMPARE(sheet.title(), "交班对账");
        QCOMPARE(sheet.trailing(), "小林 在班");
        QCOMPARE(sheet.confirmText(), "交班");
        QCOMPARE(sheet.shiftLine(), "班次 #12 · 起 2026-12-15 08:00:00");
        QCOMPARE(sheet.cashCaption(), "实点现金（抽屉里数出来的钱）");
        QCOMPARE(sheet.notesHint(), "如：差异为客户抹零");
        QCOMPARE(sheet.footNote(), "");
        // Skips the four totals and leaves the drawer. No cash has been counted yet, so there are
        // three rows.
        QCOMPARE(rowTexts(sheet.summary()).mid(4),
                 (QStringList{"# 现金抽屉", "期初备用金 = ¥200.00", "应交现金 = ¥100.00"}));

        sheet.setCashText("100");
        rig.backend.clear();
        // The id in the path comes from the shift read before, so a wrong id would miss this
        // queued answer.
        rig.backend.enqueue("POST", shiftRecords + "/12/close", FakeAnswer::ok(closedJson(0)));
        finish(sheet.submit());
        // 100 counted against 100 expected leaves no difference, so the handover goes out without
        // a question.
        QVERIFY(m_script->requests().isEmpty());
        QCOMPARE(sheet.view(), ShiftSheetModel::View::Done);
        QCOMPARE(sheet.title(), "交班完成");
        QCOMPARE(sheet.confirmText(), "完成");
        QCOMPARE(sheet.cancelText(), "");
        QVERIFY(sheet.canConfirm());
        // Skips seven rows, the four totals and the drawer's three from before; the two added by
        // the count remain.
        QCOMPARE(rowTexts(sheet.summary()).mid(7), (QStringList{"实点现金 = ¥100.00", "现金差异（平） = ¥0.00"}));
        // In the closing view submit() has nothing left to send and asks for the sheet to be
        // closed, once. The spy must be in place before that call.
        QSignalSpy closing(&sheet, &ShiftSheetModel::closeRequested);
        finish(sheet.submit());
        QCOMPARE(closing.count(), 1);
    }

    // The float and the counted cash: only a finite amount of at least 0 enables the button and
    // is sent; anything else keeps it disabled and says why.
    void typedCash_data()
    {
        // The same ten texts are tried on both forms, since the two share their rules and differ
        // in the wording for a negative amount.
        QTest::addColumn<bool>("closing");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("error");
        for (const bool closing : {false, true}) {
            const char *form = closing ? "count" : "float";
            const QString negative = closing ? "实点现金不能为负" : "备用金不能为负";
            // Starts a row named after the form, such as "float: zero", and fills the first
            // column, leaving three to the caller. The explicit return type matters: QTestData
            // cannot be copied, and without it the lambda would try to return one by value.
            const auto row = [&](const char *name) -> QTestData & {
                return QTest::addRow("%s: %s", form, name) << closing;
            };
            // An empty or blank field disables the button without a message, as nothing wrong has
            // been typed yet.
            row("empty") << "" << false << "";
            row("blanks") << "   " << false << "";
            row("zero") << "0" << true << "";
            row("amount with blanks") << " 12.5 " << true << "";
            row("negative") << "-5" << false << negative;
            row("not a number") << "abc" << false << "请输入正确的金额";
            row("NaN") << "nan" << false << "请输入正确的金额";
            row("infinite") << "inf" << false << "请输入正确的金额";
            // The value is beyond the range of a double, so it cannot become a finite amount and
            // is treated like "inf".
            row("too large") << "1e999" << false << "请输入正确的金额";
            // The sign decides before the check for a finite amount: "-Infinity" gets the negative
            // message, while "inf" gets the one about a wrong amount.
            row("negative infinity") << "-Infinity" << false << negative;
        }
    }
    void typedCash()
    {
        QFETCH(bool, closing);
        QFETCH(QString, text);
        QFETCH(bool, enabled);
        QFETCH(QString, error);
        PosRig rig;
        rig.started();
        ShiftSheetModel sheet(rig.pos.get());
        readShift(rig, sheet, closing ? openShiftJson(100) : noShiftJson());
        QCOMPARE(sheet.view(), closing ? ShiftSheetModel::View::Close : ShiftSheetModel::View::Open);
        sheet.setCashText(text);
        QCOMPARE(sheet.canConfirm(), enabled);
        QCOMPARE(sheet.cashError(), error);
        // On the handover form the live difference appears exactly when the count is usable, so no
        // difference is shown next to an error.
        if (closing)
            QCOMPARE(sheet.differenceLine().isEmpty(), !enabled);
        if (!enabled) {
            // Nothing is sent, even when asked directly.
            finish(sheet.submit());
            QCOMPARE(rig.backend.requests().size(), 0);
            // On the handover form submit() must stop before the question about the difference as
            // well, not just before the request.
            QVERIFY(m_script->requests().isEmpty());
        }
    }

    void openWithZero()
    {
        PosRig rig;
        rig.started();
        ShiftSheetModel sheet(rig.pos.get());
        readShift(rig, sheet, noShiftJson());
        // Zero is a proper float, so the check must tell "0" from an empty field.
        sheet.setCashText("0");
        rig.backend.enqueue("POST", shiftRecords,
                            FakeAnswer::ok(QJsonObject{{"shift", QJsonObject{{"id", 12}}}}).after(60));
        rig.backend.enqueue("GET", currentShift, FakeAnswer::ok(openShiftJson(0)));
        // The call is kept running and not waited for, and the delayed answer holds it in flight
        // for the check below. This is what stops a second click from opening the shift twice.
        auto running = sheet.submit();
        // While the opening is sent the button is disabled.
        QVERIFY(!sheet.canConfirm());
        finish(std::move(running));
        QCOMPARE(rig.backend.requests().at(0).json().value("opening_cash").toDouble(), 0.0);
        // Notes left blank are omitted from the body instead of being sent as an empty text.
        QVERIFY(rig.backend.requests().at(0).json().value("notes").isUndefined());
        QCOMPARE(sheet.view(), ShiftSheetModel::View::Close);
    }

    // With 100 expected: the live line as the count is typed.
    void differenceLine_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("line");
        QTest::addColumn<Tone::Value>("tone");
        // 100.004 less 100 is 0.004, which is below half a fen and counts as even.
        QTest::newRow("within half a fen") << "100.004"
                                           << "现金持平 ¥0.00" << Tone::Muted;
        QTest::newRow("exact") << "100"
                               << "现金持平 ¥0.00" << Tone::Muted;
        // In doubles 100.005 - 100 comes out as about 0.00499999999999545, a hair under the limit
        // of 0.005. The expected ¥0.01 therefore rules out comparing the bare result of the
        // subtraction; the sheet has to allow for that error.
        QTest::newRow("half a fen over") << "100.005"
                                         << "多钱 ¥0.01" << Tone::Positive;
        // The mirror case: 99.995 - 100 is about -0.00499999999999545 and must still count as a
        // shortage of ¥0.01.
        QTest::newRow("half a fen under") << "99.995"
                                          << "少钱 ¥0.01" << Tone::Error;
        QTest::newRow("more") << "101.2"
                              << "多钱 ¥1.20" << Tone::Positive;
        QTest::newRow("less") << "98"
                              << "少钱 ¥2.00" << Tone::Error;
        // With no count there is no line at all, and the tone falls back to Plain instead of
        // Muted.
        QTest::newRow("nothing typed") << ""
                                       << "" << Tone::Plain;
    }
    void differenceLine()
    {
        QFETCH(QString, text);
        PosRig rig;
        rig.started();
        ShiftSheetModel sheet(rig.pos.get());
        // Expected cash is 100 here, the figure that the amounts in the table are measured
        // against.
        readShift(rig, sheet, openShiftJson(100));
        sheet.setCashText(text);
        QTEST(sheet.differenceLine(), "line");
        QTEST(sheet.differenceTone(), "tone");
    }

    // 100.004 against 100 closes at once; 98 asks first, and only "确认交班" sends.
    void closing_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("answer"); // -1: no dialog expected; 0: dismissed; 1: "再数一遍"; 2: "确认交班"
        QTest::addColumn<bool>("sent");
        // The amount is off by 0.004, so this also shows that the question depends on the half-fen
        // limit and not on exact equality.
        QTest::newRow("balanced: no question") << "100.004" << -1 << true;
        QTest::newRow("2.00 short, confirmed") << "98" << 2 << true;
        QTest::newRow("2.00 short, count again") << "98" << 1 << false;
        QTest::newRow("2.00 short, dismissed") << "98" << 0 << false;
    }
    void closing()
    {
        QFETCH(QString, text);
        QFETCH(int, answer);
        QFETCH(bool, sent);
        PosRig rig;
        rig.started();
        ShiftSheetModel sheet(rig.pos.get());
        readShift(rig, sheet, openShiftJson(100));
        sheet.setCashText(text);
        sheet.setNotesText("客户抹零");
        // A dismissed dialog and a "no" are scripted differently but must both leave the shift
        // open. For -1 nothing is scripted, and the check further down makes sure that nothing was
        // asked.
        if (answer == 0)
            m_script->answerNone("ConfirmDialog");
        else if (answer > 0)
            m_script->answer("ConfirmDialog", answer == 2);
        // Queued for the rows that must not send as well; there the count of requests has to stay
        // at 0.
        rig.backend.enqueue("POST", shiftRecords + "/12/close", FakeAnswer::ok(closedJson(-2)));
        finish(sheet.submit());

        if (answer < 0) {
            QVERIFY(m_script->requests().isEmpty());
        } else {
            QCOMPARE(m_script->requestedTypes(), QStringList{"ConfirmDialog"});
            const QVariantMap asked = m_script->requests().at(0)->properties();
            QCOMPARE(asked.value("title").toString(), "现金差异未平");
            // 98 - 100 is -2; the text puts the direction into words and gives the amount without
            // a sign.
            QCOMPARE(asked.value("message").toString(), "实点比应交少 ¥2.00，确认交班？");
            QCOMPARE(asked.value("confirmText").toString(), "确认交班");
            QCOMPARE(asked.value("cancelText").toString(), "再数一遍");
        }
        QCOMPARE(rig.backend.requests().size(), sent ? 1 : 0);
        if (sent) {
            const QJsonObject body = rig.backend.requests().at(0).json();
            // The count is sent as typed, 100.004 in the balanced row, and is not rounded to fen
            // first.
            QCOMPARE(body.value("closing_cash").toDouble(), text.toDouble());
            QCOMPARE(body.value("notes").toString(), "客户抹零");
            QCOMPARE(sheet.view(), ShiftSheetModel::View::Done);
            // The figure in the message comes from the back-end's answer, closedJson(-2), and not
            // from the typed count. That is why the balanced row expects -2.00 too.
            QCOMPARE(rig.pos->state().toast, QStringLiteral("交班成功，现金差异 -2.00 元"));
        } else {
            // The form stays as typed, ready for another count.
            QCOMPARE(sheet.view(), ShiftSheetModel::View::Close);
            QCOMPARE(sheet.cashText(), text);
            QCOMPARE(sheet.notesText(), "客户抹零");
            QVERIFY(sheet.canConfirm());
        }
    }

    // An opening or a handover that got no business answer, or that the back-end refused, is
    // followed by a read of the current shift, and the sheet shows the form that matches it: the
    // closing view where the shift was handed over (with its difference as the day's report lists
    // it), the open shift's handover form where one was opened, the form again on new figures with
    // the notice where the write does not show, no confirm where the read failed too.
    void shiftWriteWhoseAnswerIsLost_data()
    {
        // The answer column is the reply to the write and reread the reply to the read that
        // follows. The notice is the text kept on the sheet, while said is the passing message.
        QTest::addColumn<bool>("closing");
        QTest::addColumn<FakeAnswer>("answer");
        QTest::addColumn<FakeAnswer>("reread");
        QTest::addColumn<int>("view");
        QTest::addColumn<bool>("canConfirm");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<QString>("said");
        // Expected cash is 120 here against 100 in the first read, as if takings had come in
        // meanwhile; these are the new figures the notice speaks of.
        const FakeAnswer open = FakeAnswer::ok(openShiftJson(120));
        const FakeAnswer none = FakeAnswer::ok(noShiftJson());
        const FakeAnswer broken = FakeAnswer::envelope(1, "服务繁忙");
        const int Open = int(ShiftSheetModel::View::Open);
        const int Close = int(ShiftSheetModel::View::Close);
        const int Done = int(ShiftSheetModel::View::Done);
        // -1.50 is the difference that the day's report lists for shift 12. The read of the
        // current shift cannot supply it, because it answers that no shift is open.
        const QString handedOver = "没收到交班结果，重新读取后确认已交班，现金差异 -1.50 元";
        QTest::newRow("handover lost, shift closed")
            << true << FakeAnswer::drop() << none << Done << true << handedOver << handedOver;
        // The shift is still open, so the handover did not take effect and may be sent again, but
        // after a look at the new figures.
        QTest::newRow("handover lost, shift still open")
            << true << FakeAnswer::drop() << open << Close << true
            << "没收到交班结果，上面已是重新读取的数字，请核对后再决定是否重新交班"
            << "没收到交班结果，正在重新读取班次";
        // With both answers lost the state is unknown, so confirm stays disabled: a second
        // handover could be sent for a shift that is already closed.
        QTest::newRow("handover lost, read fails")
            << true << FakeAnswer::drop() << broken << Close << false
            << "没收到交班结果，也没能重新读取：请到「日结」报表的班次里核对，不要直接重新交班"
            << "没收到交班结果，正在重新读取班次";
        // The sheet moves on to the opening form, where the 98.5 typed as a count must not be
        // ready to go out as a new float. Confirm is therefore disabled.
        QTest::newRow("handover refused: handed over already")
            << true << FakeAnswer::envelope(1, "这个班次已经交班了，请刷新") << none << Open << false << ""
            << "这个班次已经交班了，请刷新";
        // The opening did take effect. The 200 typed as a float must not pass for counted cash on
        // the handover form, so confirm waits for a new entry.
        QTest::newRow("opening lost, shift open") << false << FakeAnswer::drop() << open << Close << false << ""
                                                  << "没收到开班结果，重新读取后确认已开班";
        // No shift was opened, so the same form stays and can be sent again; the notice asks for a
        // check first.
        QTest::newRow("opening lost, none open") << false << FakeAnswer::drop() << none << Open << true
                                                 << "没收到开班结果，上面已是重新读取的数字，请核对后再决定是否重新开班"
                                                 << "没收到开班结果，正在重新读取班次";
        // A refusal keeps the back-end's own message and leaves no notice, yet the sheet still
        // moves to the handover form of the shift that is open.
        QTest::newRow("opening refused: another is open")
            << false << FakeAnswer::envelope(1, "还有未交班的班次，请先交班") << open << Close << false << ""
            << "还有未交班的班次，请先交班";
    }
    void shiftWriteWhoseAnswerIsLost()
    {
        QFETCH(bool, closing);
        QFETCH(FakeAnswer, answer);
        QFETCH(FakeAnswer, reread);
        QFETCH(int, view);
        QFETCH(bool, canConfirm);
        QFETCH(QString, notice);
        QFETCH(QString, said);
        PosRig rig;
        rig.started();
        ShiftSheetModel sheet(rig.pos.get());
        readShift(rig, sheet, closing ? openShiftJson(100) : noShiftJson());
        // 98.5 against 100 is 1.50 short, so the handover rows get the question; the "yes"
        // scripted next lets the write go out. The opening rows ask nothing.
        sheet.setCashText(closing ? "98.5" : "200");
        m_script->answer("ConfirmDialog", true);
        rig.backend.enqueue("POST", closing ? shiftRecords + "/12/close" : shiftRecords, answer);
        rig.backend.enqueue("GET", currentShift, reread);
        // Queued for all rows, though the opening rows have no use for it. The lost handover that
        // proves closed takes its -1.50 from this entry for shift 12.
        rig.backend.enqueue("GET", dailyReport,
                            FakeAnswer::ok(report("2026-12-15", 3,
                                                  {QJsonObject{{"id", 12},
                                                               {"status", "closed"},
                                                               {"end_time", "2026-12-15 17:00:00"},
                                                               {"cash_difference", -1.5}}})));
        // The snack bar is shared by the whole process and keeps its history, so messages from
        // earlier rows have to be left out by position.
        const qsizetype mark = SnackBarService::instance()->history().size();
        finish(sheet.submit());

        // One write, then the shift read again.
        QCOMPARE(rig.backend.requests().at(0).method, QByteArray("POST"));
        QCOMPARE(rig.backend.requests().at(1).path, currentShift);
        QCOMPARE(int(sheet.view()), view);
        QCOMPARE(sheet.canConfirm(), canConfirm);
        QCOMPARE(sheet.property("notice").toString(), notice);
        // The snack bar where the sheet says it, else the workbench's message.
        const QStringList told = SnackBarService::instance()->history().mid(mark);
        // The newest snack message of this row wins; without one, the toast in the workbench state
        // is compared.
        QCOMPARE(told.isEmpty() ? rig.pos->state().toast.value_or(QString()) : told.last(), said);
    }

    void confirmDifferenceText()
    {
        // The sign picks "少" or "多" and the amount itself is printed without it.
        QCOMPARE(ShiftSheetModel::confirmDifferenceText(-2), "实点比应交少 ¥2.00，确认交班？");
        QCOMPARE(ShiftSheetModel::confirmDifferenceText(0.005), "实点比应交多 ¥0.01，确认交班？");
        // The limit itself is already unbalanced, on both sides, while 0.004999 is still balanced.
        QVERIFY(!ShiftSheetModel::balanced(0.005));
        QVERIFY(!ShiftSheetModel::balanced(-0.005));
        QVERIFY(ShiftSheetModel::balanced(0.004999));
        // Comparisons with NaN are false, so a check written as "smaller than the limit" reports
        // it as unbalanced, whereas "not at least the limit" would let it through.
        QVERIFY(!ShiftSheetModel::balanced(std::numeric_limits<double>::quiet_NaN()));
    }

    // A closing answer without figures, and a failed closing that keeps the form.
    void closingAnswers()
    {
        PosRig rig;
        rig.started();
        ShiftSheetModel sheet(rig.pos.get());
        readShift(rig, sheet, openShiftJson(100));
        sheet.setCashText("100");
        // The refusal leaves the form and its count in place, so the second submit() below needs
        // no new entry.
        rig.backend.enqueue("POST", shiftRecords + "/12/close", FakeAnswer::envelope(1, "班次已交接"));
        finish(sheet.submit());
        QCOMPARE(sheet.view(), ShiftSheetModel::View::Close);
        QCOMPARE(sheet.cashText(), "100");
        QCOMPARE(rig.pos->state().toast, QStringLiteral("班次已交接"));

        // The answer is a success without a summary. The shift counts as closed all the same, and
        // the placeholder takes the place of the missing rows.
        rig.backend.enqueue("POST", shiftRecords + "/12/close",
                            FakeAnswer::ok(QJsonObject{{"has_active_shift", false}, {"summary", QJsonValue()}}));
        finish(sheet.submit());
        QCOMPARE(sheet.view(), ShiftSheetModel::View::Done);
        QCOMPARE(sheet.summary()->rowCount(), 0);
        QCOMPARE(sheet.summaryPlaceholder(), "本班已结束");
    }

    // The handover form before its figures arrived.
    void closeFormWithoutFigures()
    {
        PosRig rig;
        rig.started();
        ShiftSheetModel sheet(rig.pos.get());
        QJsonObject shift = openShiftJson(100);
        // Leaves an open shift without figures. The shift alone is enough to select the handover
        // form, so the form has to cope with an absent summary.
        shift.remove("summary");
        readShift(rig, sheet, shift);
        QCOMPARE(sheet.view(), ShiftSheetModel::View::Close);
        QCOMPARE(sheet.summaryPlaceholder(), "对账数据加载中…");
        // Without figures the expected cash counts as 0.
        sheet.setCashText("5");
        QCOMPARE(sheet.differenceLine(), "多钱 ¥5.00");
    }
};

// Unlike QTEST_GUILESS_MAIN, this creates an application object with GUI support when Qt Gui or
// Widgets is linked.
QTEST_MAIN(ReportsModelsTest)
#include "tst_reports_models.moc"
