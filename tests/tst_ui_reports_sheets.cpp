// The daily report and shift sheets shown in a real window, opened through their showXxx functions
// over a workbench against the fake back-end and driven by taps and typing. Fails on any QML warning
// and on a control a screen reader would misread. With CANTEEN_SCREENSHOT_DIR set, every view is
// saved there (run under xvfb-run for pictures meant for a person).

#include "manual_clock.h"
#include "pos_rig.h"
#include "view_test.h"

#include "core/registry/registry.h"
#include "features/reports/daily_report_sheet_model.h"
#include "features/reports/shift_sheet_model.h"
#include "ui/dialog_request.h"
#include "ui/dialog_service.h"
#include "ui/snack_bar_service.h"

#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQuickTest/quicktest.h>

#include <memory>

using namespace PosPaths;

namespace {

QJsonObject summaryJson()
{
    return {{"order_count", 42},
            {"revenue", 1288.5},
            {"avg_order", 30.68},
            {"received_amount", 1250},
            {"refund_amount", 12.5},
            {"refund_count", 1},
            {"member_discount_amount", 18},
            {"manual_discount_amount", 20.5},
            {"order_discount_amount", 20},
            {"round_off_amount", 0.5},
            {"discount_operation_count", 3},
            {"pay_breakdown", QJsonArray{QJsonObject{{"label", "现金"}, {"amount", 320}},
                                         QJsonObject{{"label", "微信支付"}, {"amount", 942.5}},
                                         QJsonObject{{"label", "退款冲正"}, {"amount", -12.5}}}}};
}

QJsonObject dayJson(const QString &date)
{
    return {{"date", date},
            {"summary", summaryJson()},
            {"order_type_breakdown",
             QJsonArray{QJsonObject{{"order_type", "hall_food"}, {"order_count", 30}, {"amount", 960}},
                        QJsonObject{{"order_type", "pickup"}, {"order_count", 12}, {"amount", 328.5}}}},
            {"shifts", QJsonArray{QJsonObject{{"id", 31},
                                              {"admin_name", "收银员小周"},
                                              {"status", "closed"},
                                              {"start_time", date + " 08:00:00"},
                                              {"end_time", date + " 14:00:00"},
                                              {"cash_difference", -2.5}},
                                  QJsonObject{{"id", 32},
                                              {"admin_name", "收银员小林"},
                                              {"status", "open"},
                                              {"start_time", date + " 14:00:00"}}}}};
}

QJsonObject openShiftJson()
{
    QJsonObject summary = summaryJson();
    summary.insert("opening_cash", 200);
    summary.insert("cash_expected", 520);
    return {{"has_active_shift", true},
            {"shift",
             QJsonObject{
                 {"id", 32}, {"status", "open"}, {"admin_name", "收银员小林"}, {"start_time", "2026-12-15 14:00:00"}}},
            {"summary", summary}};
}

QJsonObject closedJson()
{
    QJsonObject summary = summaryJson();
    summary.insert("opening_cash", 200);
    summary.insert("cash_expected", 520);
    summary.insert("closing_cash", 518);
    summary.insert("cash_difference", -2);
    return {
        {"has_active_shift", false}, {"shift", QJsonObject{{"id", 32}, {"status", "closed"}}}, {"summary", summary}};
}

QJsonObject noShiftJson()
{
    return {{"has_active_shift", false}, {"shift", QJsonValue()}, {"summary", QJsonValue()}};
}

} // namespace

class ReportsSheetsViewTest : public QObject
{
    Q_OBJECT
private:
    ViewTest::WarningCatcher m_warnings;
    ManualClock m_clock;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    std::unique_ptr<PosRig> m_rig;
    bool m_done = false;
    // The window size, for the pictures' names.
    QString m_sizeTag;

    QCoro::Task<> dailyReportSheet()
    {
        co_await showDailyReportSheet(m_rig->pos.get());
        m_done = true;
    }
    QCoro::Task<> shiftSheet()
    {
        co_await showShiftSheet(m_rig->pos.get());
        m_done = true;
    }

