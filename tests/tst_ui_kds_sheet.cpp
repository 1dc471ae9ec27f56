// The kitchen board sheet's rules without a window: the title's red text, which buttons a card and
// a line show by tab, quantity, expansion, permission and cooking state, and the 15 s loop on the
// driven clock, one read at a time.

#include "features/kitchen/kds_sheet_model.h"
#include "features/kitchen/kitchen_flows.h"
#include "features/pos/pos_page_controller.h"
#include "features/pos/workbench_flows.h"
#include "kds_rig.h"
#include "signed_in_session.h"
#include "told.h"
#include "view_test.h"

#include "ui/dialog_request.h"
#include "ui/dialog_service.h"
#include "ui/snack_bar_service.h"

#include <QGuiApplication>
#include <QHostAddress>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include "data/permission/permissions.h"

#include <QAbstractItemModelTester>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QtQuickTest/quicktest.h>

using namespace KdsPaths;

namespace {

const QStringList kOperator = {"dish_order.read", "dish_order_item.update"};
const QStringList kViewer = {"dish_order.read"};

QJsonObject boardWith(const QJsonArray &orders)
{
    return KdsJson::board(orders.size(), 7, orders);
}

// Cards: an urgent pickup order with a line of three cups (one made) and one of a single cup; a
// hall order with a line that is not cooking.
const QJsonArray kOrders = {
    KdsJson::order(1, {KdsJson::item(11, "奶茶", 3, 1), KdsJson::item(12, "柠檬茶", 1)},
                   {{"urgent", true}, {"remark", "少冰"}, {"elapsed_minutes", 22}, {"total_quantity", 4}}),
    KdsJson::order(2, {KdsJson::item(21, "米饭", 2, 0, "pending")},
                   {{"order_type", "hall_food"}, {"table_name", "A3"}, {"picked_up_at", "2026-12-16 12:05:33"}}),
};

struct SheetRig : KdsRig
{
    SignedInSession session{backend, &client, &this->RepositoryRig::session};
    // Keeps the dialog service from taking the model for the sheet it opens.
    QObject owner;
    std::unique_ptr<KdsSheetModel> sheet;

    void open(const QStringList &permissions, const QJsonArray &orders = kOrders)
    {
        session.signIn(SessionJson::profile("林晓", 1, "一号店", {"canteen"}, 5, "一楼", permissions));
        backend.enqueue("GET", board, FakeAnswer::ok(boardWith(orders)));
        sheet = std::make_unique<KdsSheetModel>(&kds, &session.notifier, &clock, &owner);
        sheet->start();
        QTRY_VERIFY(kds.state().board.has_value());
        backend.clear();
    }
    const KdsOrderRow &card(int row) const { return sheet->orders()->rows.at(row); }
    const KdsLineRow &line(int row, int index) const { return card(row).lines.at(index); }
};

} // namespace

class KdsSheetTest : public QObject
{
    Q_OBJECT
    ViewTest::WarningCatcher m_warnings;

private slots:
    void initTestCase() { m_warnings.listen(); }
    void cleanup()
    {
        SnackBarService::instance()->hide();
        const QString heard = m_warnings.take();
        QVERIFY2(heard.isEmpty(), qPrintable(heard));
    }

    void summary_data()
    {
        QTest::addColumn<qint64>("orders");
        QTest::addColumn<qint64>("portions");
        QTest::addColumn<QString>("text");
        QTest::newRow("none left") << qint64(0) << qint64(0) << "全部已出餐";
        QTest::newRow("three orders, seven portions") << qint64(3) << qint64(7) << "3 单 · 7 份待出餐";
    }
    void summary()
    {
        QFETCH(qint64, orders);
        QFETCH(qint64, portions);
        QFETCH(QString, text);
        QCOMPARE(KdsSheetModel::summaryFor(orders, portions), text);
    }

    void listHeight_data()
    {
        QTest::addColumn<double>("screen");
        QTest::addColumn<double>("height");
        QTest::newRow("small screen") << 300.0 << 260.0;
        QTest::newRow("1024x768") << 768.0 << 768.0 * 0.66;
        QTest::newRow("tall screen") << 1200.0 << 640.0;
    }
    void listHeight()
    {
        QFETCH(double, screen);
        QFETCH(double, height);
        QCOMPARE(KdsSheetModel::listHeightFor(screen), height);
    }

