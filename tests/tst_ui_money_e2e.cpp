// Money when the line to the back-end misbehaves, end to end: canteen-devserver spoils answers
// after carrying the request out, the real window offscreen, the demo cashier's own role (no
// revoke key) signed in, taps on the items themselves, and the back-end's records read back.
// - A cash part payment whose answer is lost: the pane shows what the back-end booked, the cashier
//   is told the outcome is unknown, a second 收款 offers only what is left, and 收款记录 opens.
// - A customer's WeChat code charged, its answer dropped: never "没有扣款", the pane shows it taken.
// - A WeChat payment left waiting for the customer when the desk goes down: after the restart the
//   next 收款 on the order asks after it first and says what it found; nothing is taken twice.
// - A balance-card charge, a refund and a shift handover whose answers are dropped: each sheet
//   reads again what its write changed, finds it done and ends as done, saying so; the back-end
//   holds one charge, one refund and one handover.
// Pictures are written when CANTEEN_SCREENSHOT_DIR is set (run it under xvfb-run); with
// CANTEEN_E2E_WINDOW=<w>x<h> the window is given that size first.

#include "app_harness.h"
#include "dev_seed.h"
#include "dev_server_process.h"
#include "dev_terminal.h"
#include "view_test.h"
#include "window_driver.h"

#include "core/api/api_client.h"
#include "core/api/json_writer.h"
#include "core/platform/clock.h"
#include "core/platform/memory_secure_store.h"
#include "core/storage/session_store.h"
#include "data/repositories/auth_repository.h"
#include "data/repositories/canteen_order_repository.h"
#include "data/repositories/canteen_repository.h"
#include "data/repositories/canteen_settlement_repository.h"
#include "state/pos_notifier.h"
#include "state/pos_orders.h"
#include "state/pos_payments.h"
#include "state/pos_tables.h"
#include "ui/dialog_service.h"
#include "ui/snack_bar_service.h"

#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <QtQuickTest/quicktest.h>

#include <QCoro/QCoroTask>

#include <cmath>

using ViewTest::AppHarness;

namespace {

// 米饭 (主食), ¥2: one portion is the whole order.
const QString kRiceChip = QStringLiteral("dish-category-chip-3");
const QString kRice = QStringLiteral("dish-card-1023");
// The demo WeChat channel keeps a code ending in 9999 confirming for two status queries.
const QString kConfirmingCode = QStringLiteral("130000000000009999");
// and pays one ending otherwise at once.
const QString kPayingCode = QStringLiteral("130000000000001234");
const QString kUnknownCash = QStringLiteral("没收到收款结果，已重新读取订单，请看「已收」再决定是否重收");
// The demo member and the balance card it holds.
const QString kMemberPhone = QStringLiteral("13800138001");
constexpr qint64 kBalanceCard = 701;

bool near(double a, double b)
{
    return std::abs(a - b) < 0.005;
}

// The demo shop's seed with WeChat taken by the customer's code and no newer version of the desk
// on offer (its prompt would cover the sheets). The cashier's role is the seed's own, allowed to
// refund.
bool writeSeed(const QString &path)
{
    QJsonObject seed = DevSeed::demo();
    DevSeed::setFeatures(seed, {{"pos_wx_pay_mode", "scan"}});
    DevSeed::grantCashier(seed, {"dish_order.refund"});
    DevSeed::noNewerVersion(seed);
    return DevSeed::write(path, seed);
}

// Reads and spoils what the dev back-end holds, on a terminal of its own.
struct BackEndReader : DevTerminal
{
    using DevTerminal::DevTerminal;
    // The next answer of the request is spoilt after the back-end carried it out.
    void spoil(const QString &method, const QString &path, const QString &mode)
    {
        const JsonBody fault{{"method", method}, {"path", path}, {"mode", mode}};
        QCoro::waitFor(api.postData(QStringLiteral("/api/dev/faults"), fault));
    }
    // The balance of the demo member's card as the back-end holds it.
    double cardBalance(qint64 cardId)
    {
        for (const UserCardOption &card : QCoro::waitFor(features.searchCardUsers(kMemberPhone)).cards)
            if (card.id == cardId)
                return card.bonus;
        return -1;
    }
};

} // namespace

