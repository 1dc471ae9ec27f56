// The order pane's member and room features end to end: canteen-devserver, the real window
// offscreen, the demo cashier signed in, and taps on the items themselves. An order charged in full
// to the demo member's stored-value card; one with the member's points deducted; one charged to
// hotel room 808; one with coupon CP2026A; one with the member, a coupon and points, paid and part
// refunded, its totals on the pane and in its detail; an order opened by the Douyin voucher
// DY12345678; and a room-service order for room 808 with a dish on it. Each time the dev back-end's
// order is read back and its amounts compared with what the desk shows. Pictures of the sheets are
// written when CANTEEN_SCREENSHOT_DIR is set (run it under xvfb-run).

#include "app_harness.h"
#include "dev_seed.h"
#include "dev_server_process.h"
#include "dev_terminal.h"
#include "view_test.h"
#include "window_driver.h"

#include "core/api/api_client.h"
#include "core/async/launch.h"
#include "core/platform/clock.h"
#include "core/platform/memory_secure_store.h"
#include "core/storage/session_store.h"
#include "data/repositories/auth_repository.h"
#include "data/repositories/canteen_repository.h"
#include "features/orders/history_detail_model.h"
#include "state/pos_members.h"
#include "state/pos_notifier.h"
#include "state/pos_orders.h"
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
const QString kMemberPhone = QStringLiteral("13800138001");

bool near(double a, double b)
{
    return std::abs(a - b) < 0.005;
}

// The demo shop's seed with the cashier allowed to refund and no newer version of the desk on
// offer (its prompt would cover the sheets).
bool writeSeed(const QString &path)
{
    QJsonObject seed = DevSeed::demo();
    DevSeed::grantCashier(seed, {"dish_order.refund"});
    DevSeed::noNewerVersion(seed);
    return DevSeed::write(path, seed);
}

// What the dev back-end holds, read on a terminal of its own.
struct BackEndReader : DevTerminal
{
    using DevTerminal::DevTerminal;
    DishOrder order(qint64 id) { return QCoro::waitFor(catalogue.order(id)); }
};

} // namespace

class CheckoutExtrasEndToEnd : public QObject, protected ViewTest::WindowDriver
{
    Q_OBJECT
private:
    ViewTest::WarningCatcher m_warnings;
    QTemporaryDir m_seeds;
    std::unique_ptr<DevServerProcess> m_server;
    std::unique_ptr<AppHarness> m_app;
    std::unique_ptr<BackEndReader> m_backEnd;

    QQuickWindow *window() const override { return m_app->window(); }
    PosNotifier *pos() const { return posProvider(); }
    // A notice of the workbench is put away before the next tap or picture, as its time running out
    // on the held clock would.
    void quiet() { SnackBarService::instance()->hide(); }
    void shoot(const QString &name)
    {
        quiet();
        WindowDriver::shoot(name);
    }
    // The window at that size, its order pane laid out again for it.
    void resizeTo(const QSize &size)
    {
        window()->resize(size);
        QTRY_VERIFY_WITH_TIMEOUT(item("orderPane"), kStepMs);
        QTRY_VERIFY_WITH_TIMEOUT(
            qAbs(item("orderPane")->mapToScene(QPointF(item("orderPane")->width(), 0)).x() - size.width()) < 1,
            kStepMs);
    }
    void settled() { QTRY_VERIFY_WITH_TIMEOUT(!pos()->booting() && !pos()->busy(), kStepMs); }
    void tapFeature(const QString &key)
    {
        quiet();
        tap("paneButton-" + key);
    }
    // Waits for the field to take the focus and types into it.
    void typeInto(const QString &field, const QString &text)
    {
        QQuickItem *target = waitFor(field);
        QVERIFY2(target, qPrintable(field));
        QTRY_VERIFY_WITH_TIMEOUT(target->hasActiveFocus(), kStepMs);
        ViewTest::typeText(window(), text);
    }
    // The sheet whose field is named has gone, and the workbench is done.
    void sheetClosed(const QString &field)
    {
        QTRY_VERIFY2_WITH_TIMEOUT(!item(field), qPrintable(SnackBarService::instance()->history().join(u'\n')),
                                  kStepMs);
        settled();
    }

