// Takeout and the order history end to end: canteen-devserver, the real window offscreen, the shop
// manager signed in (the one who may take a check-out back), and taps on the items themselves.
// A waiting takeout order is accepted and a rider called for it; a takeaway order checked out
// today is found in the history by its number, opened, its receipt printed again and its check-out
// taken back; with its pane closed it is picked up from the held orders and checked out again.
// The dev back-end's orders are read back. Pictures are written when
// CANTEEN_SCREENSHOT_DIR is set (run it under xvfb-run).

#include "app_harness.h"
#include "dev_server_process.h"
#include "dev_terminal.h"
#include "view_test.h"
#include "window_driver.h"

#include "data/repositories/auth_repository.h"
#include "state/history_notifier.h"
#include "state/pos_notifier.h"
#include "state/takeout_notifier.h"
#include "ui/snack_bar_service.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <algorithm>

#include <QCoro/QCoroTask>

using ViewTest::AppHarness;

class OrdersEndToEnd : public QObject, protected ViewTest::WindowDriver
{
    Q_OBJECT
private:
    ViewTest::WarningCatcher m_warnings;
    DevServerProcess m_server;
    std::unique_ptr<AppHarness> m_app;
    std::unique_ptr<DevTerminal> m_backEnd;

    QQuickWindow *window() const override { return m_app->window(); }
    void shoot(const QString &name)
    {
        SnackBarService::instance()->hide();
        WindowDriver::shoot(name);
    }
    QString snack() const { return SnackBarService::instance()->text(); }
    QString titleOf(const QString &name) const { return textOf(name); }

private slots:
    void initTestCase()
    {
        m_warnings.listen();
        QVERIFY2(m_server.start(), qPrintable(m_server.error()));
        const QJsonObject manager = m_server.seed().value("accounts").toArray().at(1).toObject();
        m_backEnd = std::make_unique<DevTerminal>(m_server.baseUrl());
        m_backEnd->signIn(manager);

        m_app = std::make_unique<AppHarness>(m_server.baseUrl());
        QVERIFY(m_app->start());
        QTRY_COMPARE(m_app->homeName(), QStringLiteral("loginPage"));
        typeAccount(manager);
        QTRY_COMPARE_WITH_TIMEOUT(m_app->homeName(), QStringLiteral("posPage"), kStepMs);
        PosNotifier *pos = posProvider();
        QTRY_VERIFY_WITH_TIMEOUT(!pos->booting() && !pos->busy(), kStepMs);
    }
    void cleanupTestCase()
    {
        m_app.reset();
        m_backEnd.reset();
        const QString heard = m_warnings.take();
        QVERIFY2(heard.isEmpty(), qPrintable(heard));
    }

    // A waiting takeout order: "接单", then "呼叫骑手"; the badge counts the paid orders waiting.
    void acceptAndCallRider()
    {
        TakeoutNotifier *takeout = takeoutProvider();
        QTRY_VERIFY_WITH_TIMEOUT(takeout->state().waitingCount > 0, kStepMs);
        tap("ordersMenu");
        QTRY_COMPARE_WITH_TIMEOUT(item("menuEntryBadge-takeout")->property("count").toInt(),
                                  int(takeout->state().waitingCount), kStepMs);
        tap("menuEntry-takeout");
        QVERIFY(waitFor("takeoutList"));
        QTRY_VERIFY_WITH_TIMEOUT(!takeout->state().orders.loading && !takeout->state().orders.items.isEmpty(), kStepMs);
        const QList<DishOrder> &orders = takeout->state().orders.items;
        const auto waiting = std::find_if(orders.cbegin(), orders.cend(), [](const DishOrder &order) {
            return order.canAcceptOrder() && order.canCallRider();
        });
        QVERIFY(waiting != orders.cend());
        const qint64 orderId = waiting->id;
        const int row = int(waiting - orders.cbegin());
        QVERIFY(QMetaObject::invokeMethod(item("takeoutList"), "positionViewAtIndex", Q_ARG(int, row),
                                          Q_ARG(int, 4 /* ListView.Contain */)));
        checkAccessible();
        shoot("orders-e2e-takeout");

        tap(QStringLiteral("takeoutAccept-%1").arg(orderId));
        QTRY_COMPARE_WITH_TIMEOUT(snack(), QStringLiteral("已接单，可以开始制作"), kStepMs);
        QTRY_VERIFY_WITH_TIMEOUT(!takeout->state().busyOrderId && !takeout->state().orders.loading, kStepMs);
        QVERIFY(QMetaObject::invokeMethod(item("takeoutList"), "positionViewAtIndex", Q_ARG(int, row),
                                          Q_ARG(int, 4 /* ListView.Contain */)));
        QTRY_VERIFY_WITH_TIMEOUT(!item(QStringLiteral("takeoutAccept-%1").arg(orderId)), kStepMs);
        tap(QStringLiteral("takeoutRider-%1").arg(orderId));
        QTRY_COMPARE_WITH_TIMEOUT(snack(), QStringLiteral("已呼叫骑手，等骑手接单"), kStepMs);
        QTRY_VERIFY_WITH_TIMEOUT(!takeout->state().busyOrderId && !takeout->state().orders.loading, kStepMs);

        const DishOrder sent = QCoro::waitFor(m_backEnd->catalogue.order(orderId));
        QCOMPARE(sent.deliveryStatus, QStringLiteral("preparing"));
        QCOMPARE(sent.deliveryTaskStatus, QStringLiteral("pending"));
        tap("sheetConfirm");
        QTRY_VERIFY_WITH_TIMEOUT(!item("takeoutList"), kStepMs);
    }