    // What a card and its lines show on each tab, folded and in per-cup mode.
    void cardsAndLines()
    {
        SheetRig rig;
        rig.open(kOperator);
        QAbstractItemModelTester tester(rig.sheet->orders(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        // Re-reads and taps change the cards in place.
        QSignalSpy resets(rig.sheet->orders(), &QAbstractItemModel::modelReset);
        QCOMPARE(rig.sheet->summaryText(), "2 单 · 7 份待出餐");
        QCOMPARE(rig.sheet->hintText(), "点「整单出餐」整单一起出");
        QCOMPARE(rig.sheet->orders()->rowCount(), 2);

        KdsOrderRow pickup = rig.card(0);
        QCOMPARE(pickup.urgentBorder, true);
        QCOMPARE(pickup.showNumber, true);
        QCOMPARE(pickup.displayNo, "A1");
        QCOMPARE(pickup.elapsedText, "已等 22 分钟");
        QCOMPARE(pickup.remarkText, "备注 少冰");
        QCOMPARE(pickup.expandText, "逐杯操作");
        QCOMPARE(pickup.pickUpLabel, "整单出餐");
        QCOMPARE(rig.line(0, 0).progressText, "1/3 杯");
        QCOMPARE(rig.line(0, 1).progressText, QString());
        QCOMPARE(rig.line(0, 0).showPickUp, false);
        QCOMPARE(rig.card(1).showNumber, false);
        QCOMPARE(rig.card(1).sourceLabel, "堂食 · 桌 A3");

        // Per-cup mode: "做一杯" only from two cups up, "出餐" on every line.
        rig.sheet->toggleExpanded(1);
        QCOMPARE(rig.card(0).expandText, "收起逐杯");
        QCOMPARE(rig.line(0, 0).showIncrement, true);
        QCOMPARE(rig.line(0, 1).showIncrement, false);
        QCOMPARE(rig.line(0, 1).showPickUp, true);
        QCOMPARE(rig.line(0, 1).quantityText, "×1");
        QCOMPARE(rig.line(1, 0).showPickUp, false); // that card is folded

        // "已出餐": no per-cup buttons, no elapsed time, every line checked, a plain border.
        rig.backend.enqueue("GET", board, FakeAnswer::ok(boardWith(kOrders)));
        rig.sheet->selectScope(KdsSheetModel::Done);
        QTRY_COMPARE(rig.backend.requests().size(), 1);
        QTRY_COMPARE(rig.sheet->hintText(), "今日已出餐");
        QTRY_VERIFY(!rig.kds.reading());
        QCOMPARE(rig.card(0).urgentBorder, false);
        QCOMPARE(rig.card(0).elapsedText, QString());
        QCOMPARE(rig.card(0).done, true);
        QCOMPARE(rig.card(0).doneText, "共 4 份已交给顾客");
        QCOMPARE(rig.card(1).pickedUpPill, "12:05 已出餐");
        QCOMPARE(rig.line(0, 0).showIncrement, false);
        QCOMPARE(rig.line(0, 0).showPickUp, false);
        QCOMPARE(rig.line(0, 0).progressText, QString());
        QCOMPARE(rig.line(1, 0).handedOut, true);
        QCOMPARE(rig.backend.last().queryValue("scope"), "done");
        QCOMPARE(resets.size(), 0);
    }

    // One line's row by tab, per-cup mode, quantity, status and permission: the per-cup buttons
    // show only on "待出餐" in per-cup mode ("做一杯" from two cups up), the progress only from two
    // cups up on "待出餐", and a line counts as handed out on "已出餐" or once picked up.
    void lineRules_data()
    {
        QTest::addColumn<bool>("done");
        QTest::addColumn<bool>("expanded");
        QTest::addColumn<qint64>("quantity");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("allowed");
        QTest::addColumn<bool>("increment");
        QTest::addColumn<bool>("pickUp");
        QTest::addColumn<QString>("progress");
        QTest::addColumn<bool>("handedOut");
        QTest::addColumn<QString>("pickUpLabel");
        // clang-format off
        QTest::newRow("todo, folded, 3 cups")      << false << false << qint64(3) << "cooking" << true  << false << false << "1/3 杯" << false << "出餐";
        QTest::newRow("todo, per-cup, 3 cups")     << false << true  << qint64(3) << "cooking" << true  << true  << true  << "1/3 杯" << false << "出餐";
        QTest::newRow("todo, per-cup, 2 cups")     << false << true  << qint64(2) << "cooking" << true  << true  << true  << "1/2 杯" << false << "出餐";
        QTest::newRow("todo, per-cup, 1 cup")      << false << true  << qint64(1) << "cooking" << true  << false << true  << ""       << false << "出餐";
        QTest::newRow("todo, picked up line")      << false << true  << qint64(1) << "pick_up" << true  << false << false << ""       << true  << "出餐";
        QTest::newRow("todo, picked up, 3 cups")   << false << true  << qint64(3) << "pick_up" << true  << false << false << "1/3 杯" << true  << "出餐";
        QTest::newRow("todo, no permission")       << false << true  << qint64(3) << "cooking" << false << true  << true  << "1/3 杯" << false << "出餐（无权限）";
        QTest::newRow("done, per-cup asked")       << true  << true  << qint64(3) << "cooking" << true  << false << false << ""       << true  << "出餐";
        QTest::newRow("done, 1 cup")               << true  << false << qint64(1) << "pick_up" << true  << false << false << ""       << true  << "出餐";
        // clang-format on
    }
    void lineRules()
    {
        QFETCH(bool, done);
        QFETCH(bool, expanded);
        QFETCH(qint64, quantity);
        QFETCH(QString, status);
        QFETCH(bool, allowed);
        const QJsonArray orders = {KdsJson::order(1, {KdsJson::item(11, "奶茶", quantity, 1, status)})};
        SheetRig rig;
        rig.open(allowed ? kOperator : kViewer, orders);
        if (done) {
            rig.backend.enqueue("GET", board, FakeAnswer::ok(boardWith(orders)));
            QVERIFY(!waitForFailure(rig.kds.applyScope(KdsScope::Done)));
        }
        if (expanded)
            rig.sheet->toggleExpanded(1);
        const KdsLineRow line = rig.line(0, 0);
        QTEST(line.showIncrement, "increment");
        QTEST(line.showPickUp, "pickUp");
        QTEST(line.progressText, "progress");
        QTEST(line.handedOut, "handedOut");
        QTEST(line.pickUpLabel, "pickUpLabel");
        QCOMPARE(line.quantityText, QStringLiteral("×%1").arg(quantity));
    }

    // Without "dish_order_item.update" every button says so, and a tap shows the lock reason and
    // sends nothing. With it, a line that is not being cooked takes no tap.
    void buttonsByPermissionAndCooking_data()
    {
        QTest::addColumn<QStringList>("permissions");
        QTest::addColumn<QString>("action"); // "order", "increment", "pickUp"
        QTest::addColumn<qint64>("itemId");
        QTest::addColumn<QString>("sent"); // the request sent, "" for none
        QTest::addColumn<QString>("snack");
        QTest::newRow("no permission: 整单出餐") << kViewer << "order" << qint64(0) << ""
                                                 << "lock";
        QTest::newRow("no permission: 做一杯") << kViewer << "increment" << qint64(11) << ""
                                               << "lock";
        QTest::newRow("no permission: 出餐") << kViewer << "pickUp" << qint64(11) << ""
                                             << "lock";
        QTest::newRow("a line not being cooked") << kOperator << "pickUp" << qint64(21) << ""
                                                 << "";
        QTest::newRow("做一杯 sent") << kOperator << "increment" << qint64(11) << "POST /dish_order_items/11/increment"
                                     << "";
        QTest::newRow("整单出餐 sent") << kOperator << "order" << qint64(0) << "POST /dish_orders/1/pick_up"
                                       << "";
    }
    void buttonsByPermissionAndCooking()
    {
        QFETCH(QStringList, permissions);
        QFETCH(QString, action);
        QFETCH(qint64, itemId);
        QFETCH(QString, sent);
        QFETCH(QString, snack);
        SheetRig rig;
        rig.open(permissions);
        const bool allowed = permissions.contains("dish_order_item.update");
        rig.sheet->toggleExpanded(1);
        rig.sheet->toggleExpanded(2);
        QCOMPARE(rig.card(0).pickUpLabel, allowed ? "整单出餐" : "整单出餐（无权限）");
        QCOMPARE(rig.line(0, 0).incrementLabel, allowed ? "做一杯" : "做一杯（无权限）");
        QCOMPARE(rig.line(0, 0).pickUpLabel, allowed ? "出餐" : "出餐（无权限）");

        const Told told;
        rig.backend.setDefaultAnswer(FakeAnswer::ok(QJsonObject{}));
        const qint64 orderId = itemId == 21 ? 2 : 1;
        if (action == "order")
            rig.sheet->pickUpOrder(orderId);
        else if (action == "increment")
            rig.sheet->incrementItem(orderId, itemId);
        else
            rig.sheet->pickUpItem(orderId, itemId);
        if (sent.isEmpty()) {
            QTest::qWait(50);
            QCOMPARE(rig.log(), QStringList());
        } else {
            QTRY_VERIFY(rig.log().size() >= 1);
            QCOMPARE(rig.log().first(), sent);
        }
        if (snack == "lock")
            QCOMPARE(told.said(), QStringList{rig.sheet->lockReason()});
        else if (sent.isEmpty())
            QCOMPARE(told.said(), QStringList());
        QTRY_VERIFY(!rig.kds.state().busyItemId && !rig.kds.state().busyOrderId);
    }

    // A tap that reaches a line already handed out (its button is gone once the board shows it)
    // sends nothing and says why, once a tap.
    void aHandedOutLineSaysSo()
    {
        const QJsonArray orders = {
            KdsJson::order(1, {KdsJson::item(11, "奶茶", 1, 0), KdsJson::item(12, "柠檬茶", 1, 1, "pick_up")})};
        SheetRig rig;
        rig.open(kOperator, orders);
        rig.sheet->toggleExpanded(1);
        QVERIFY(rig.line(0, 0).showPickUp);
        QVERIFY(!rig.line(0, 1).showPickUp);
        QVERIFY(!rig.line(0, 1).showIncrement);
        const Told told;
        rig.sheet->pickUpItem(1, 12);
        rig.sheet->incrementItem(1, 12);
        QTest::qWait(50);
        QCOMPARE(rig.log(), QStringList());
        QCOMPARE(told.said(), QStringList(2, QStringLiteral("柠檬茶 已出餐，不用再点")));
    }

    // Every 15 s of the app clock the board is read again, but a tick while an action runs or while
    // the previous read is still out sends nothing; the next tick reads again. close() stops it.
    void refreshLoop()
    {
        SheetRig rig;
        rig.open(kOperator);
        QVERIFY(rig.sheet->running());

        rig.backend.enqueue("GET", board, FakeAnswer::ok(boardWith(kOrders)).heldBack());
        rig.clock.advance(KdsSheetModel::kRefreshIntervalMs);
        QTRY_COMPARE(rig.log().size(), 1);
        QVERIFY(rig.waitUntilSent());
        // The read is slow: the next tick finds it still out and skips.
        QVERIFY(rig.kds.reading());
        rig.clock.advance(KdsSheetModel::kRefreshIntervalMs);
        QTest::qWait(30);
        QCOMPARE(rig.log().size(), 1);
        QCOMPARE(rig.backend.releaseHeld(), 1);
        QTRY_VERIFY(!rig.kds.reading());

        // A whole-order pickup in flight: skipped as well.
        rig.backend.enqueue("POST", pickUpOrder(1), FakeAnswer::ok(QJsonObject{}).heldBack());
        rig.backend.enqueue("GET", board, FakeAnswer::ok(boardWith(kOrders)));
        rig.sheet->pickUpOrder(1);
        QTRY_VERIFY(rig.kds.state().busyOrderId);
        QTRY_COMPARE(rig.log().size(), 2);
        QVERIFY(rig.waitUntilSent());
        rig.clock.advance(KdsSheetModel::kRefreshIntervalMs);
        QTest::qWait(30);
        QCOMPARE(rig.backend.releaseHeld(), 1);
        QTRY_VERIFY(!rig.kds.state().busyOrderId);
        QCOMPARE(rig.log(), QStringList({"GET /dish_orders/kds_board?scope=todo", "POST /dish_orders/1/pick_up",
                                         "GET /dish_orders/kds_board?scope=todo"}));

        rig.backend.enqueue("GET", board, FakeAnswer::ok(boardWith(kOrders)));
        rig.clock.advance(KdsSheetModel::kRefreshIntervalMs);
        QTRY_COMPARE(rig.log().size(), 4);
        QTRY_VERIFY(!rig.kds.reading());

        rig.sheet->close();
        QVERIFY(!rig.sheet->running());
        rig.clock.advance(KdsSheetModel::kRefreshIntervalMs * 2);
        QTest::qWait(30);
        QCOMPARE(rig.log().size(), 4);
    }

    // The holder's messages reach the sheet's snack bar once each and are cleared.
    void toastsReachTheSnackBar()
    {
        SheetRig rig;
        rig.open(kOperator);
        const Told told;
        rig.sheet->toggleVoice();
        QTRY_COMPARE(told.said(), QStringList{"语音叫号已关闭"});
        QVERIFY(!rig.kds.state().toast);
        QCOMPARE(rig.sheet->voiceText(), "语音叫号 关");
    }

    // The sheet itself at the counter's sizes, on both tabs, with and without the permission: no
    // QML warning, every tapped control named for screen readers, nothing outside the window.
    void view_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("allowed");
        QTest::addColumn<int>("scope");
        QTest::addColumn<QString>("picture");
        for (const QSize size : {QSize(1024, 768), QSize(1366, 768)}) {
            const QString at = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
            QTest::newRow(qPrintable("todo, expanded " + at)) << size << true << 0 << "todo-expanded-" + at;
            QTest::newRow(qPrintable("done " + at)) << size << true << 1 << "done-" + at;
            QTest::newRow(qPrintable("no permission " + at)) << size << false << 0 << "no-permission-" + at;
        }
    }
    void view()
    {
        QFETCH(QSize, size);
        QFETCH(bool, allowed);
        QFETCH(int, scope);
        QFETCH(QString, picture);
        QQmlEngine engine;
        ViewTest::prepareEngine(engine);
        std::unique_ptr<QQuickWindow> window(ViewTest::createThemedWindow(engine));
        QVERIFY(window);
        window->resize(size);
        SheetRig rig;
        rig.open(allowed ? kOperator : kViewer);
        if (scope == 1) {
            rig.backend.enqueue("GET", board, FakeAnswer::ok(boardWith(kOrders)));
            QVERIFY(!waitForFailure(rig.kds.applyScope(KdsScope::Done)));
        }
        rig.sheet->toggleExpanded(1);
        auto open = DialogService::instance()->openSheet<bool>(QStringLiteral("KdsSheet"), rig.sheet.get());
        QQuickItem *list = ViewTest::waitForItem(window.get(), QStringLiteral("kdsOrders"));
        QVERIFY(list);
        QCOMPARE(ViewTest::accessibilityFaults(window->contentItem()), QStringList());
        const QRectF bounds(QPointF(0, 0), QSizeF(window->size()));
        for (const QString &name : {QStringLiteral("sheetConfirm"), QStringLiteral("kdsVoice"),
                                    QStringLiteral("kdsTab-0"), QStringLiteral("kdsTab-1")}) {
            QQuickItem *control = ViewTest::findItem(window.get(), name);
            QVERIFY2(control, qPrintable(name));
            const QRectF rect = control->mapRectToScene(QRectF(0, 0, control->width(), control->height()));
            QVERIFY2(bounds.contains(rect), qPrintable(name));
            QVERIFY2(control->height() >= 40, qPrintable(name));
        }
        if (scope == 0) {
            QQuickItem *order = ViewTest::findItem(window.get(), QStringLiteral("kdsPickUpOrder-1"));
            QVERIFY(order);
            const QRectF rect = order->mapRectToScene(QRectF(0, 0, order->width(), order->height()));
            QVERIFY(bounds.contains(rect));
            QVERIFY(ViewTest::findItem(window.get(), QStringLiteral("kdsIncrement-11")));
            QVERIFY(!ViewTest::findItem(window.get(), QStringLiteral("kdsIncrement-12")));
        } else {
            QVERIFY(!ViewTest::findItem(window.get(), QStringLiteral("kdsPickUpOrder-1")));
        }
        QVERIFY(ViewTest::saveScreenshot(window.get(), "kds-" + picture));
        // Enter closes it as "关闭" does. Keys reach the window offscreen only (under Xvfb without
        // a window manager it has no focus), so a screenshot run taps the button.
        if (QGuiApplication::platformName() == QLatin1String("offscreen"))
            QTest::keyClick(window.get(), Qt::Key_Return);
        else
            ViewTest::click(ViewTest::findItem(window.get(), QStringLiteral("sheetConfirm")));
        QTRY_VERIFY(open.isReady());
        QTRY_VERIFY(!ViewTest::findItem(window.get(), QStringLiteral("kdsOrders")));
    }

    // A pickup whose call the loudspeaker could not play: the board says so in the snack bar, so
    // the number is called aloud, and the snack bar leaves "关闭" and the voice switch free.
    void unspokenCallView_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1024x768") << QSize(1024, 768);
        QTest::newRow("1366x768") << QSize(1366, 768);
    }
    void unspokenCallView()
    {
        QFETCH(QSize, size);
        QQmlEngine engine;
        ViewTest::prepareEngine(engine);
        std::unique_ptr<QQuickWindow> window(ViewTest::createThemedWindow(engine));
        QVERIFY(window);
        window->resize(size);
        SheetRig rig;
        rig.open(kOperator);
        auto open = DialogService::instance()->openSheet<bool>(QStringLiteral("KdsSheet"), rig.sheet.get());
        QVERIFY(ViewTest::waitForItem(window.get(), QStringLiteral("kdsOrders")));

        rig.engine.failNext = true;
        rig.backend.enqueue("POST", pickUpOrder(1), FakeAnswer::ok(QJsonObject{{"pickup_no", "A1"}}));
        rig.backend.enqueue("GET", board, FakeAnswer::ok(boardWith(kOrders)));
        ViewTest::click(ViewTest::findItem(window.get(), QStringLiteral("kdsPickUpOrder-1")));
        const QString said = QStringLiteral("语音叫号没能播出，请口头叫 A1 号顾客取餐");
        QTRY_COMPARE(SnackBarService::instance()->text(), said);
        QCOMPARE(rig.sheet->voiceText(), "语音叫号 开");
        QQuickItem *bar = ViewTest::waitForItem(window.get(), QStringLiteral("snackBarText"));
        QVERIFY(bar);
        const QRectF barRect = bar->mapRectToScene(QRectF(0, 0, bar->width(), bar->height()));
        for (const QString &name : {QStringLiteral("sheetConfirm"), QStringLiteral("kdsVoice")}) {
            QQuickItem *control = ViewTest::findItem(window.get(), name);
            QVERIFY2(control, qPrintable(name));
            const QRectF rect = control->mapRectToScene(QRectF(0, 0, control->width(), control->height()));
            QVERIFY2(!barRect.intersects(rect), qPrintable(name));
        }
        QVERIFY(ViewTest::saveScreenshot(
            window.get(), QStringLiteral("kds-unspoken-call-%1x%2").arg(size.width()).arg(size.height())));
        ViewTest::click(ViewTest::findItem(window.get(), QStringLiteral("sheetConfirm")));
        QTRY_VERIFY(open.isReady());
    }