    // Opens the table for 2 with one portion of each dish and sends it to the kitchen.
    void openOrderOnTable(qint64 tableId, const QStringList &dishes = {kDish})
    {
        settled();
        quiet();
        pos()->orders().closeOrder();
        tap(QStringLiteral("table-card-%1").arg(tableId));
        tap("tableOrderConfirm");
        QTRY_VERIFY_WITH_TIMEOUT(pos()->state().order && !pos()->busy(), kStepMs);
        for (int i = 0; i < dishes.size(); ++i) {
            tap(dishes.at(i));
            QTRY_VERIFY_WITH_TIMEOUT(lineCount() == i + 1 && !pos()->busy(), kStepMs);
            // The panes settle after the line's write (the held orders are read again) before
            // the next card is tapped.
            QTest::qWait(300);
        }
        quiet();
        tap("paneButton-confirm");
        tap("confirmAccept");
        QTRY_COMPARE_WITH_TIMEOUT(pos()->state().order->status, QStringLiteral("confirmed"), kStepMs);
        settled();
    }
    // What the desk shows of the current order is what the dev back-end holds.
    void matchesBackEnd(double notPay)
    {
        const DishOrder shown = *pos()->state().order;
        const DishOrder held = m_backEnd->order(shown.id);
        QVERIFY2(near(held.notPay, notPay), qPrintable(QString::number(held.notPay)));
        QVERIFY(near(shown.notPay, held.notPay));
        QVERIFY(near(shown.paidAmount, held.paidAmount));
        QVERIFY(near(shown.totalFee, held.totalFee));
    }

private slots:
    void initTestCase()
    {
        m_warnings.listen();
        QVERIFY(m_seeds.isValid());
        const QString seed = m_seeds.filePath(QStringLiteral("extras.json"));
        QVERIFY(writeSeed(seed));
        qputenv("CANTEEN_DEVSERVER_SEED", seed.toLocal8Bit());
        m_server = std::make_unique<DevServerProcess>();
        QVERIFY2(m_server->start(), qPrintable(m_server->error()));
        const QJsonObject cashier = m_server->seed().value("accounts").toArray().first().toObject();
        m_app = std::make_unique<AppHarness>(m_server->baseUrl());
        QVERIFY(m_app->start());
        QTRY_COMPARE(m_app->homeName(), QStringLiteral("loginPage"));
        typeAccount(cashier);
        QTRY_COMPARE_WITH_TIMEOUT(m_app->homeName(), QStringLiteral("posPage"), kStepMs);
        QVERIFY(waitFor(kDish));
        m_backEnd = std::make_unique<BackEndReader>(m_server->baseUrl());
        m_backEnd->signIn(cashier);
    }
    void cleanupTestCase()
    {
        m_backEnd.reset();
        m_app.reset();
        m_server.reset();
        const QString heard = m_warnings.take();
        QVERIFY2(heard.isEmpty(), qPrintable(heard));
    }

    // The member's cards found by phone; the stored-value card takes what is owed.
    void storedValueCard()
    {
        openOrderOnTable(102);
        const double owed = pos()->state().order->notPay;
        QVERIFY(owed > 0);
        tapFeature("chargeCard");
        QCOMPARE(textOf("cardsEmpty"), QStringLiteral("先查卡"));
        typeInto("cardPhone", kMemberPhone);
        tap("cardSearch");
        QTRY_VERIFY_WITH_TIMEOUT(pos()->state().cardResult && !pos()->state().queryingCards, kStepMs);
        qint64 balanceCard = 0;
        for (const UserCardOption &card : pos()->state().cardResult->cards)
            if (card.needsAmount())
                balanceCard = card.id;
        QVERIFY(balanceCard > 0);
        tap(QStringLiteral("card_%1").arg(balanceCard));
        QTRY_COMPARE_WITH_TIMEOUT(textOf("cardAmount"), QString::number(owed, 'f', 2), kStepMs);
        shoot("e2e-card-charge");
        tap("sheetConfirm");
        sheetClosed("cardPhone");
        QTRY_VERIFY_WITH_TIMEOUT(near(pos()->state().order->notPay, 0), kStepMs);
        matchesBackEnd(0);
    }