class MoneyEndToEnd : public QObject, protected ViewTest::WindowDriver
{
    Q_OBJECT
private:
    ViewTest::WarningCatcher m_warnings;
    QTemporaryDir m_seeds;
    std::unique_ptr<DevServerProcess> m_server;
    std::unique_ptr<AppHarness> m_app;
    QJsonObject m_cashier;

    QQuickWindow *window() const override { return m_app->window(); }
    PosNotifier *pos() const { return posProvider(); }
    // A pane that rebuilds its buttons (the busy flag flips them) lays the new ones out on the
    // next polish; until then they sit at the corner of their row. Taps wait for the layout.
    void tap(const QString &name)
    {
        QVERIFY2(waitFor(name), qPrintable(name));
        QTRY_VERIFY_WITH_TIMEOUT(item(name) && item(name)->isEnabled(), kStepMs);
        QVERIFY(QQuickTest::qWaitForPolish(window(), kStepMs));
        WindowDriver::tap(name);
    }

    void startShop()
    {
        const QString seed = m_seeds.filePath(QStringLiteral("money.json"));
        QVERIFY(writeSeed(seed));
        qputenv("CANTEEN_DEVSERVER_SEED", seed.toLocal8Bit());
        m_server = std::make_unique<DevServerProcess>();
        QVERIFY2(m_server->start(), qPrintable(m_server->error()));
        m_cashier = m_server->seed().value("accounts").toArray().first().toObject();
    }
    // The desk started over what its secure storage holds (empty on the first start), signed in.
    void startDesk(const QHash<QString, QString> &stored = {})
    {
        m_app = std::make_unique<AppHarness>(m_server->baseUrl());
        for (auto it = stored.begin(); it != stored.end(); ++it)
            m_app->storage.setValue(it.key(), it.value());
        QVERIFY(m_app->start());
        const QStringList size = qEnvironmentVariable("CANTEEN_E2E_WINDOW").split(u'x');
        if (size.size() == 2)
            window()->resize(size.at(0).toInt(), size.at(1).toInt());
        QTRY_VERIFY_WITH_TIMEOUT(
            m_app->homeName() == QLatin1String("loginPage") || m_app->homeName() == QLatin1String("posPage"), kStepMs);
        if (m_app->homeName() == QLatin1String("loginPage")) {
            typeAccount(m_cashier);
        }
        QTRY_COMPARE_WITH_TIMEOUT(m_app->homeName(), QStringLiteral("posPage"), kStepMs);
        QTRY_VERIFY_WITH_TIMEOUT(pos() && !pos()->booting() && !pos()->busy(), kStepMs);
    }
    void stopDesk()
    {
        m_app.reset();
        const QString heard = m_warnings.take();
        QVERIFY2(heard.isEmpty(), qPrintable(heard));
    }

    // What the snack bar has said since the mark was taken (the service lives for the whole run).
    static qsizetype noticeMark() { return SnackBarService::instance()->history().size(); }
    static QStringList noticesSince(qsizetype mark) { return SnackBarService::instance()->history().mid(mark); }
    // Opens the table for 2 with one 米饭 sent to the kitchen; the order stays current.
    void openRiceOrder(qint64 tableId)
    {
        tap(QStringLiteral("table-card-%1").arg(tableId));
        tap("tableOrderConfirm");
        QTRY_VERIFY_WITH_TIMEOUT(pos()->state().order && !pos()->busy(), kStepMs);
        // The chip scrolls the group into the list's view; the card is tapped once it is there.
        tap(kRiceChip);
        QQuickItem *list = waitFor(QStringLiteral("dishGroups"));
        QVERIFY(list);
        const auto inView = [&] {
            QQuickItem *card = item(kRice);
            if (!card)
                return false;
            const QRectF view = list->mapRectToScene(QRectF(0, 0, list->width(), list->height()));
            const QRectF shown = card->mapRectToScene(QRectF(0, 0, card->width(), card->height()));
            return view.contains(shown) && !list->property("moving").toBool();
        };
        QTRY_VERIFY_WITH_TIMEOUT(inView(), kStepMs);
        tap(kRice);
        QTRY_VERIFY_WITH_TIMEOUT(lineCount() == 1 && !pos()->busy(), kStepMs);
        tap("paneButton-confirm");
        tap("confirmAccept");
        QTRY_COMPARE_WITH_TIMEOUT(pos()->state().order->status, QStringLiteral("confirmed"), kStepMs);
        QTRY_VERIFY(!pos()->busy());
        QCOMPARE(paneTotal("待收"), QStringLiteral("¥2.00"));
        // The app clock stands still, so "已下单" would stay up: it goes as its time running out
        // would, and what the payment says is told apart.
        SnackBarService::instance()->hide();
    }
    // Types over what the field holds (the pay sheet's pre-filled amount, by default).
    void typeAmount(const QString &text, const QString &field = QStringLiteral("payAmount"))
    {
        QQuickItem *amount = waitFor(field);
        QVERIFY(amount);
        ViewTest::click(amount);
        QTRY_VERIFY(amount->hasActiveFocus());
        QTest::keyClick(window(), Qt::Key_A, Qt::ControlModifier);
        ViewTest::typeText(window(), text);
        QCOMPARE(textOf(field), text);
    }

private slots:
    void initTestCase()
    {
        m_warnings.listen();
        QVERIFY(m_seeds.isValid());
        startShop();
    }
    void cleanup() { stopDesk(); }
    void cleanupTestCase() { m_server.reset(); }