    // A remark and a dish name are what a customer or the back-end wrote, and the board shows them
    // as written: a picture tag in a remark fetches nothing (it would tell a stranger that this
    // terminal is open), a font tag in a dish name dresses nothing up as "已付款". Every text of
    // the loaded window is plain text.
    void markupShowsAsWritten()
    {
        // Where the remark's picture would come from; it notes the request line of every visitor.
        QStringList asked;
        QTcpServer trap;
        QVERIFY(trap.listen(QHostAddress::LocalHost));
        connect(&trap, &QTcpServer::newConnection, &trap, [&] {
            while (QTcpSocket *visitor = trap.nextPendingConnection()) {
                connect(visitor, &QTcpSocket::readyRead, visitor, [visitor, &asked] {
                    if (visitor->canReadLine())
                        asked.append(QString::fromLatin1(visitor->readLine().trimmed()));
                });
            }
        });
        const QString remark = QStringLiteral("<img src='http://127.0.0.1:%1/x'>").arg(trap.serverPort());
        const QString dish = QStringLiteral("<font color='green' size='7'> 已付款</font>");
        const QJsonArray orders{KdsJson::order(1, {KdsJson::item(11, dish)}, {{"remark", remark}})};

        QQmlEngine engine;
        ViewTest::prepareEngine(engine);
        std::unique_ptr<QQuickWindow> window(ViewTest::createThemedWindow(engine));
        QVERIFY(window);
        window->resize(QSize(1366, 768));
        SheetRig rig;
        rig.open(kOperator, orders);
        auto open = DialogService::instance()->openSheet<bool>(QStringLiteral("KdsSheet"), rig.sheet.get());
        QVERIFY(ViewTest::waitForItem(window.get(), QStringLiteral("kdsOrders")));
        QVERIFY(QQuickTest::qWaitForPolish(window.get(), 3000));
        (void)window->grabWindow();

        QStringList shown;
        QList<QQuickItem *> items{window->contentItem()};
        while (!items.isEmpty()) {
            QQuickItem *item = items.takeFirst();
            items += item->childItems();
            if (item->inherits("QQuickText") && item->isVisible())
                shown.append(item->property("text").toString());
        }
        QVERIFY2(shown.contains(QStringLiteral("备注 ") + remark), qPrintable(shown.join(u'|')));
        QVERIFY2(shown.contains(dish), qPrintable(shown.join(u'|')));
        QCOMPARE(ViewTest::styledTexts(window->contentItem()), QStringList());

        // A picture the engine is asked for after the board was drawn: once it was fetched, a fetch
        // the board started before it would have come too.
        QQmlComponent probe(&engine);
        probe.setData(QStringLiteral("import QtQuick\nImage { source: 'http://127.0.0.1:%1/probe' }")
                          .arg(trap.serverPort())
                          .toUtf8(),
                      QUrl());
        std::unique_ptr<QObject> image(probe.create());
        QVERIFY2(image, qPrintable(probe.errorString()));
        QTRY_VERIFY(asked.contains(QStringLiteral("GET /probe HTTP/1.1")));
        QCOMPARE(asked, QStringList{QStringLiteral("GET /probe HTTP/1.1")});

        ViewTest::click(ViewTest::findItem(window.get(), QStringLiteral("sheetConfirm")));
        QTRY_VERIFY(open.isReady());
    }

