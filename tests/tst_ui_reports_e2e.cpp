// The "营业" menu end to end: canteen-devserver, the real window offscreen, the shop manager signed
// in, and taps on the items themselves: today's and yesterday's daily report, the open shift handed
// over with a counted cash that falls short (asked first), and a new shift opened with a float, each
// read back from the dev back-end. Pictures of the states on the way are written when
// CANTEEN_SCREENSHOT_DIR is set (run it under xvfb-run).

#include "app_harness.h"
#include "dev_server_process.h"
#include "dev_terminal.h"
#include "view_test.h"
#include "window_driver.h"

#include "core/api/api_client.h"
#include "core/platform/clock.h"
#include "core/platform/memory_secure_store.h"
#include "core/storage/session_store.h"
#include "data/repositories/auth_repository.h"
#include "data/repositories/canteen_settlement_repository.h"
#include "state/pos_notifier.h"
#include "ui/snack_bar_service.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <QCoro/QCoroTask>

#include <algorithm>
#include <cmath>

using ViewTest::AppHarness;

namespace {

QString ymd(const QDate &day)
{
    return day.toString(Qt::ISODate);
}

} // namespace

class ReportsEndToEnd : public QObject, protected ViewTest::WindowDriver
{
    Q_OBJECT
private:
    ViewTest::WarningCatcher m_warnings;
    DevServerProcess m_server;
    std::unique_ptr<AppHarness> m_app;

    QQuickWindow *window() const override { return m_app->window(); }
    // A notice of the workbench (the handover's difference, "已开班") is put away before the next
    // tap or picture, as its time running out on the held clock would.
    void quiet() { SnackBarService::instance()->hide(); }
    void openFromBusinessMenu(const QString &key)
    {
        quiet();
        tap("businessMenu");
        tap("menuEntry-" + key);
    }
    void typeCash(const QString &text)
    {
        QQuickItem *field = waitFor("shiftCash");
        QVERIFY(field);
        QTRY_VERIFY_WITH_TIMEOUT(field->hasActiveFocus(), kStepMs);
        ViewTest::typeText(window(), text);
    }

private slots:
    void initTestCase()
    {
        m_warnings.listen();
        QVERIFY2(m_server.start(), qPrintable(m_server.error()));
    }
    void cleanupTestCase()
    {
        m_app.reset();
        const QString heard = m_warnings.take();
        QVERIFY2(heard.isEmpty(), qPrintable(heard));
    }