    // ¥1 of ¥2 in cash, the answer dropped after the back-end booked it.
    void lostCashAnswerIsReadBack()
    {
        startDesk();
        BackEndReader backEnd(m_server->baseUrl());
        backEnd.signIn(m_cashier);
        openRiceOrder(105);
        if (QTest::currentTestFailed())
            return;
        const qint64 orderId = pos()->state().order->id;
        backEnd.spoil("POST", "/dish_order_pay_records", "drop");
        const qsizetype mark = noticeMark();

        tap("paneButton-pay");
        tap("method_cash");
        typeAmount("1");
        tap("sheetConfirm");
        QTRY_VERIFY_WITH_TIMEOUT(!item("payAmount") && !pos()->busy(), kStepMs);
        // The pane shows what the back-end holds, and the cashier is told why.
        QTRY_COMPARE_WITH_TIMEOUT(paneTotal("已收"), QStringLiteral("¥1.00"), kStepMs);
        QCOMPARE(paneTotal("待收"), QStringLiteral("¥1.00"));
        QCOMPARE(noticesSince(mark), QStringList{kUnknownCash});
        shoot("cash-answer-lost");

        // Tapped again, 收款 offers only what is left; closed, nothing more is booked.
        tap("paneButton-pay");
        QVERIFY(waitFor("payAmount"));
        QCOMPARE(textOf("payAmount"), QStringLiteral("1.00"));
        shoot("cash-answer-lost-pay-again");
        tap("sheetCancel");
        QTRY_VERIFY_WITH_TIMEOUT(!item("payAmount"), kStepMs);

        // 收款记录 opens for the cashier's role, with the one payment and no revoke key.
        tap("paneButton-payRecords");
        QQuickItem *list = waitFor("payRecordsList");
        QVERIFY(list);
        QTRY_COMPARE_WITH_TIMEOUT(list->property("count").toInt(), 1, kStepMs);
        QVERIFY(!item("revoke_0") || !item("revoke_0")->isEnabled());
        shoot("cash-answer-lost-pay-records");
        tap("payRecordsClose");
        QTRY_VERIFY_WITH_TIMEOUT(!item("payRecordsList"), kStepMs);

        const QList<DishOrderPayRecord> records = QCoro::waitFor(backEnd.orders.payRecords(orderId));
        QCOMPARE(records.size(), 1);
        QCOMPARE(records.at(0).paymentMethod, QStringLiteral("cash"));
        QVERIFY(near(records.at(0).amount, 1));
        QVERIFY(near(QCoro::waitFor(backEnd.catalogue.order(orderId)).notPay, 1));
    }