    // "出餐看板" opens only for an account that may read orders; once it is closed the badge is
    // read again (and only then: opening reads the board, not the badge).
    // A tool tip shows a reason or a record's text, and it is plain text like every label: a
    // pointer resting on a locked button opens the engine's one shared tip, which the style would
    // otherwise read as markup.
    void tipsArePlainText()
    {
        QQmlEngine engine;
        ViewTest::prepareEngine(engine);
        std::unique_ptr<QQuickWindow> window(ViewTest::createThemedWindow(engine));
        QVERIFY(window);
        window->resize(QSize(1366, 768));
        SheetRig rig;
        rig.open(kViewer);
        rig.sheet->toggleExpanded(1);
        auto open = DialogService::instance()->openSheet<bool>(QStringLiteral("KdsSheet"), rig.sheet.get());
        QVERIFY(ViewTest::waitForItem(window.get(), QStringLiteral("kdsOrders")));
        QVERIFY(QQuickTest::qWaitForPolish(window.get(), 3000));
        QQuickItem *locked = ViewTest::findItem(window.get(), QStringLiteral("kdsPickUpOrder-1Outlined"));
        QVERIFY(locked);
        QVERIFY(locked->isVisible());
        // Offscreen has no pointer that hovers; a counter with a mouse has.
        locked->setProperty("hoverEnabled", true);
        const QPoint centre = locked->mapToScene(QPointF(locked->width() / 2, locked->height() / 2)).toPoint();
        QTest::mouseMove(window.get(), centre);
        auto tipShown = [&] {
            QList<QQuickItem *> items{window->contentItem()};
            while (!items.isEmpty()) {
                QQuickItem *item = items.takeFirst();
                items += item->childItems();
                if (item->inherits("QQuickText") && item->isVisible()
                    && item->property("text").toString().startsWith(QStringLiteral("无权限")))
                    return true;
            }
            return false;
        };
        QTRY_VERIFY(tipShown());
        QCOMPARE(ViewTest::styledTexts(window->contentItem()), QStringList());
        ViewTest::click(ViewTest::findItem(window.get(), QStringLiteral("sheetConfirm")));
        QTRY_VERIFY(open.isReady());
    }