    QQuickItem *item(const QString &name) { return ViewTest::waitForItem(m_window.get(), name); }
    QQuickItem *shown(const QString &name) { return ViewTest::findItem(m_window.get(), name); }
    QString textOf(const QString &name) { return item(name) ? item(name)->property("text").toString() : QString(); }
    // The label and value texts of the summary rows of the view named, "label = value" each.
    QStringList summaryTexts(const QString &view)
    {
        QStringList out;
        QQuickItem *column = item(view);
        if (!column)
            return out;
        for (int i = 0;; ++i) {
            QQuickItem *row = ViewTest::findItem(column, QStringLiteral("summaryRow-%1").arg(i));
            if (!row)
                break;
            const QString label = ViewTest::findItem(row, "summaryLabel")->property("text").toString();
            QQuickItem *value = ViewTest::findItem(row, "summaryValue");
            out << (value ? label + " = " + value->property("text").toString() : "# " + label);
        }
        return out;
    }
    // What a screen reader would misread. The two fields are named by the caption above them
    // rather than by the "¥" or the hint drawn inside.
    void checkControls()
    {
        QStringList faults = ViewTest::misreadControls(m_window->contentItem());
        faults.removeIf([](const QString &fault) {
            return fault.startsWith(QLatin1String("misnamed: shiftCash "))
                   || fault.startsWith(QLatin1String("misnamed: shiftNotes "));
        });
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    }
    // Esc closes the sheet, Enter presses its main button. Under Xvfb without a window manager no
    // key reaches the window: the pictures' run taps the button instead.
    void escape()
    {
        if (QGuiApplication::platformName() == QLatin1String("offscreen"))
            QTest::keyClick(m_window.get(), Qt::Key_Escape);
        else
            ViewTest::click(item("sheetConfirm"));
    }
    void enter()
    {
        if (QGuiApplication::platformName() == QLatin1String("offscreen"))
            QTest::keyClick(m_window.get(), Qt::Key_Return);
        else
            ViewTest::click(item("sheetConfirm"));
    }
    void shoot(const QString &name) { QVERIFY(ViewTest::saveScreenshot(m_window.get(), name)); }
    void typeCash(const QString &text)
    {
        QQuickItem *field = item("shiftCash");
        QVERIFY(field);
        QTRY_VERIFY(field->hasActiveFocus());
        field->setProperty("text", QString());
        ViewTest::typeText(m_window.get(), text);
    }

private slots:
    void initTestCase()
    {
        m_warnings.listen();
        m_clock.setNow(QDateTime(QDate(2026, 12, 15), QTime(18, 30)));
        Registry::instance().put(QStringLiteral("clockProvider"), Registry::Scope::Process, &m_clock);
    }
    void cleanupTestCase()
    {
        Registry::instance().put(QStringLiteral("clockProvider"), Registry::Scope::Process, nullptr);
    }

    void init()
    {
        QFETCH_GLOBAL(QSize, size);
        m_engine = std::make_unique<QQmlEngine>();
        ViewTest::prepareEngine(*m_engine);
        m_window.reset(ViewTest::createThemedWindow(*m_engine));
        QVERIFY(m_window);
        m_window->resize(size);
        m_sizeTag = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
        m_rig = std::make_unique<PosRig>();
        m_rig->started();
        m_rig->backend.clear();
        m_done = false;
    }
    void cleanup()
    {
        SnackBarService::instance()->hide();
        m_window.reset();
        m_engine.reset();
        m_rig.reset();
        const QString heard = m_warnings.take();
        QVERIFY2(heard.isEmpty(), qPrintable(heard));
    }