    // Today's checked-out takeaway order: found by its number under "今天", opened, its receipt
    // printed again and its check-out taken back; then out of its pane and back from 挂单箱.
    void findReprintAndTakeBack()
    {
        // The order, paid and checked out at another terminal.
        DishOrder order = QCoro::waitFor(m_backEnd->orders.openPickup(QString()));
        QCoro::waitFor(m_backEnd->orders.addItem(order.id, std::nullopt, 1002));
        order = QCoro::waitFor(m_backEnd->catalogue.order(order.id));
        QCoro::waitFor(m_backEnd->orders.pay(order.id, QStringLiteral("cash"), order.notPay));
        QCoro::waitFor(m_backEnd->orders.checkout(order.id));
        QCOMPARE(QCoro::waitFor(m_backEnd->catalogue.order(order.id)).status, QStringLiteral("completed"));

        tap("ordersMenu");
        tap("menuEntry-history");
        QVERIFY(waitFor("historyList"));
        HistoryNotifier *history = historyProvider();
        tap("historyRange-1");
        QTRY_VERIFY_WITH_TIMEOUT(history->state().range == HistoryRange::today && !history->state().orders.loading,
                                 kStepMs);
        item("historySearch")->forceActiveFocus();
        ViewTest::typeText(window(), order.tradeNo);
        tap("historySearchButton");
        const QString row = QStringLiteral("historyRow-") + order.tradeNo;
        QVERIFY(waitFor(row));
        QTRY_COMPARE_WITH_TIMEOUT(history->state().orders.items.size(), 1, kStepMs);
        checkAccessible();
        shoot("orders-e2e-history-found");

        tap(row);
        QVERIFY(waitFor("historyDetailHead"));
        QTRY_COMPARE_WITH_TIMEOUT(titleOf("dialogTitle"), QStringLiteral("订单明细 · 已完成"), kStepMs);
        tap("historyDetailReceipt");
        QTRY_COMPARE_WITH_TIMEOUT(snack(), QStringLiteral("小票已下发打印"), kStepMs);
        checkAccessible();
        shoot("orders-e2e-detail");

        tap("historyDetailReturn");
        tap("confirmAccept");
        QTRY_COMPARE_WITH_TIMEOUT(titleOf("dialogTitle"), QStringLiteral("订单明细 · 已收款"), kStepMs);
        QTRY_VERIFY_WITH_TIMEOUT(!item("historyDetailReturn"), kStepMs);
        QTRY_COMPARE_WITH_TIMEOUT(snack(), QStringLiteral("已撤回结账，可修改收款后重新结账"), kStepMs);
        QCOMPARE(QCoro::waitFor(m_backEnd->catalogue.order(order.id)).status, QStringLiteral("checkouted"));

        tap("historyDetailClose");
        QTRY_VERIFY_WITH_TIMEOUT(!item("historyDetailHead"), kStepMs);
        tap("sheetConfirm");
        QTRY_VERIFY_WITH_TIMEOUT(!item("historyList"), kStepMs);

        // Paid and waiting for 结账 again, on no table: with its pane closed it is still in reach
        // in 挂单箱, and checked out from there.
        PosNotifier *pos = posProvider();
        QTRY_VERIFY_WITH_TIMEOUT(pos->state().order && pos->state().order->id == order.id && !pos->busy(), kStepMs);
        tap("closeOrder");
        QVERIFY(waitFor("emptyOrder"));
        tap("openHolds");
        const QString hold = QStringLiteral("hold-%1").arg(order.id);
        QVERIFY(waitFor(hold));
        QVERIFY(textOf("dialogTitle").startsWith(QStringLiteral("挂单箱")));
        checkAccessible();
        shoot("orders-e2e-holds-paid-takeaway");
        tap(hold);
        QTRY_VERIFY_WITH_TIMEOUT(pos->state().order && pos->state().order->id == order.id && !pos->busy(), kStepMs);
        QCOMPARE(pos->state().order->status, QStringLiteral("checkouted"));
        tap("paneButton-checkout");
        tap("confirmAccept");
        QTRY_VERIFY_WITH_TIMEOUT(!pos->state().order && !pos->busy(), kStepMs);
        QCOMPARE(QCoro::waitFor(m_backEnd->catalogue.order(order.id)).status, QStringLiteral("completed"));
        QVERIFY(std::none_of(pos->state().holds.cbegin(), pos->state().holds.cend(),
                             [&order](const DishOrder &held) { return held.id == order.id; }));
    }
};

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    OrdersEndToEnd test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_ui_orders_e2e.moc"