    // A customer's code charged, its answer dropped: the sheet never says no money was taken, the
    // pane shows it taken, and 收款记录 lists it for the cashier's role.
    void lostScannerGunAnswerIsNeverNoCharge()
    {
        startDesk();
        BackEndReader backEnd(m_server->baseUrl());
        backEnd.signIn(m_cashier);
        openRiceOrder(107);
        if (QTest::currentTestFailed())
            return;
        const qint64 orderId = pos()->state().order->id;
        backEnd.spoil("POST", "/scan_pay", "drop");

        tap("paneButton-pay");
        tap("method_wxpay");
        tap("sheetConfirm");
        QQuickItem *code = waitFor("scanCode");
        QVERIFY(code);
        QTRY_VERIFY(code->hasActiveFocus());
        ViewTest::typeText(window(), kPayingCode);
        QTest::keyClick(window(), Qt::Key_Return);
        QVERIFY(waitFor("scanFailed"));
        QTRY_VERIFY_WITH_TIMEOUT(!pos()->busy(), kStepMs);
        QCOMPARE(textOf("sheetTitle"), QStringLiteral("收款结果未知"));
        QVERIFY2(textOf("scanMessage").contains(QStringLiteral("收款记录")), qPrintable(textOf("scanMessage")));
        QVERIFY(!textOf("scanMessage").contains(QStringLiteral("没有扣款")));
        QVERIFY(!textOf("scanFailedHint").contains(QStringLiteral("没有扣款")));
        QTRY_COMPARE_WITH_TIMEOUT(paneTotal("已收"), QStringLiteral("¥2.00"), kStepMs);
        shoot("scan-answer-lost");
        tap("sheetCancel");
        QTRY_VERIFY_WITH_TIMEOUT(!item("scanFailed"), kStepMs);
        QCOMPARE(paneTotal("待收"), QStringLiteral("¥0.00"));

        tap("paneButton-payRecords");
        QQuickItem *list = waitFor("payRecordsList");
        QVERIFY(list);
        QTRY_COMPARE_WITH_TIMEOUT(list->property("count").toInt(), 1, kStepMs);
        shoot("scan-answer-lost-pay-records");
        tap("payRecordsClose");
        QTRY_VERIFY_WITH_TIMEOUT(!item("payRecordsList"), kStepMs);

        const QList<DishOrderPayRecord> records = QCoro::waitFor(backEnd.orders.payRecords(orderId));
        QCOMPARE(records.size(), 1);
        QCOMPARE(records.at(0).paymentMethod, QStringLiteral("wxpay"));
        QVERIFY(records.at(0).online);
        QVERIFY(near(records.at(0).amount, 2));
    }

    // The desk goes down while the customer confirms on the phone; the customer pays meanwhile.
    void waitingWechatPaymentSurvivesARestart()
    {
        startDesk();
        BackEndReader backEnd(m_server->baseUrl());
        backEnd.signIn(m_cashier);
        openRiceOrder(106);
        if (QTest::currentTestFailed())
            return;
        const qint64 orderId = pos()->state().order->id;

        tap("paneButton-pay");
        tap("method_wxpay");
        tap("sheetConfirm");
        QQuickItem *code = waitFor("scanCode");
        QVERIFY(code);
        QTRY_VERIFY(code->hasActiveFocus());
        ViewTest::typeText(window(), kConfirmingCode);
        QTest::keyClick(window(), Qt::Key_Return);
        QVERIFY(waitFor("scanUserPaying"));
        QTRY_VERIFY(item("scanUserPaying")->isVisible());
        shoot("wechat-waiting-before-restart");
        qint64 recordId = 0;
        for (const PendingPayment &noted : QCoro::waitFor(m_app->store->pendingPayments()))
            if (noted.orderId == orderId)
                recordId = noted.payRecordId;
        QVERIFY(recordId > 0);

        // Torn down as it stands, sheet and all; started again on what its storage holds.
        const QHash<QString, QString> stored = m_app->storage.values();
        stopDesk();
        startDesk(stored);
        tap(QStringLiteral("table-card-%1").arg(106));
        QTRY_VERIFY_WITH_TIMEOUT(pos()->state().order && pos()->state().order->id == orderId && !pos()->busy(),
                                 kStepMs);
        QCOMPARE(paneTotal("待收"), QStringLiteral("¥2.00"));

        // The customer finishes on the phone: the demo channel pays on its second status query.
        QCoro::waitFor(backEnd.orders.scanPayStatus(orderId, recordId));
        QCOMPARE(QCoro::waitFor(backEnd.orders.scanPayStatus(orderId, recordId)).payRecordStatus,
                 QStringLiteral("success"));

        // The cashier, seeing ¥2.00 owed, taps 收款: the waiting payment is asked after first,
        // and with nothing left to take no pay sheet follows.
        const qsizetype mark = noticeMark();
        QSignalSpy sheets(DialogService::instance(), &DialogService::opened);
        tap("paneButton-pay");
        QTRY_COMPARE_WITH_TIMEOUT(noticesSince(mark).size(), 1, kStepMs);
        const QString said = noticesSince(mark).first();
        QVERIFY2(said.contains(QStringLiteral("已到账")) && said.contains(QString::number(recordId)), qPrintable(said));
        QCOMPARE(paneTotal("待收"), QStringLiteral("¥0.00"));
        QCOMPARE(paneTotal("已收"), QStringLiteral("¥2.00"));
        QTRY_VERIFY_WITH_TIMEOUT(!pos()->busy(), kStepMs);
        QCOMPARE(sheets.size(), 0);
        shoot("wechat-asked-after-restart");
        QVERIFY(!item("paneButton-pay")->isEnabled());

        const QList<DishOrderPayRecord> records = QCoro::waitFor(backEnd.orders.payRecords(orderId));
        QCOMPARE(records.size(), 1);
        QCOMPARE(records.at(0).paymentMethod, QStringLiteral("wxpay"));
        QVERIFY(near(records.at(0).amount, 2));
        for (const PendingPayment &left : QCoro::waitFor(m_app->store->pendingPayments()))
            QVERIFY(left.orderId != orderId);
    }

