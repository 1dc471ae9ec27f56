// Taking money end to end: canteen-devserver, the real window offscreen, the demo cashier signed
// in, and taps on the items themselves. In a shop that checks out by itself: an order paid in full
// in cash checks out and frees its table; one paid with a scanner-gun code that keeps the
// customer confirming for two polls. In a shop that shows QR codes: one paid by QR on its third
// status query, then refunded in part, the pane showing the refund. The dev back-end's records are
// read back each time.
// Pictures of the sheets are written when CANTEEN_SCREENSHOT_DIR is set (run it under xvfb-run).

#include "app_harness.h"
#include "dev_seed.h"
#include "dev_server_process.h"
#include "dev_terminal.h"
#include "view_test.h"
#include "window_driver.h"

#include "core/api/api_client.h"
#include "core/platform/clock.h"
#include "core/platform/memory_secure_store.h"
#include "core/storage/session_store.h"
#include "data/models/dish_order_item.h"
#include "data/repositories/auth_repository.h"
#include "data/repositories/canteen_order_repository.h"
#include "data/repositories/canteen_repository.h"
#include "features/checkout/wechat_qr_sheet_model.h"
#include "features/checkout/wechat_scan_sheet_model.h"
#include "state/pos_notifier.h"
#include "state/pos_tables.h"
#include "ui/dialog_request.h"
#include "ui/dialog_service.h"
#include "ui/snack_bar_service.h"

#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

#include <QCoro/QCoroTask>

#include <cmath>

using ViewTest::AppHarness;

namespace {

const QString kDish = QStringLiteral("dish-card-1002");
// The demo WeChat channel keeps a code ending in 9999 confirming for two status queries.
const QString kConfirmingCode = QStringLiteral("130000000000009999");

bool near(double a, double b)
{
    return std::abs(a - b) < 0.005;
}

// The demo shop's seed with the shop's automatic check-out on, WeChat taken the given way, the
// cashier allowed to refund and to see the payment records, and no newer version of the desk.
bool writeSeed(const QString &path, const QString &wxMode)
{
    QJsonObject seed = DevSeed::demo();
    DevSeed::setFeatures(seed, {{"pos_auto_checkout", true}, {"pos_wx_pay_mode", wxMode}});
    DevSeed::grantCashier(seed, {"dish_order.refund", "dish_order_pay_record.delete"});
    DevSeed::noNewerVersion(seed);
    return DevSeed::write(path, seed);
}

} // namespace

class CheckoutEndToEnd : public QObject, protected ViewTest::WindowDriver
{
    Q_OBJECT
private:
    ViewTest::WarningCatcher m_warnings;
    QTemporaryDir m_seeds;
    std::unique_ptr<DevServerProcess> m_server;
    std::unique_ptr<AppHarness> m_app;
    QJsonObject m_cashier;

    QQuickWindow *window() const override { return m_app->window(); }
    // The snack bar times itself on the app clock, which the test holds still between polls: a
    // notice still shown is put away before the picture, as its time running out would.
    void shoot(const QString &name)
    {
        SnackBarService::instance()->hide();
        WindowDriver::shoot(name);
    }
    PosNotifier *pos() const { return posProvider(); }

    // A dev back-end seeded for the shop's WeChat mode, and the desk signed in to it.
    void startShop(const QString &wxMode)
    {
        stopShop();
        const QString seed = m_seeds.filePath(wxMode + QStringLiteral(".json"));
        QVERIFY(writeSeed(seed, wxMode));
        qputenv("CANTEEN_DEVSERVER_SEED", seed.toLocal8Bit());
        m_server = std::make_unique<DevServerProcess>();
        QVERIFY2(m_server->start(), qPrintable(m_server->error()));
        m_cashier = m_server->seed().value("accounts").toArray().first().toObject();
        m_app = std::make_unique<AppHarness>(m_server->baseUrl());
        QVERIFY(m_app->start());
        QTRY_COMPARE(m_app->homeName(), QStringLiteral("loginPage"));
        typeAccount(m_cashier);
        QTRY_COMPARE_WITH_TIMEOUT(m_app->homeName(), QStringLiteral("posPage"), 20000);
        QVERIFY(waitFor(kDish));
    }
    void stopShop()
    {
        if (!m_app)
            return;
        m_app.reset();
        m_server.reset();
        const QString heard = m_warnings.take();
        QVERIFY2(heard.isEmpty(), qPrintable(heard));
    }