    void openKds_data()
    {
        QTest::addColumn<QStringList>("permissions");
        QTest::addColumn<QStringList>("opened");
        QTest::addColumn<QStringList>("log");
        QTest::newRow("may read orders") << kViewer << QStringList({"KdsSheet"})
                                         << QStringList({"GET /dish_orders/kds_board?scope=todo"});
        QTest::newRow("may not") << QStringList({"dish.read"}) << QStringList() << QStringList();
    }
    void openKds()
    {
        QFETCH(QStringList, permissions);
        QFETCH(QStringList, opened);
        QFETCH(QStringList, log);
        SheetRig rig;
        rig.session.signIn(SessionJson::profile("林晓", 1, "一号店", {"canteen"}, 5, "一楼", permissions));
        DialogScript script;
        DialogService::instance()->setScript(&script);
        const auto restore = qScopeGuard([] { DialogService::instance()->setScript(nullptr); });
        script.answerNone(QStringLiteral("KdsSheet"));
        rig.backend.enqueue("GET", board, FakeAnswer::ok(KdsJson::board(3, 8)));
        PosPageController page(nullptr, &rig.session.notifier, SnackBarService::instance(), &rig.kds);
        QSignalSpy badge(&page, &PosPageController::kdsTodoChanged);
        QVERIFY(!waitForFailure(page.kitchen()->run(QStringLiteral("kds"))));
        QCOMPARE(script.requestedTypes(), opened);
        QCOMPARE(rig.log(), log);
        if (opened.isEmpty()) {
            QVERIFY(SnackBarService::instance()->showing());
            QCOMPARE(SnackBarService::instance()->text(), permissionLockReason("dish_order.read"));
            QCOMPARE(badge.size(), 0);
        } else {
            QCOMPARE(page.kdsTodo(), 3);
            QCOMPARE(badge.size(), 1);
        }
    }