    // ¥1.00 of the ¥2.00 order from the member's balance card, the answer dropped after the
    // back-end charged it: the sheet reads the order again, finds the charge and ends as done,
    // saying so. The card was charged once.
    void lostCardChargeAnswerIsReadBack()
    {
        startDesk();
        BackEndReader backEnd(m_server->baseUrl());
        backEnd.signIn(m_cashier);
        openRiceOrder(101);
        if (QTest::currentTestFailed())
            return;
        const qint64 orderId = pos()->state().order->id;
        const double balance = backEnd.cardBalance(kBalanceCard);
        QVERIFY(balance >= 1);
        backEnd.spoil("POST", "/card_charge", "drop");
        const qsizetype mark = noticeMark();

        tap("paneButton-chargeCard");
        QQuickItem *phone = waitFor("cardPhone");
        QVERIFY(phone);
        QTRY_VERIFY(phone->hasActiveFocus());
        ViewTest::typeText(window(), kMemberPhone);
        tap("cardSearch");
        tap(QStringLiteral("card_%1").arg(kBalanceCard));
        QTRY_COMPARE_WITH_TIMEOUT(textOf("cardAmount"), QStringLiteral("2.00"), kStepMs);
        typeAmount("1", "cardAmount");
        tap("sheetConfirm");
        QTRY_VERIFY_WITH_TIMEOUT(!item("cardPhone") && !pos()->busy(), kStepMs);
        const QString done = QStringLiteral("没收到核销结果，重新读取后确认已核销，本单待收 ¥1.00");
        QVERIFY2(noticesSince(mark).contains(done), qPrintable(noticesSince(mark).join(" | ")));
        QCOMPARE(paneTotal("待收"), QStringLiteral("¥1.00"));
        shoot("card-answer-lost");

        const QList<DishOrderPayRecord> records = QCoro::waitFor(backEnd.orders.payRecords(orderId));
        QCOMPARE(records.size(), 1);
        QCOMPARE(records.at(0).paymentMethod, QStringLiteral("card"));
        QVERIFY(near(records.at(0).amount, 1));
        QVERIFY(near(backEnd.cardBalance(kBalanceCard), balance - 1));
    }