    void reportsAndHandoverByTaps()
    {
        // The manager may read the daily report; the demo cashier may not.
        const QJsonObject manager = m_server.seed().value("accounts").toArray().at(1).toObject();
        m_app = std::make_unique<AppHarness>(m_server.baseUrl());
        // The report's days are counted from the desk's clock, the back-end's from the real one.
        m_app->clock.setNow(QDateTime::currentDateTime());
        QVERIFY(m_app->start());
        QTRY_COMPARE(m_app->homeName(), QStringLiteral("loginPage"));
        typeAccount(manager);
        QTRY_COMPARE_WITH_TIMEOUT(m_app->homeName(), QStringLiteral("posPage"), kStepMs);
        PosNotifier *pos = posProvider();
        QTRY_VERIFY_WITH_TIMEOUT(!pos->booting() && !pos->busy(), kStepMs);
        DevTerminal backEnd(m_server.baseUrl());
        backEnd.signIn(manager);
        const QDate today = QDate::currentDate();

        // Today's report, then yesterday's, with the shifts the back-end keeps for that day.
        openFromBusinessMenu("dailyReport");
        QTRY_COMPARE_WITH_TIMEOUT(textOf("reportDate"), ymd(today) + "（今天）", kStepMs);
        QTRY_COMPARE_WITH_TIMEOUT(pos->state().reportDate, ymd(today), kStepMs);
        QVERIFY(waitFor("summaryRow-0"));
        QVERIFY(!item("reportNextDay")->isEnabled());
        shoot("daily-report-today");
        checkAccessible();
        tap("reportPrevDay");
        QTRY_COMPARE_WITH_TIMEOUT(textOf("reportDate"), ymd(today.addDays(-1)), kStepMs);
        QTRY_COMPARE_WITH_TIMEOUT(pos->state().reportDate, ymd(today.addDays(-1)), kStepMs);
        QTRY_VERIFY_WITH_TIMEOUT(!pos->state().loadingReport, kStepMs);
        const DailyReport yesterday = QCoro::waitFor(backEnd.settlement.dailyReport(ymd(today.addDays(-1))));
        QVERIFY(!yesterday.shifts.isEmpty());
        QCOMPARE(pos->state().dailyReport->shifts.size(), yesterday.shifts.size());
        QVERIFY(waitFor(QStringLiteral("shiftRow-%1").arg(yesterday.shifts.size() - 1)));
        QVERIFY(item("reportNextDay")->isEnabled());
        shoot("daily-report-yesterday");
        tap("sheetConfirm");
        QTRY_VERIFY_WITH_TIMEOUT(!item("reportDate"), kStepMs);

        // The open shift handed over 3 yuan short: asked first, then closed.
        const CurrentShift open = QCoro::waitFor(backEnd.settlement.currentShift());
        QVERIFY(open.hasActiveShift && open.shift && open.summary && open.summary->cashExpected);
        const double expected = *open.summary->cashExpected;
        openFromBusinessMenu("shift");
        QTRY_COMPARE_WITH_TIMEOUT(textOf("sheetTitle"), QStringLiteral("交班对账"), kStepMs);
        typeCash(QString::number(expected - 3, 'f', 2));
        QTRY_COMPARE_WITH_TIMEOUT(textOf("shiftDifference"), QStringLiteral("少钱 ¥3.00"), kStepMs);
        shoot("shift-close-short");
        tap("sheetConfirm");
        QVERIFY(waitFor("confirmAccept"));
        QCOMPARE(textOf("confirmCancel"), QStringLiteral("再数一遍"));
        shoot("shift-close-confirm");
        tap("confirmAccept");
        QTRY_COMPARE_WITH_TIMEOUT(textOf("sheetTitle"), QStringLiteral("交班完成"), kStepMs);
        QTRY_VERIFY_WITH_TIMEOUT(!pos->busy(), kStepMs);
        quiet();
        shoot("shift-done");
        const DailyReport day = QCoro::waitFor(backEnd.settlement.dailyReport(ymd(today)));
        const auto closed = std::find_if(day.shifts.cbegin(), day.shifts.cend(),
                                         [&](const ShiftRecord &s) { return s.id == open.shift->id; });
        QVERIFY(closed != day.shifts.cend());
        QVERIFY(!closed->isOpen());
        QVERIFY(std::abs(closed->cashDifference + 3) < 0.005);
        QVERIFY(!QCoro::waitFor(backEnd.settlement.currentShift()).hasActiveShift);
        tap("sheetConfirm");
        QTRY_VERIFY_WITH_TIMEOUT(!item("sheetTitle"), kStepMs);

        // A new shift with a float of 150.
        openFromBusinessMenu("shift");
        QTRY_COMPARE_WITH_TIMEOUT(textOf("sheetTitle"), QStringLiteral("开班"), kStepMs);
        typeCash("150");
        shoot("shift-open");
        checkAccessible();
        tap("sheetConfirm");
        QTRY_COMPARE_WITH_TIMEOUT(textOf("sheetTitle"), QStringLiteral("交班对账"), kStepMs);
        const CurrentShift fresh = QCoro::waitFor(backEnd.settlement.currentShift());
        QVERIFY(fresh.hasActiveShift && fresh.shift && fresh.summary);
        QVERIFY(fresh.shift->id != open.shift->id);
        QCOMPARE(fresh.summary->openingCash, std::optional<double>(150.0));
        quiet();
        tap("sheetCancel");
        QTRY_VERIFY_WITH_TIMEOUT(!item("sheetTitle"), kStepMs);
    }
};

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    ReportsEndToEnd test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_ui_reports_e2e.moc"