    // The member attached, then "全部" of the points: the back-end caps them at what is owed.
    void points()
    {
        openOrderOnTable(104);
        pos()->members().searchMembers(kMemberPhone);
        QTRY_VERIFY_WITH_TIMEOUT(!pos()->state().members.isEmpty(), kStepMs);
        const CanteenMember member = pos()->state().members.first();
        QCoro::waitFor(pos()->members().attachMember(member));
        QVERIFY(pos()->state().order->member);
        const double owed = pos()->state().order->notPay;
        QVERIFY(owed > 1);
        tapFeature("deductPoints");
        QVERIFY(waitFor("pointsField"));
        QCOMPARE(textOf("pointsMember"), QStringLiteral("张伟"));
        tap("pointsAll");
        QTRY_COMPARE_WITH_TIMEOUT(textOf("sheetConfirm"),
                                  QStringLiteral("确认抵扣 %1 积分").arg(pos()->state().order->member->memberPoint),
                                  kStepMs);
        shoot("e2e-points");
        tap("sheetConfirm");
        sheetClosed("pointsField");
        // 100 points a yuan, capped at what was owed.
        QTRY_VERIFY_WITH_TIMEOUT(near(pos()->state().order->notPay, 0), kStepMs);
        matchesBackEnd(0);
    }

    void roomCharge()
    {
        openOrderOnTable(105);
        tapFeature("roomCharge");
        QTRY_VERIFY_WITH_TIMEOUT(!pos()->state().loadingRooms && !pos()->state().rooms.isEmpty(), kStepMs);
        qint64 room808 = 0;
        for (const RoomOption &room : pos()->state().rooms)
            if (room.roomNumber == QLatin1String("808"))
                room808 = room.id;
        QVERIFY(room808 > 0);
        tap(QStringLiteral("room_%1").arg(room808));
        QTRY_VERIFY_WITH_TIMEOUT(textOf("sheetConfirm").startsWith(QStringLiteral("确认挂账 ¥")), kStepMs);
        shoot("e2e-room-charge");
        tap("sheetConfirm");
        sheetClosed("roomChargeAmount");
        QTRY_VERIFY_WITH_TIMEOUT(near(pos()->state().order->notPay, 0), kStepMs);
        matchesBackEnd(0);
    }

    // CP2026A takes 10 off an order of at least 50 (24 + 28 here).
    void coupon()
    {
        openOrderOnTable(106, {kDish, QStringLiteral("dish-card-1004")});
        const double owed = pos()->state().order->notPay;
        QVERIFY2(owed >= 50,
                 qPrintable(QString::number(owed) + " on order " + QString::number(pos()->state().order->id)));
        tapFeature("redeemCoupon");
        typeInto("couponCode", QStringLiteral("CP2026A"));
        tap("couponVerify");
        QTRY_VERIFY_WITH_TIMEOUT(item("couponPreview"), kStepMs);
        QCOMPARE(textOf("sheetConfirm"), QStringLiteral("确认核销 -¥10.00"));
        shoot("e2e-coupon");
        tap("sheetConfirm");
        sheetClosed("couponCode");
        QTRY_VERIFY_WITH_TIMEOUT(near(pos()->state().order->notPay, owed - 10), kStepMs);
        matchesBackEnd(owed - 10);
    }

