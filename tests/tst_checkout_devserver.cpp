// The WeChat sheets and the refund sheet against canteen-devserver, through a real workbench:
// a scanner-gun code that keeps the customer confirming and then pays, one cancelled by hand, a
// QR payment, and a refund split between WeChat and cash; the back-end's records must agree.
// With the dev back-end's faults (an answer dropped, empty or a gateway page after the request was
// carried out): the desk never says no money was taken when it was, and never takes it twice.

#include "core/api/api_client.h"
#include "core/network/network_monitor.h"
#include "core/platform/memory_secure_store.h"
#include "core/storage/session_store.h"
#include "data/repositories/auth_repository.h"
#include "data/repositories/canteen_feature_repository.h"
#include "data/repositories/canteen_order_repository.h"
#include "data/repositories/canteen_repository.h"
#include "data/repositories/canteen_settlement_repository.h"
#include "dev_server_process.h"
#include "dev_terminal.h"
#include "features/checkout/refund_sheet_model.h"
#include "features/checkout/wechat_qr_sheet_model.h"
#include "features/checkout/wechat_scan_sheet_model.h"
#include "manual_clock.h"
#include "scripted_connectivity_source.h"
#include "state/pos_notifier.h"
#include "state/pos_payments.h"
#include "state/pos_tables.h"
#include "ui/dialog_service.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>

#include <QCoro/QCoroTask>

#include <cmath>
#include <memory>
#include <vector>

using Stage = WechatScanSheetModel::Stage;

namespace {

// The demo WeChat channel keeps a code ending in 9999 confirming for two status queries.
const QString kConfirmingCode = QStringLiteral("130000000000009999");

// One signed-in desk with its workbench.
struct Desk : DevTerminal
{
    using DevTerminal::DevTerminal;
    std::unique_ptr<PosNotifier> pos;
};

} // namespace

class CheckoutDevServerTest : public QObject
{
    Q_OBJECT
private:
    DevServerProcess m_server;
    std::unique_ptr<Desk> m_desk;
    std::vector<std::unique_ptr<SessionStore>> m_restarted;
    QList<qint64> m_usedTables;