    // ¥1.00 of a ¥2.00 cash payment refunded, the answer dropped after the back-end refunded it:
    // the sheet reads the order again, finds the refund and ends as done. One refund was made.
    void lostRefundAnswerIsReadBack()
    {
        startDesk();
        BackEndReader backEnd(m_server->baseUrl());
        backEnd.signIn(m_cashier);
        openRiceOrder(108);
        if (QTest::currentTestFailed())
            return;
        const qint64 orderId = pos()->state().order->id;
        // Paid in full and checked out, then taken up again as the order history hands it over.
        QCoro::waitFor(pos()->payments().pay(QStringLiteral("cash"), 2));
        QCoro::waitFor(pos()->orders().checkout());
        const DishOrder paid = QCoro::waitFor(backEnd.catalogue.order(orderId));
        QVERIFY2(paid.canRefund(), qPrintable(paid.status));
        pos()->tables().adoptTableOrder(paid);
        SnackBarService::instance()->hide();
        backEnd.spoil("POST", "/refund", "drop");
        const qsizetype mark = noticeMark();

        tap("paneButton-refund");
        QVERIFY(waitFor("refundAmount"));
        typeAmount("1", "refundAmount");
        tap("sheetConfirm");
        tap("confirmAccept");
        QTRY_VERIFY_WITH_TIMEOUT(!item("refundAmount") && !pos()->busy(), kStepMs);
        const QString done = QStringLiteral("没收到退款结果，重新读取后确认已退款，本单已收 ¥1.00");
        QVERIFY2(noticesSince(mark).contains(done), qPrintable(noticesSince(mark).join(" | ")));
        QCOMPARE(paneTotal("已收"), QStringLiteral("¥1.00"));
        shoot("refund-answer-lost");

        const QList<DishOrderPayRecord> records = QCoro::waitFor(backEnd.orders.payRecords(orderId));
        QCOMPARE(records.size(), 2);
        QVERIFY(near(records.at(0).amount + records.at(1).amount, 1));
        QVERIFY(near(std::min(records.at(0).amount, records.at(1).amount), -1));
    }

    // The open shift handed over with ¥198.50 counted, the answer dropped after the back-end
    // closed it: the sheet reads the shift again, finds it handed over and shows the handover.
    // The shift was closed once.
    void lostHandoverAnswerIsReadBack()
    {
        startDesk();
        BackEndReader backEnd(m_server->baseUrl());
        backEnd.signIn(m_cashier);
        const CurrentShift open = QCoro::waitFor(backEnd.settlement.currentShift());
        QVERIFY(open.hasActiveShift && open.shift && open.summary && open.summary->cashExpected);
        const bool balanced = near(*open.summary->cashExpected, 198.5);
        const qsizetype shiftsBefore = QCoro::waitFor(backEnd.settlement.dailyReport(std::nullopt)).shifts.size();
        backEnd.spoil("POST", "/close", "drop");
        const qsizetype mark = noticeMark();

        tap("businessMenu");
        tap("menuEntry-shift");
        QTRY_COMPARE_WITH_TIMEOUT(textOf("sheetTitle"), QStringLiteral("交班对账"), kStepMs);
        QQuickItem *cash = waitFor("shiftCash");
        QVERIFY(cash);
        QTRY_VERIFY_WITH_TIMEOUT(cash->hasActiveFocus(), kStepMs);
        ViewTest::typeText(window(), QStringLiteral("198.50"));
        tap("sheetConfirm");
        // An unbalanced drawer is asked about first.
        if (!balanced)
            tap("confirmAccept");
        QTRY_COMPARE_WITH_TIMEOUT(textOf("sheetTitle"), QStringLiteral("交班完成"), kStepMs);
        QTRY_VERIFY_WITH_TIMEOUT(!pos()->busy(), kStepMs);
        const QStringList told = noticesSince(mark);
        QVERIFY2(!told.isEmpty() && told.last().startsWith(QStringLiteral("没收到交班结果，重新读取后确认已交班")),
                 qPrintable(told.join(" | ")));
        shoot("shift-answer-lost");
        tap("sheetConfirm");
        QTRY_VERIFY_WITH_TIMEOUT(!item("sheetTitle"), kStepMs);

        QVERIFY(!QCoro::waitFor(backEnd.settlement.currentShift()).hasActiveShift);
        const DailyReport today = QCoro::waitFor(backEnd.settlement.dailyReport(std::nullopt));
        const auto handedOver = std::count_if(today.shifts.cbegin(), today.shifts.cend(), [&](const ShiftRecord &s) {
            return s.id == open.shift->id && !s.isOpen();
        });
        QCOMPARE(handedOver, 1);
        QCOMPARE(today.shifts.size(), shiftsBefore);
    }
};

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    MoneyEndToEnd test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_ui_money_e2e.moc"