    // A member, coupon CP2026B (5 off) and 300 points (3 off), paid in cash, then 10.00 refunded:
    // the pane names the coupon and points together as 其他优惠 and the refund as 已退, and the
    // order detail shows the same lines; each adds up to 应收 and 应收 to what stayed collected,
    // went back and is owed.
    void memberCouponPointsAndRefund()
    {
        openOrderOnTable(108, {kDish, QStringLiteral("dish-card-1004")});
        pos()->members().searchMembers(kMemberPhone);
        QTRY_VERIFY_WITH_TIMEOUT(!pos()->state().members.isEmpty(), kStepMs);
        QCoro::waitFor(pos()->members().attachMember(pos()->state().members.first()));
        QVERIFY(pos()->state().order->member);
        settled();
        tapFeature("redeemCoupon");
        typeInto("couponCode", QStringLiteral("CP2026B"));
        tap("couponVerify");
        QTRY_VERIFY_WITH_TIMEOUT(item("couponPreview"), kStepMs);
        tap("sheetConfirm");
        sheetClosed("couponCode");
        tapFeature("deductPoints");
        QQuickItem *points = waitFor("pointsField");
        QVERIFY(points);
        QTRY_VERIFY_WITH_TIMEOUT(points->hasActiveFocus(), kStepMs);
        QTest::keyClick(window(), Qt::Key_A, Qt::ControlModifier);
        ViewTest::typeText(window(), QStringLiteral("300"));
        QTRY_COMPARE_WITH_TIMEOUT(textOf("sheetConfirm"), QStringLiteral("确认抵扣 300 积分"), kStepMs);
        tap("sheetConfirm");
        sheetClosed("pointsField");
        QCOMPARE(paneTotal(QStringLiteral("其他优惠")), QStringLiteral("¥-8.00"));

        const QString tableCard = QStringLiteral("table-card-108");
        QCOMPARE(item(tableCard)->property("secondLine").toString(), QStringLiteral("用餐中"));
        quiet();
        tap("paneButton-pay");
        QVERIFY(waitFor("payAmount"));
        tap("method_cash");
        tap("sheetConfirm");
        sheetClosed("payAmount");
        QTRY_COMPARE_WITH_TIMEOUT(pos()->state().order->status, QStringLiteral("checkouted"), kStepMs);
        // Paid in full, the table's card follows without a tap on 刷新.
        QTRY_COMPARE_WITH_TIMEOUT(item(tableCard)->property("secondLine").toString(), QStringLiteral("待清台"),
                                  kStepMs);
        tapFeature("refund");
        QQuickItem *amount = waitFor("refundAmount");
        QVERIFY(amount);
        QTRY_VERIFY_WITH_TIMEOUT(amount->hasActiveFocus(), kStepMs);
        QTest::keyClick(window(), Qt::Key_A, Qt::ControlModifier);
        ViewTest::typeText(window(), QStringLiteral("10"));
        tap("sheetConfirm");
        tap("confirmAccept");
        sheetClosed("refundAmount");

        const DishOrder held = m_backEnd->order(pos()->state().order->id);
        const QString receivable = QStringLiteral("¥%1").arg(held.totalFee, 0, 'f', 2);
        QTRY_COMPARE_WITH_TIMEOUT(paneTotal(QStringLiteral("已退")), QStringLiteral("¥10.00"), kStepMs);
        QCOMPARE(paneTotal(QStringLiteral("其他优惠")), QStringLiteral("¥-8.00"));
        QCOMPARE(paneTotal(QStringLiteral("应收")), receivable);
        QCOMPARE(paneTotal(QStringLiteral("已收")), QStringLiteral("¥%1").arg(held.totalFee - 10, 0, 'f', 2));
        QCOMPARE(paneTotal(QStringLiteral("待收")), QStringLiteral("¥0.00"));
        matchesBackEnd(0);
        const QSize size = window()->size();
        for (const QSize at : {QSize(1366, 768), QSize(1024, 768)}) {
            resizeTo(at);
            checkLayout();
            shoot(QStringLiteral("e2e-pane-member-coupon-points-refund-%1").arg(at.width()));
        }

        launchTask(showHistoryOrderDetail(held.id, pos()), QStringLiteral("order detail"));
        QVERIFY(waitFor("historyDetailHead"));
        QTRY_COMPARE_WITH_TIMEOUT(textOf(QStringLiteral("historyDetailSum-已退")), QStringLiteral("¥10.00"), kStepMs);
        QCOMPARE(textOf(QStringLiteral("historyDetailSum-其他优惠")), QStringLiteral("¥-8.00"));
        QCOMPARE(textOf(QStringLiteral("historyDetailSum-应收")), receivable);
        for (const QSize at : {QSize(1366, 768), QSize(1024, 768)}) {
            resizeTo(at);
            checkLayout();
            shoot(QStringLiteral("e2e-detail-member-coupon-points-refund-%1").arg(at.width()));
        }
        tap("historyDetailClose");
        QTRY_VERIFY_WITH_TIMEOUT(!item("historyDetailHead"), kStepMs);
        resizeTo(size);
    }