    // Opens the table for 2 and sends one dish to the kitchen; the order stays current.
    void openOrderOnTable(qint64 tableId)
    {
        QTRY_VERIFY_WITH_TIMEOUT(!pos()->booting() && !pos()->busy(), 20000);
        tap(QStringLiteral("table-card-%1").arg(tableId));
        tap("tableOrderConfirm");
        QTRY_VERIFY_WITH_TIMEOUT(pos()->state().order && !pos()->busy(), 20000);
        tap(kDish);
        QTRY_VERIFY_WITH_TIMEOUT(lineCount() == 1 && !pos()->busy(), 20000);
        tap("paneButton-confirm");
        tap("confirmAccept");
        QTRY_COMPARE_WITH_TIMEOUT(pos()->state().order->status, QStringLiteral("confirmed"), 20000);
        QTRY_VERIFY(!pos()->busy());
    }
    // Drives the sheets' poll by one interval on the desk's clock and lets the query answer.
    void pollOnce(int intervalMs)
    {
        m_app->clock.advance(intervalMs);
        // The sheet's status query went out on the tick: wait for its answer, however long a busy
        // machine takes, so the next tick is not skipped as one still in flight.
        const auto querying = [] {
            const QList<DialogRequest *> open = DialogService::instance()->openRequests();
            QObject *model =
                open.isEmpty() ? nullptr : open.last()->properties().value(QStringLiteral("model")).value<QObject *>();
            if (auto *qr = qobject_cast<WechatQrSheetModel *>(model))
                return qr->queryInFlight();
            if (auto *scan = qobject_cast<WechatScanSheetModel *>(model))
                return scan->queryInFlight();
            return false;
        };
        QTRY_VERIFY_WITH_TIMEOUT(!querying(), 20000);
    }

private slots:
    void initTestCase()
    {
        m_warnings.listen();
        QVERIFY(m_seeds.isValid());
    }
    void cleanup() { stopShop(); }

    void cashAndScannerGunCheckOutByThemselves()
    {
        startShop(QStringLiteral("scan"));
        if (QTest::currentTestFailed())
            return;
        DevTerminal backEnd(m_server->baseUrl());
        backEnd.signIn(m_cashier);

        // Cash, the whole amount: paid, checked out, the table free again.
        openOrderOnTable(101);
        if (QTest::currentTestFailed())
            return;
        const qint64 cashOrder = pos()->state().order->id;
        const double owed = pos()->state().order->notPay;
        QVERIFY(owed > 0);
        tap("paneButton-pay");
        QVERIFY(waitFor("payAmount"));
        QCOMPARE(textOf("payAmount"), QStringLiteral("%1").arg(owed, 0, 'f', 2));
        tap("method_cash");
        shoot("sheet-pay-cash");
        tap("sheetConfirm");
        QTRY_VERIFY_WITH_TIMEOUT(!pos()->state().order, 20000);
        QVERIFY(waitFor("emptyOrder"));
        const DishOrder paidInCash = QCoro::waitFor(backEnd.catalogue.order(cashOrder));
        QVERIFY2(paidInCash.isCheckouted() || paidInCash.isCompleted(), qPrintable(paidInCash.status));
        QVERIFY(near(paidInCash.notPay, 0));
        QVERIFY(!QCoro::waitFor(backEnd.catalogue.activeOrderOfTable(101)).has_value());
        const QList<DishOrderPayRecord> cash = QCoro::waitFor(backEnd.orders.payRecords(cashOrder));
        QCOMPARE(cash.size(), 1);
        QCOMPARE(cash.at(0).paymentMethod, QStringLiteral("cash"));
        QVERIFY(!cash.at(0).online);
        QVERIFY(near(cash.at(0).amount, owed));

        // WeChat by the customer's code: confirming for two polls, then paid and checked out.
        openOrderOnTable(102);
        if (QTest::currentTestFailed())
            return;
        const qint64 scanOrder = pos()->state().order->id;
        const double scanOwed = pos()->state().order->notPay;
        tap("paneButton-pay");
        tap("method_wxpay");
        shoot("sheet-pay-wechat-scan");
        tap("sheetConfirm");
        QQuickItem *code = waitFor("scanCode");
        QVERIFY(code);
        QTRY_VERIFY(code->hasActiveFocus());
        shoot("sheet-wechat-scan-waiting");
        ViewTest::typeText(window(), kConfirmingCode);
        QTest::keyClick(window(), Qt::Key_Return);
        QVERIFY(waitFor("scanUserPaying"));
        QTRY_VERIFY(item("scanUserPaying")->isVisible());
        shoot("sheet-wechat-scan-confirming");
        pollOnce(WechatScanSheetModel::kPollIntervalMs);
        QVERIFY(item("scanUserPaying")->isVisible());
        QVERIFY(pos()->state().order);
        pollOnce(WechatScanSheetModel::kPollIntervalMs);
        QTRY_VERIFY_WITH_TIMEOUT(!item("scanUserPaying") || !item("scanUserPaying")->isVisible(), 20000);
        shoot("sheet-wechat-scan-paid");
        // Checked out once the cashier closes the sheet.
        QVERIFY(pos()->state().order);
        tap("sheetConfirm");
        QTRY_VERIFY_WITH_TIMEOUT(!pos()->state().order, 20000);
        const DishOrder paidByScan = QCoro::waitFor(backEnd.catalogue.order(scanOrder));
        QVERIFY2(paidByScan.isCheckouted() || paidByScan.isCompleted(), qPrintable(paidByScan.status));
        QVERIFY(!QCoro::waitFor(backEnd.catalogue.activeOrderOfTable(102)).has_value());
        const QList<DishOrderPayRecord> scanned = QCoro::waitFor(backEnd.orders.payRecords(scanOrder));
        QCOMPARE(scanned.size(), 1);
        QCOMPARE(scanned.at(0).paymentMethod, QStringLiteral("wxpay"));
        QVERIFY(scanned.at(0).online);
        QVERIFY(near(scanned.at(0).amount, scanOwed));
    }