    // Every view at the two counter sizes.
    void initTestCase_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1366x768") << QSize(1366, 768);
        QTest::newRow("1024x768") << QSize(1024, 768);
    }

    // Today's report with its sections, a day back and forward again; "后一天" is off on today.
    void dailyReport()
    {
        const QString suffix = m_sizeTag;
        m_rig->backend.enqueue("GET", PosPaths::dailyReport, FakeAnswer::ok(dayJson("2026-12-15")));
        auto running = dailyReportSheet();
        QTRY_COMPARE(textOf("reportDate"), "2026-12-15（今天）");
        QTRY_VERIFY(shown("shiftRow-1"));
        QVERIFY(!item("reportNextDay")->isEnabled());
        QCOMPARE(summaryTexts("reportSummary").mid(0, 5),
                 (QStringList{"订单数 = 42 单", "营业额 = ¥1288.50", "单均 = ¥30.68", "净收款 = ¥1250.00",
                              "退款 = -¥12.50（1 笔）"}));
        QVERIFY(!summaryTexts("reportSummary").contains("# 现金抽屉"));
        QCOMPARE(ViewTest::findItem(item("shiftRow-0"), "reportRight")->property("text").toString(), "差异 -¥2.50");
        QCOMPARE(ViewTest::findItem(item("shiftRow-1"), "reportRight")->property("text").toString(), "未交班");
        // The whole sheet, its button included, is inside the window.
        QQuickItem *close = item("sheetConfirm");
        const QPointF bottom = close->mapToScene(QPointF(0, close->height()));
        QVERIFY2(bottom.y() <= m_window->height(), qPrintable(QString::number(bottom.y())));
        checkControls();
        shoot("daily-report-today-" + suffix);

        // Held back until the progress has been seen, however busy the machine is.
        m_rig->backend.enqueue("GET", PosPaths::dailyReport, FakeAnswer::ok(dayJson("2026-12-14")).heldBack());
        const int before = m_rig->backend.requests().size();
        ViewTest::click(item("reportPrevDay"));
        QCOMPARE(textOf("reportDate"), "2026-12-14");
        QTRY_VERIFY(shown("reportProgress"));
        // The flag is on before the read reaches the back-end: released only once it has.
        QVERIFY(m_rig->backend.waitForRequests(before + 1));
        QCOMPARE(m_rig->backend.releaseHeld(), 1);
        QTRY_VERIFY(!shown("reportProgress"));
        QCOMPARE(m_rig->backend.last().queryValue("date"), "2026-12-14");
        QTRY_VERIFY(item("reportNextDay")->isEnabled());
        shoot("daily-report-yesterday-" + suffix);

        m_rig->backend.enqueue("GET", PosPaths::dailyReport, FakeAnswer::ok(dayJson("2026-12-15")));
        ViewTest::click(item("reportNextDay"));
        QTRY_COMPARE(textOf("reportDate"), "2026-12-15（今天）");
        QTRY_COMPARE(m_rig->backend.count("GET", PosPaths::dailyReport), 3);

        // Enter closes it as "关闭" does.
        enter();
        QTRY_VERIFY(m_done);
    }

    // Each day opens at its top, the day before too after the last one was scrolled down; the
    // shifts show with the figures at the counter's height; the day buttons' tips cover neither
    // the title, the date nor an amount.
    void dailyReportLayout()
    {
        m_rig->backend.enqueue("GET", PosPaths::dailyReport, FakeAnswer::ok(dayJson("2026-12-15")));
        auto running = dailyReportSheet();
        QTRY_VERIFY(shown("shiftRow-1"));
        QVERIFY(QQuickTest::qWaitForPolish(m_window.get()));
        QVERIFY(ViewTest::shownWhole(item("summaryRow-0")));
        QVERIFY(ViewTest::shownWhole(item("shiftRow-1")));
        const QStringList under = ViewTest::textsUnderScrollBars(m_window->contentItem());
        QVERIFY2(under.isEmpty(), qPrintable(under.join(u'\n')));

        // Scrolled to its end, then the day before.
        auto *flick = item("reportScroll")->findChild<QQuickItem *>(QString(), Qt::FindDirectChildrenOnly);
        for (QQuickItem *child : item("reportScroll")->childItems())
            if (child->inherits("QQuickFlickable"))
                flick = child;
        QVERIFY(flick && flick->inherits("QQuickFlickable"));
        flick->setProperty("contentY", qMax(0.0, flick->property("contentHeight").toReal() - flick->height()));
        m_rig->backend.enqueue("GET", PosPaths::dailyReport, FakeAnswer::ok(dayJson("2026-12-14")));
        ViewTest::click(item("reportPrevDay"));
        QTRY_COMPARE(m_rig->backend.count("GET", PosPaths::dailyReport), 2);
        QTRY_VERIFY(!shown("reportProgress"));
        QVERIFY(QQuickTest::qWaitForPolish(m_window.get()));
        QCOMPARE(flick->property("contentY").toReal(), 0.0);
        QVERIFY(ViewTest::shownWhole(item("summaryRow-0")));

        for (const char *button : {"reportPrevDay", "reportNextDay"}) {
            QQuickItem *target = item(button);
            // A pointer that hovers, as a desktop's mouse (offscreen has no hover by default).
            target->setProperty("hoverEnabled", true);
            QTest::mouseMove(m_window.get(),
                             target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint());
            QObject *tip = target->findChild<QObject *>(QString::fromLatin1(button) + "Tip");
            QVERIFY(tip);
            QTRY_VERIFY(tip->property("opened").toBool());
            QQuickItem *tipItem = tip->property("contentItem").value<QQuickItem *>()->parentItem();
            const QRectF tipRect = tipItem->mapRectToScene(QRectF(0, 0, tipItem->width(), tipItem->height()));
            QStringList covered;
            for (const char *name : {"sheetTitle", "reportDate"})
                if (tipRect.intersects(ViewTest::drawnRect(item(name))))
                    covered << name;
            for (int i = 0;
                 QQuickItem *row = ViewTest::findItem(item("reportSummary"), QStringLiteral("summaryRow-%1").arg(i));
                 ++i)
                if (QQuickItem *value = ViewTest::findItem(row, "summaryValue");
                    value && tipRect.intersects(value->mapRectToScene(QRectF(0, 0, value->width(), value->height()))))
                    covered << value->property("text").toString();
            QVERIFY2(covered.isEmpty(), qPrintable(QString::fromLatin1(button) + ": " + covered.join(u' ')));
            shoot(QStringLiteral("daily-report-tip-%1-").arg(QString::fromLatin1(button)) + m_sizeTag);
        }
        QTest::mouseMove(m_window.get(), QPoint(m_window->width() / 2, m_window->height() - 5));
        ViewTest::click(item("sheetConfirm"));
        QTRY_VERIFY(m_done);
    }

    // A read that fails with nothing read before: "暂无数据", and the back-end's message in the toast;
    // Esc closes the sheet.
    void dailyReportEmpty()
    {
        m_rig->backend.enqueue("GET", PosPaths::dailyReport, FakeAnswer::envelope(1, "报表生成中"));
        auto running = dailyReportSheet();
        QVERIFY(item("reportEmpty"));
        QTRY_COMPARE(m_rig->pos->state().toast, QStringLiteral("报表生成中"));
        shoot("daily-report-empty-" + m_sizeTag);
        escape();
        QTRY_VERIFY(m_done);
    }

    // Open form with its red float line, then the handover form with the live difference, the
    // question before an unbalanced drawer ("再数一遍" sends nothing), and the closing figures.
    void shiftViews()
    {
        const QString suffix = m_sizeTag;
        // The first read is slow enough for the spinner to be seen alone.
        m_rig->backend.enqueue("GET", currentShift, FakeAnswer::ok(noShiftJson()).after(2500));
        auto running = shiftSheet();
        QVERIFY(item("shiftSpinner"));
        QVERIFY(!shown("sheetConfirm"));
        shoot("shift-loading-" + suffix);

        QTRY_COMPARE_WITH_TIMEOUT(textOf("sheetTitle"), "开班", 20000);
        QCOMPARE(textOf("sheetTrailing"), "当前无在班班次");
        QVERIFY(!item("sheetConfirm")->isEnabled());
        typeCash("-5");
        QTRY_COMPARE(textOf("shiftCashError"), "备用金不能为负");
        QVERIFY(!item("sheetConfirm")->isEnabled());
        checkControls();
        shoot("shift-open-negative-" + suffix);
        typeCash("200");
        QTRY_VERIFY(!shown("shiftCashError"));
        QTRY_VERIFY(item("sheetConfirm")->isEnabled());
        shoot("shift-open-" + suffix);

        m_rig->backend.clear();
        m_rig->backend.enqueue("POST", shiftRecords, FakeAnswer::ok(QJsonObject{{"shift", QJsonObject{{"id", 32}}}}));
        m_rig->backend.enqueue("GET", currentShift, FakeAnswer::ok(openShiftJson()));
        ViewTest::click(item("sheetConfirm"));
        QTRY_COMPARE(textOf("sheetTitle"), "交班对账");
        QCOMPARE(m_rig->backend.requests().at(0).json().value("opening_cash").toDouble(), 200.0);
        QCOMPARE(textOf("sheetTrailing"), "收银员小林 在班");
        QCOMPARE(textOf("shiftLine"), "班次 #32 · 起 2026-12-15 14:00:00");
        QCOMPARE(textOf("shiftCash"), "");
        QVERIFY(summaryTexts("shiftSummary").contains("应交现金 = ¥520.00"));
        QVERIFY(!item("sheetConfirm")->isEnabled());

        typeCash("518");
        QTRY_COMPARE(textOf("shiftDifference"), "少钱 ¥2.00");
        checkControls();
        shoot("shift-close-short-" + suffix);
        m_rig->backend.clear();
        ViewTest::click(item("sheetConfirm"));
        QVERIFY(item("confirmCancel"));
        QCOMPARE(textOf("confirmCancel"), "再数一遍");
        QCOMPARE(textOf("confirmAccept"), "确认交班");
        shoot("shift-close-confirm-" + suffix);
        ViewTest::click(item("confirmCancel"));
        QTRY_VERIFY(!shown("confirmCancel"));
        QTRY_VERIFY(item("sheetConfirm")->isEnabled());
        QCOMPARE(m_rig->backend.requests().size(), 0);
        QCOMPARE(textOf("shiftCash"), "518");

        m_rig->backend.enqueue("POST", shiftRecords + "/32/close", FakeAnswer::ok(closedJson()));
        ViewTest::click(item("sheetConfirm"));
        QVERIFY(item("confirmAccept"));
        ViewTest::click(item("confirmAccept"));
        QTRY_COMPARE(textOf("sheetTitle"), "交班完成");
        QCOMPARE(m_rig->backend.requests().at(0).json().value("closing_cash").toDouble(), 518.0);
        QCOMPARE(summaryTexts("shiftSummary").mid(summaryTexts("shiftSummary").size() - 2),
                 (QStringList{"实点现金 = ¥518.00", "现金差异（少钱） = ¥2.00"}));
        QVERIFY(!shown("sheetCancel"));
        QVERIFY(!shown("shiftCash"));
        shoot("shift-done-" + suffix);
        // Enter presses "完成".
        enter();
        QTRY_VERIFY(m_done);
    }

    // The figures the count is checked against show together without scrolling: what the drawer
    // should hold, what was counted and the difference; no scroll bar lies over a text.
    void shiftFiguresTogether()
    {
        m_rig->backend.enqueue("GET", currentShift, FakeAnswer::ok(openShiftJson()));
        auto running = shiftSheet();
        QTRY_COMPARE(textOf("sheetTitle"), "交班对账");
        typeCash("516.5");
        QTRY_COMPARE(textOf("shiftDifference"), "少钱 ¥3.50");
        QVERIFY(QQuickTest::qWaitForPolish(m_window.get()));
        const QStringList whole = ViewTest::wholeTexts(m_window->contentItem());
        QVERIFY2(whole.contains("应交现金 ¥520.00") || (whole.contains("应交现金") && whole.contains("¥520.00")),
                 qPrintable(whole.join(u'|')));
        QVERIFY(ViewTest::shownWhole(item("shiftCash")));
        QVERIFY(ViewTest::shownWhole(item("shiftDifference")));
        const QStringList under = ViewTest::textsUnderScrollBars(m_window->contentItem());
        QVERIFY2(under.isEmpty(), qPrintable(under.join(u'\n')));
        // Rows the summary box does not show: its scroll bar is drawn, so the cashier sees it scrolls.
        QQuickItem *bar = nullptr;
        for (QQuickItem *child : item("shiftSummaryScroll")->findChildren<QQuickItem *>())
            if (child->inherits("QQuickScrollBar") && child->property("orientation").toInt() == Qt::Vertical)
                bar = child;
        QVERIFY(bar);
        if (bar->property("size").toReal() < 1) {
            QQuickItem *handle = bar->property("contentItem").value<QQuickItem *>();
            QTRY_VERIFY(bar->isVisible() && handle && handle->opacity() > 0);
        }
        shoot("shift-close-difference-" + m_sizeTag);
        ViewTest::click(item("sheetCancel"));
        QTRY_VERIFY(m_done);
    }

    // A handover whose answer was lost: with the shift read again and still open, the form on the
    // new figures with the notice; with the read failing too, no confirm and where to look.
    void shiftHandoverAnswerLost()
    {
        m_rig->backend.enqueue("GET", currentShift, FakeAnswer::ok(openShiftJson()));
        auto running = shiftSheet();
        QTRY_COMPARE(textOf("sheetTitle"), "交班对账");
        typeCash("520");
        QTRY_VERIFY(item("sheetConfirm")->isEnabled());
        QJsonObject moved = openShiftJson();
        QJsonObject summary = moved.value("summary").toObject();
        summary.insert("cash_expected", 540);
        moved.insert("summary", summary);
        m_rig->backend.clear();
        m_rig->backend.enqueue("POST", shiftRecords + "/32/close", FakeAnswer::drop());
        m_rig->backend.enqueue("GET", currentShift, FakeAnswer::ok(moved));
        ViewTest::click(item("sheetConfirm"));
        QTRY_VERIFY(shown("lostAnswerNotice") && textOf("lostAnswerNotice").contains("上面已是重新读取的数字"));
        QTRY_COMPARE(textOf("shiftDifference"), "少钱 ¥20.00");
        QTRY_VERIFY(item("sheetConfirm")->isEnabled());
        SnackBarService::instance()->hide();
        checkControls();
        shoot("shift-lost-redrawn-" + m_sizeTag);

        m_rig->backend.enqueue("POST", shiftRecords + "/32/close", FakeAnswer::drop());
        m_rig->backend.enqueue("GET", currentShift, FakeAnswer::envelope(1, "服务繁忙"));
        ViewTest::click(item("sheetConfirm"));
        QVERIFY(item("confirmAccept"));
        ViewTest::click(item("confirmAccept"));
        QTRY_VERIFY(shown("lostAnswerNotice") && textOf("lostAnswerNotice").contains("「日结」报表的班次"));
        QTRY_VERIFY(!m_rig->pos->busy());
        QVERIFY(!item("sheetConfirm")->isEnabled());
        SnackBarService::instance()->hide();
        shoot("shift-lost-unread-" + m_sizeTag);

        ViewTest::click(item("sheetCancel"));
        QTRY_VERIFY(m_done);
    }

    // A balanced drawer hands over at once with Enter in the field.
    void shiftBalancedWithEnter()
    {
        m_rig->backend.enqueue("GET", currentShift, FakeAnswer::ok(openShiftJson()));
        auto running = shiftSheet();
        QTRY_COMPARE(textOf("sheetTitle"), "交班对账");
        typeCash("520.004");
        QTRY_COMPARE(textOf("shiftDifference"), "现金持平 ¥0.00");
        shoot("shift-close-balanced-" + m_sizeTag);
        m_rig->backend.clear();
        m_rig->backend.enqueue("POST", shiftRecords + "/32/close", FakeAnswer::ok(closedJson()));
        QTest::keyClick(m_window.get(), Qt::Key_Return);
        QTRY_COMPARE(textOf("sheetTitle"), "交班完成");
        QVERIFY(!shown("confirmCancel"));
        QCOMPARE(m_rig->backend.requests().size(), 1);
        escape();
        QTRY_VERIFY(m_done);
    }
};

QTEST_MAIN(ReportsSheetsViewTest)
#include "tst_ui_reports_sheets.moc"