    // The Douyin voucher opens an order of its own, which becomes the current one.
    void voucher()
    {
        settled();
        const qint64 before = pos()->state().order ? pos()->state().order->id : 0;
        tapFeature("redeemVoucher");
        QVERIFY(waitFor("voucherCode"));
        tap("source_douyin");
        typeInto("voucherCode", QStringLiteral("DY12345678"));
        tap("voucherLookup");
        QTRY_VERIFY_WITH_TIMEOUT(item("voucherPreview"), kStepMs);
        const QString total = textOf("voucherTotal");
        shoot("e2e-voucher");
        tap("sheetConfirm");
        sheetClosed("voucherCode");
        QTRY_VERIFY_WITH_TIMEOUT(pos()->state().order && pos()->state().order->id != before, kStepMs);
        const DishOrder made = m_backEnd->order(pos()->state().order->id);
        QCOMPARE(QStringLiteral("订单金额 ¥") + QString::number(made.totalFee, 'f', 2), total);
        matchesBackEnd(made.notPay);
    }

    // A room-service order for room 808, a dish added to it.
    void roomService()
    {
        settled();
        tapFeature("roomService");
        QTRY_VERIFY_WITH_TIMEOUT(!pos()->state().loadingRooms && !pos()->state().rooms.isEmpty(), kStepMs);
        qint64 room808 = 0;
        for (const RoomOption &room : pos()->state().rooms)
            if (room.roomNumber == QLatin1String("808"))
                room808 = room.id;
        tap(QStringLiteral("room_%1").arg(room808));
        tap("roomServiceRemark");
        typeInto("roomServiceRemark", QStringLiteral("11:30"));
        QTRY_COMPARE_WITH_TIMEOUT(textOf("sheetConfirm"), QStringLiteral("开送餐单"), kStepMs);
        shoot("e2e-room-service");
        tap("sheetConfirm");
        sheetClosed("roomServiceRemark");
        QCOMPARE(pos()->state().order->orderType, QStringLiteral("room_service"));
        quiet();
        tap(kDish);
        QTRY_VERIFY_WITH_TIMEOUT(lineCount() == 1 && !pos()->busy(), kStepMs);
        const DishOrder held = m_backEnd->order(pos()->state().order->id);
        QCOMPARE(held.orderType, QStringLiteral("room_service"));
        QCOMPARE(held.dishOrderItems.size(), 1);
        QCOMPARE(held.remark, QStringLiteral("11:30"));
        QVERIFY(near(pos()->state().order->totalFee, held.totalFee));
    }
};

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    CheckoutExtrasEndToEnd test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_ui_checkout_extras_e2e.moc"