    void qrCodeThenRefund()
    {
        startShop(QStringLiteral("qrcode"));
        if (QTest::currentTestFailed())
            return;
        DevTerminal backEnd(m_server->baseUrl());
        backEnd.signIn(m_cashier);

        // The code is paid on its third status query.
        openOrderOnTable(104);
        if (QTest::currentTestFailed())
            return;
        const qint64 qrOrder = pos()->state().order->id;
        const double owed = pos()->state().order->notPay;
        tap("paneButton-pay");
        tap("method_wxpay");
        tap("sheetConfirm");
        QVERIFY(waitFor("qrImage"));
        shoot("sheet-wechat-qr");
        // The sheet asks every 2 s; the first two answers are still "pending".
        for (int query = 1; query <= 2; ++query) {
            pollOnce(WechatQrSheetModel::kPollIntervalMs);
            QVERIFY2(pos()->state().order->notPay > 0, qPrintable(QString::number(query)));
        }
        pollOnce(WechatQrSheetModel::kPollIntervalMs);
        QTRY_VERIFY_WITH_TIMEOUT(near(pos()->state().order->notPay, 0), 20000);
        shoot("sheet-wechat-qr-paid");
        tap("sheetConfirm");
        QTRY_VERIFY_WITH_TIMEOUT(!pos()->state().order, 20000);
        DishOrder paidByQr = QCoro::waitFor(backEnd.catalogue.order(qrOrder));
        QVERIFY2(paidByQr.isCheckouted() || paidByQr.isCompleted(), qPrintable(paidByQr.status));
        QVERIFY(!QCoro::waitFor(backEnd.catalogue.activeOrderOfTable(104)).has_value());

        // The checked-out order is taken up again (as the order history would hand it over) and
        // 10.00 of it goes back to the customer's WeChat.
        pos()->tables().adoptTableOrder(paidByQr);
        tap("paneButton-refund");
        QQuickItem *amount = waitFor("refundAmount");
        QVERIFY(amount);
        QCOMPARE(textOf("refundAmount"), QStringLiteral("%1").arg(owed, 0, 'f', 2));
        ViewTest::click(amount);
        QTRY_VERIFY(amount->hasActiveFocus());
        QTest::keyClick(window(), Qt::Key_A, Qt::ControlModifier);
        ViewTest::typeText(window(), QStringLiteral("10"));
        QCOMPARE(textOf("refundAmount"), QStringLiteral("10"));
        shoot("sheet-refund");
        tap("sheetConfirm");
        tap("confirmAccept");
        QTRY_VERIFY_WITH_TIMEOUT(!item("refundAmount"), 20000);
        QTRY_VERIFY(!pos()->busy());
        // The pane says where the 10.00 went: 已收 is what stays, 已退 what went back.
        QTRY_COMPARE_WITH_TIMEOUT(paneTotal(QStringLiteral("已退")), QStringLiteral("¥10.00"), 20000);
        QCOMPARE(paneTotal(QStringLiteral("应收")), QStringLiteral("¥%1").arg(owed, 0, 'f', 2));
        QCOMPARE(paneTotal(QStringLiteral("已收")), QStringLiteral("¥%1").arg(owed - 10, 0, 'f', 2));
        QCOMPARE(paneTotal(QStringLiteral("待收")), QStringLiteral("¥0.00"));
        shoot("pane-after-refund");

        // One online payment of the whole amount and one online refund of 10.00.
        const QList<DishOrderPayRecord> records = QCoro::waitFor(backEnd.orders.payRecords(qrOrder));
        QCOMPARE(records.size(), 2);
        double paid = 0;
        double refunded = 0;
        for (const DishOrderPayRecord &record : records) {
            QCOMPARE(record.paymentMethod, QStringLiteral("wxpay"));
            QVERIFY(record.online);
            (record.amount < 0 ? refunded : paid) += record.amount;
        }
        QVERIFY(near(paid, owed));
        QVERIFY(near(refunded, -10));
    }
};

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    CheckoutEndToEnd test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_ui_checkout_e2e.moc"
