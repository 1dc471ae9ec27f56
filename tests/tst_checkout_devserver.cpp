// The WeChat sheets and the refund sheet against canteen-devserver, through a real workbench:
// a scanner-gun code that keeps the customer confirming and then pays, one cancelled by hand, a
// QR payment, and a refund split between WeChat and cash; the back-end's records must agree.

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
#include "ui/dialog_service.h"

#include <QJsonArray>
#include <QTest>

#include <QCoro/QCoroTask>

#include <cmath>
#include <memory>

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
        m_desk->pos->adoptTableOrder(order);
        return order;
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
        m_desk->pos = std::make_unique<PosNotifier>(
            PosRepositories{&m_desk->catalogue, &m_desk->orders, &m_desk->settlement, &m_desk->features, nullptr});
        QTRY_VERIFY_WITH_TIMEOUT(!m_desk->pos->state().booting && !m_desk->pos->busy(), 10000);
    }
    void cleanupTestCase() { m_desk.reset(); }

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
        const std::optional<WechatScanPay> started = QCoro::waitFor(m_desk->pos->startWechatScanPay(order.notPay));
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
        QCoro::waitFor(m_desk->pos->pay(QStringLiteral("cash"), 1));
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