    // The page's refresh and the network's return read the badge (the "todo" board for its
    // counts), and so does closing the board; a board the cashier left on "已出餐" stays as it is.
    // Closed while the page is gone, nothing is read.
    void badgeReads_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<int>("reads");
        QTest::newRow("refresh") << "refresh" << true << 1;
        QTest::newRow("network return") << "network" << true << 1;
        QTest::newRow("network return, page gone") << "network" << false << 0;
        QTest::newRow("board closed") << "closed" << true << 1;
        QTest::newRow("board closed, page gone") << "closed" << false << 0;
    }
    void badgeReads()
    {
        QFETCH(QString, path);
        QFETCH(bool, shown);
        QFETCH(int, reads);
        SheetRig rig;
        rig.open(kOperator);
        rig.backend.enqueue("GET", board, FakeAnswer::ok(boardWith(kOrders)));
        QVERIFY(!waitForFailure(rig.kds.applyScope(KdsScope::Done)));
        const KdsState before = rig.kds.state();
        rig.backend.clear();
        rig.backend.enqueue("GET", board, FakeAnswer::ok(KdsJson::board(5, 9)));
        PosPageController page(nullptr, &rig.session.notifier, SnackBarService::instance(), &rig.kds);
        DialogScript script;
        DialogService::instance()->setScript(&script);
        const auto restore = qScopeGuard([] { DialogService::instance()->setScript(nullptr); });
        if (path == "refresh") {
            QVERIFY(!waitForFailure(page.workbench()->_refreshAll()));
        } else if (path == "network") {
            page.setShown(shown);
            QVERIFY(!waitForFailure(page.workbench()->_onNetworkRestored()));
        } else {
            // The page goes while the board is up.
            script.answerNone(QStringLiteral("KdsSheet"));
            QObject::connect(&script, &DialogScript::requested, &page, [&page, shown] { page.setShown(shown); });
            QVERIFY(!waitForFailure(page.kitchen()->run(QStringLiteral("kds"))));
        }
        QCOMPARE(rig.log().size(), reads);
        QCOMPARE(rig.kds.state().todoOrderCount, reads ? 5 : before.todoOrderCount);
        QCOMPARE(page.kdsTodo(), int(rig.kds.state().todoOrderCount));
        QCOMPARE(rig.kds.state().todoQuantity, reads ? 9 : before.todoQuantity);
        QCOMPARE(rig.kds.state().scope, KdsScope::Done);
        QCOMPARE(rig.kds.state().board, before.board);
    }
};

QTEST_MAIN(KdsSheetTest)
#include "tst_ui_kds_sheet.moc"