    // A confirmed order on a free table with one plain dish, made current on the workbench.
    DishOrder freshOrder()
    {
        DiningTable table;
        for (const DiningTable &t : QCoro::waitFor(m_desk->catalogue.tables()))
            if (t.isFree() && !m_usedTables.contains(t.id)) {
                table = t;
                break;
            }
        m_usedTables.append(table.id);
        DishOrder order = QCoro::waitFor(m_desk->orders.openTable(table.id, 2, QString(), table.lockVersion));
        const QList<Dish> dishes = QCoro::waitFor(m_desk->catalogue.dishes());
        const auto plain = std::find_if(dishes.begin(), dishes.end(),
                                        [](const Dish &d) { return !d.isCombo() && !d.needsSpec() && !d.soldOut; });
        QCoro::waitFor(m_desk->orders.addItem(order.id, table.id, plain->id, {}, {}, order.lockVersion));
        QCoro::waitFor(m_desk->orders.confirm(order.id));
        order = QCoro::waitFor(m_desk->catalogue.order(order.id));
        m_desk->pos->tables().adoptTableOrder(order);
        return order;
    }
    // The workbench of the desk, as a (re)started desk builds it over its session store.
    void startWorkbench()
    {
        m_desk->pos = std::make_unique<PosNotifier>(PosRepositories{
            &m_desk->catalogue, &m_desk->orders, &m_desk->settlement, &m_desk->features, nullptr, &m_desk->session});
        QTRY_VERIFY_WITH_TIMEOUT(!m_desk->pos->state().booting && !m_desk->pos->busy(), 10000);
    }
    // The next `times` answers of the request spoilt by the dev back-end after it was carried out.
    void spoil(const QString &method, const QString &path, const QString &mode, int times = 1)
    {
        JsonBody fault{{"method", method}, {"path", path}, {"mode", mode}};
        fault.set("times", times);
        QCoro::waitFor(m_desk->api.postData(QStringLiteral("/api/dev/faults"), fault));
    }
    static void pollOnce(ManualClock &clock, WechatScanSheetModel &sheet)
    {
        clock.advance(WechatScanSheetModel::kPollIntervalMs);
        QTRY_VERIFY(!sheet.queryInFlight());
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_server.start(), qPrintable(m_server.error()));
        m_desk = std::make_unique<Desk>(m_server.baseUrl());
        const QJsonObject account = m_server.seed().value("accounts").toArray().first().toObject();
        AuthRepository auth(&m_desk->api, &m_desk->session);
        const QString token =
            QCoro::waitFor(auth.login(account.value("username").toString(), account.value("password").toString()));
        QVERIFY(!token.isEmpty());
        QCoro::waitFor(m_desk->session.save(token));
        startWorkbench();
    }
    void cleanupTestCase() { m_desk.reset(); }
    void cleanup() { QCoro::waitFor(m_desk->api.deleteData(QStringLiteral("/api/dev/faults"))); }

    // Part of the bill in cash, its answer lost: the pane shows what the back-end booked, and the
    // back-end holds the one payment.
    void lostPaymentAnswerIsReadBack_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::newRow("connection closed") << "drop";
        QTest::newRow("empty body") << "empty";
        QTest::newRow("gateway page") << "html502";
    }
    void lostPaymentAnswerIsReadBack()
    {
        QFETCH(QString, mode);
        const DishOrder order = freshOrder();
        QVERIFY(order.notPay > 1);
        spoil("POST", "/dish_order_pay_records", mode);
        QCoro::waitFor(m_desk->pos->payments().pay(QStringLiteral("cash"), 1));
        QCOMPARE(m_desk->pos->state().toast,
                 QStringLiteral("没收到收款结果，已重新读取订单，请看「已收」再决定是否重收"));
        QVERIFY(sameFen(m_desk->pos->state().order->paidAmount, 1));
        QVERIFY(sameFen(m_desk->pos->state().order->notPay, order.notPay - 1));
        const QList<DishOrderPayRecord> records = QCoro::waitFor(m_desk->orders.payRecords(order.id));
        QCOMPARE(records.size(), 1);
        QVERIFY(sameFen(records.at(0).amount, 1));
    }

    // The desk stops while the customer confirms on the phone. After the restart, before any new
    // payment on the order, the noted payment is asked after: paid meanwhile, or called off.
    void pendingScanSurvivesARestart_data()
    {
        QTest::addColumn<bool>("customerPays");
        QTest::newRow("customer paid meanwhile") << true;
        QTest::newRow("customer still confirming") << false;
    }
    void pendingScanSurvivesARestart()
    {
        QFETCH(bool, customerPays);
        const DishOrder order = freshOrder();
        {
            ManualClock clock;
            WechatScanSheetModel sheet(m_desk->pos.get(), order.notPay, &clock);
            QCoro::waitFor(sheet.submit(kConfirmingCode));
            QCOMPARE(sheet.stage(), Stage::UserPaying);
            if (customerPays)
                pollOnce(clock, sheet); // the demo channel pays on the next status query
            sheet.close();
        }
        m_desk->pos.reset();
        // Kept past the test: the workbench built on it stays in use when a check fails.
        m_restarted.push_back(std::make_unique<SessionStore>(&m_desk->storage));
        SessionStore &restarted = *m_restarted.back();
        m_desk->pos = std::make_unique<PosNotifier>(PosRepositories{
            &m_desk->catalogue, &m_desk->orders, &m_desk->settlement, &m_desk->features, nullptr, &restarted});
        QTRY_VERIFY_WITH_TIMEOUT(!m_desk->pos->state().booting && !m_desk->pos->busy(), 10000);
        m_desk->pos->tables().adoptTableOrder(order);

        const PendingPaymentCheck check = QCoro::waitFor(m_desk->pos->payments().checkPendingPayments());
        QVERIFY(check.proceed);
        QVERIFY2(check.said.contains(customerPays ? "已到账" : "已取消，没有扣款"), qPrintable(check.said));
        const DishOrder now = *m_desk->pos->state().order;
        QVERIFY(sameFen(now.notPay, customerPays ? 0 : order.notPay));
        if (!customerPays)
            QCoro::waitFor(m_desk->pos->payments().pay(QStringLiteral("cash"), now.notPay));
        const QList<DishOrderPayRecord> records = QCoro::waitFor(m_desk->orders.payRecords(order.id));
        QCOMPARE(records.size(), 1);
        QCOMPARE(records.at(0).online, customerPays);
        QVERIFY(sameFen(records.at(0).amount, order.notPay));
        for (const PendingPayment &left : QCoro::waitFor(restarted.pendingPayments()))
            QVERIFY(left.orderId != order.id);
        m_desk->pos.reset();
        startWorkbench();
    }

    // A cancel whose answer comes back empty, and a code whose answer is lost, are never reported
    // as "没有扣款".
    void unknownScanOutcomesAreNeverNoCharge()
    {
        DishOrder order = freshOrder();
        ManualClock clock;
        {
            WechatScanSheetModel sheet(m_desk->pos.get(), order.notPay, &clock);
            QCoro::waitFor(sheet.submit(kConfirmingCode));
            QCOMPARE(sheet.stage(), Stage::UserPaying);
            spoil("POST", "/scan_pay/cancel", "empty");
            QCoro::waitFor(sheet.cancel(false));
            QCOMPARE(sheet.stage(), Stage::Failed);
            QVERIFY(!sheet.noCharge());
            QVERIFY(!sheet.failedHint().contains("没有扣款"));
        }
        order = freshOrder();
        WechatScanSheetModel sheet(m_desk->pos.get(), order.notPay, &clock);
        spoil("POST", "/scan_pay", "drop");
        QCoro::waitFor(sheet.submit(QStringLiteral("130000000000001234")));
        QCOMPARE(sheet.stage(), Stage::Failed);
        QVERIFY(!sheet.noCharge());
        // The money was taken: the pane says so.
        QVERIFY(sameFen(m_desk->pos->state().order->notPay, 0));
        QCOMPARE(QCoro::waitFor(m_desk->orders.payRecords(order.id)).size(), 1);
    }

    // "换一张码" while the old code's status cannot be read: the old code stays, no second one.
    void newQrCodeOnlyOnceTheOldOneIsKnownUnpaid()
    {
        const DishOrder order = freshOrder();
        const std::optional<WechatScanPay> started =
            QCoro::waitFor(m_desk->pos->payments().startWechatScanPay(order.notPay));
        QVERIFY(started);
        ManualClock clock;
        WechatQrSheetModel sheet(m_desk->pos.get(), *started, &clock);
        QSignalSpy closes(&sheet, &WechatQrSheetModel::closeRequested);
        // An empty body is not asked again; the demo channel counts the query all the same.
        spoil("GET", "/wechat_pay/status", "empty");
        QCoro::waitFor(sheet.refresh());
        QCOMPARE(closes.size(), 0);
        QCOMPARE(sheet.statusTone(), Tone::Error);
        QVERIFY2(sheet.statusLine().contains("先不换码"), qPrintable(sheet.statusLine()));
        QCoro::waitFor(sheet.refresh());
        QCOMPARE(closes.size(), 1);
        sheet.close();
    }

    void scannerGunCustomerConfirmsThenPays()
    {
        const DishOrder order = freshOrder();
        QVERIFY(order.notPay > 0);
        ManualClock clock;
        WechatScanSheetModel sheet(m_desk->pos.get(), order.notPay, &clock);
        QCoro::waitFor(sheet.submit(kConfirmingCode));
        QCOMPARE(sheet.stage(), Stage::UserPaying);
        pollOnce(clock, sheet);
        QCOMPARE(sheet.stage(), Stage::UserPaying);
        pollOnce(clock, sheet);
        QCOMPARE(sheet.stage(), Stage::Success);

        // The workbench read the order again; the back-end holds one online WeChat payment.
        QVERIFY(sameFen(m_desk->pos->state().order->notPay, 0));
        const QList<DishOrderPayRecord> records = QCoro::waitFor(m_desk->orders.payRecords(order.id));
        QCOMPARE(records.size(), 1);
        QCOMPARE(records.at(0).paymentMethod, "wxpay");
        QVERIFY(records.at(0).online);
        QVERIFY(sameFen(records.at(0).amount, order.notPay));
    }

    void scannerGunCancelledByHand()
    {
        const DishOrder order = freshOrder();
        ManualClock clock;
        WechatScanSheetModel sheet(m_desk->pos.get(), order.notPay, &clock);
        QCoro::waitFor(sheet.submit(kConfirmingCode));
        QCOMPARE(sheet.stage(), Stage::UserPaying);
        QCoro::waitFor(sheet.cancel(false));
        QCOMPARE(sheet.stage(), Stage::Failed);
        QCOMPARE(sheet.message(), "已取消这笔收款，没有扣款");
        QVERIFY(sheet.noCharge());
        QCOMPARE(QCoro::waitFor(m_desk->orders.payRecords(order.id)).size(), 0);
    }

    void qrPayment()
    {
        const DishOrder order = freshOrder();
        const std::optional<WechatScanPay> started =
            QCoro::waitFor(m_desk->pos->payments().startWechatScanPay(order.notPay));
        QVERIFY(started);
        ManualClock clock;
        WechatQrSheetModel sheet(m_desk->pos.get(), *started, &clock);
        QCOMPARE(sheet.codeKind(), WechatQrSheetModel::CodeKind::Image);
        for (int i = 0; i < 3 && sheet.stage() != WechatQrSheetModel::Stage::Success; ++i) {
            clock.advance(WechatQrSheetModel::kPollIntervalMs);
            QTRY_VERIFY(!sheet.queryInFlight());
        }
        QCOMPARE(sheet.stage(), WechatQrSheetModel::Stage::Success);
        QVERIFY(sameFen(m_desk->pos->state().order->notPay, 0));
        const QList<DishOrderPayRecord> records = QCoro::waitFor(m_desk->orders.payRecords(order.id));
        QCOMPARE(records.size(), 1);
        QVERIFY(records.at(0).online);
    }

    // Part WeChat, part cash: the refund sheet's split is what the back-end does.
    void refundSplitMatchesTheBackEnd()
    {
        DishOrder order = freshOrder();
        const double total = order.notPay;
        QCoro::waitFor(m_desk->pos->payments().pay(QStringLiteral("cash"), 1));
        ManualClock clock;
        WechatScanSheetModel sheet(m_desk->pos.get(), m_desk->pos->state().order->notPay, &clock);
        QCoro::waitFor(sheet.submit(QStringLiteral("130000000000001234")));
        QCOMPARE(sheet.stage(), Stage::Success);
        order = QCoro::waitFor(m_desk->catalogue.order(order.id));
        QVERIFY(sameFen(order.paidAmount, total));

        DialogScript script;
        DialogService::instance()->setScript(&script);
        script.answer(QStringLiteral("ConfirmDialog"), true);
        RefundSheetModel refund(m_desk->pos.get(), order);
        QVERIFY(sameFen(refund.onlinePart(), total - 1));
        QVERIFY(sameFen(refund.offlinePart(), 1));
        QCoro::waitFor(refund.submit());
        DialogService::instance()->setScript(nullptr);

        const QList<DishOrderPayRecord> records = QCoro::waitFor(m_desk->orders.payRecords(order.id));
        double refunded = 0;
        double refundedOnline = 0;
        for (const DishOrderPayRecord &r : records) {
            if (r.amount < 0) {
                refunded += r.amount;
                if (r.paymentMethod == QLatin1String("wxpay"))
                    refundedOnline += r.amount;
            }
        }
        QVERIFY(sameFen(refunded, -total));
        QVERIFY(sameFen(refundedOnline, -(total - 1)));
    }
};

QTEST_GUILESS_MAIN(CheckoutDevServerTest)
#include "tst_checkout_devserver.moc"
