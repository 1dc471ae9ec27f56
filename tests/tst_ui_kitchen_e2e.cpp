// The kitchen board end to end: canteen-devserver, the real window offscreen, the demo cashier
// signed in, and taps on the items themselves. A takeaway order of two cups is sent to the
// kitchen; "刷新" counts it on the "出餐看板" badge; on the board one cup is made, then the whole
// order is handed out and its number called (through a scripted speech engine, twice); closing
// the board reads the badge again, one order fewer. A line handed out on its own offers no 出餐
// any more. The dev back-end's board is read back.
// Pictures of the board are written when CANTEEN_SCREENSHOT_DIR is set (run it under xvfb-run).

#include "app_harness.h"
#include "dev_server_process.h"
#include "dev_terminal.h"
#include "scripted_speech_engine.h"
#include "view_test.h"
#include "window_driver.h"

#include "core/platform/memory_secure_store.h"
#include "core/registry/registry.h"
#include "core/voice/pickup_voice.h"
#include "core/voice/voice_preference.h"
#include "data/repositories/auth_repository.h"
#include "state/kds_notifier.h"
#include "state/pos_notifier.h"
#include "ui/snack_bar_service.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <algorithm>

#include <QCoro/QCoroTask>

using ViewTest::AppHarness;

namespace {

const QString kDish = QStringLiteral("dish-card-1002");

} // namespace

class KitchenEndToEnd : public QObject, protected ViewTest::WindowDriver
{
    Q_OBJECT
private:
    ViewTest::WarningCatcher m_warnings;
    DevServerProcess m_server;
    std::unique_ptr<AppHarness> m_app;
    // Nothing reaches a loudspeaker; the voice switch lives in memory.
    ScriptedSpeechEngine m_speech;
    MemorySecureStore m_voiceStorage;
    SecureVoicePreference m_voicePreference{&m_voiceStorage};

    QQuickWindow *window() const override { return m_app->window(); }
    // A notice still shown is put away before the picture (the desk's clock stands still here).
    void shoot(const QString &name)
    {
        SnackBarService::instance()->hide();
        WindowDriver::shoot(name);
    }
    // The count on the menu's "出餐看板" entry, 0 while it shows none.
    int badge() const
    {
        QQuickItem *found = item(QStringLiteral("menuEntryBadge-kds"));
        return found && found->isVisible() ? found->property("count").toInt() : 0;
    }

private slots:
    void initTestCase()
    {
        m_warnings.listen();
        Registry::instance().put(QStringLiteral("speechEngineProvider"), Registry::Scope::Process, &m_speech);
        Registry::instance().put(QStringLiteral("voicePreferenceProvider"), Registry::Scope::Process,
                                 &m_voicePreference);
        QVERIFY2(m_server.start(), qPrintable(m_server.error()));
    }
    void cleanupTestCase()
    {
        m_app.reset();
        Registry::instance().put(QStringLiteral("speechEngineProvider"), Registry::Scope::Process, nullptr);
        Registry::instance().put(QStringLiteral("voicePreferenceProvider"), Registry::Scope::Process, nullptr);
        const QString heard = m_warnings.take();
        QVERIFY2(heard.isEmpty(), qPrintable(heard));
    }

    void sendMakeOneCupHandOutAndCall()
    {
        const QJsonObject cashier = m_server.seed().value("accounts").toArray().first().toObject();
        m_app = std::make_unique<AppHarness>(m_server.baseUrl());
        QVERIFY(m_app->start());
        QTRY_COMPARE(m_app->homeName(), QStringLiteral("loginPage"));
        typeAccount(cashier);
        QTRY_COMPARE_WITH_TIMEOUT(m_app->homeName(), QStringLiteral("posPage"), kStepMs);
        PosNotifier *pos = posProvider();
        QTRY_VERIFY_WITH_TIMEOUT(!pos->booting() && !pos->busy(), kStepMs);

        DevTerminal backEnd(m_server.baseUrl());
        backEnd.signIn(cashier);
        const qint64 ordersBefore = QCoro::waitFor(backEnd.orders.kdsBoard(QStringLiteral("todo"))).todoOrderCount;

        // A dish tapped with no order opens a takeaway order; a second cup; sent to the kitchen.
        tap(kDish);
        QTRY_VERIFY_WITH_TIMEOUT(lineCount() == 1 && pos->state().order && !pos->busy(), kStepMs);
        const qint64 orderId = pos->state().order->id;
        const qint64 lineId = pos->state().order->dishOrderItems.first().id;
        const QString dishName = pos->state().order->dishOrderItems.first().dishName;
        tap(QStringLiteral("line-plus-%1").arg(lineId));
        QTRY_VERIFY_WITH_TIMEOUT(pos->state().order->dishOrderItems.first().quantity == 2 && !pos->busy(), kStepMs);
        QTest::qWait(300);
        tap("paneButton-confirm");
        tap("confirmAccept");
        QTRY_COMPARE_WITH_TIMEOUT(pos->state().order->status, QStringLiteral("confirmed"), kStepMs);
        QTRY_VERIFY(!pos->busy());

        // "刷新" reads the badge: the new order counts.
        tap("moreMenu");
        tap("menuEntry-refresh");
        KdsNotifier *kds = kdsProvider();
        QTRY_COMPARE_WITH_TIMEOUT(kds->state().todoOrderCount, ordersBefore + 1, kStepMs);
        QTRY_VERIFY_WITH_TIMEOUT(!pos->booting(), kStepMs);
        tap("ordersMenu");
        QTRY_COMPARE_WITH_TIMEOUT(badge(), int(ordersBefore + 1), kStepMs);

        // The board: the order's card, one cup made in per-cup mode.
        tap("menuEntry-kds");
        const QString card = QStringLiteral("kdsOrder-%1").arg(orderId);
        QVERIFY(waitFor(card));
        // The newest order is at the end of the list: scrolled to, as the cashier would.
        const auto &orders = kds->state().board->orders;
        const auto at = std::find_if(orders.cbegin(), orders.cend(),
                                     [orderId](const KdsOrder &order) { return order.orderId == orderId; });
        QVERIFY(at != orders.cend());
        const int row = int(at - orders.cbegin());
        QVERIFY(QMetaObject::invokeMethod(item("kdsOrders"), "positionViewAtIndex", Q_ARG(int, row),
                                          Q_ARG(int, 4 /* ListView.Contain */)));
        tap(QStringLiteral("kdsExpand-%1").arg(orderId));
        QVERIFY(QMetaObject::invokeMethod(item("kdsOrders"), "positionViewAtIndex", Q_ARG(int, row),
                                          Q_ARG(int, 4 /* ListView.Contain */)));
        tap(QStringLiteral("kdsIncrement-%1Outlined").arg(lineId));
        QTRY_COMPARE_WITH_TIMEOUT(SnackBarService::instance()->text(), dishName + QStringLiteral(" 已完成 1/2 杯"),
                                  kStepMs);
        QTRY_VERIFY_WITH_TIMEOUT(!kds->state().busyItemId && !kds->reading(), kStepMs);
        QVERIFY(m_speech.begun.isEmpty());
        shoot("kitchen-board-one-cup-made");
        checkAccessible();

        // The whole order handed out: the count in the notice, the number called twice.
        QString called;
        for (const auto &order : kds->state().board->orders)
            if (order.orderId == orderId)
                called = order.pickupNo.trimmed();
        QVERIFY(!called.isEmpty());
        tap(QStringLiteral("kdsPickUpOrder-%1Button").arg(orderId));
        QTRY_VERIFY_WITH_TIMEOUT(SnackBarService::instance()->text().startsWith(QStringLiteral("已出餐 1 份，取餐号 ")),
                                 kStepMs);
        QTRY_COMPARE_WITH_TIMEOUT(m_speech.spoken.size(), 2, kStepMs);
        QCOMPARE(m_speech.spoken.first(), PickupVoice::sentenceFor(called));
        QCOMPARE(m_speech.spoken.last(), m_speech.spoken.first());
        QTRY_VERIFY_WITH_TIMEOUT(!item(card), kStepMs);

        // Closed: the badge is read again, one order fewer.
        tap("sheetConfirm");
        QTRY_VERIFY_WITH_TIMEOUT(!item("kdsOrders"), kStepMs);
        QTRY_COMPARE_WITH_TIMEOUT(kds->state().todoOrderCount, ordersBefore, kStepMs);

        // The dev back-end: the order is off the "待出餐" board and on today's "已出餐" one.
        const KdsBoard todo = QCoro::waitFor(backEnd.orders.kdsBoard(QStringLiteral("todo")));
        const KdsBoard done = QCoro::waitFor(backEnd.orders.kdsBoard(QStringLiteral("done")));
        const auto listed = [orderId](const KdsBoard &board) {
            return std::any_of(board.orders.cbegin(), board.orders.cend(),
                               [orderId](const KdsOrder &order) { return order.orderId == orderId; });
        };
        QVERIFY(!listed(todo));
        QVERIFY(listed(done));
        QCOMPARE(todo.todoOrderCount, ordersBefore);
    }

    // A takeaway of two dishes sent to the kitchen at another terminal: one line handed out on its
    // own offers no 出餐 any more, while its card stays for the other line, which still does.
    void aHandedOutLineOffersNoPickUp()
    {
        const QJsonObject cashier = m_server.seed().value("accounts").toArray().first().toObject();
        if (!m_app) {
            m_app = std::make_unique<AppHarness>(m_server.baseUrl());
            QVERIFY(m_app->start());
            QTRY_COMPARE(m_app->homeName(), QStringLiteral("loginPage"));
            typeAccount(cashier);
            QTRY_COMPARE_WITH_TIMEOUT(m_app->homeName(), QStringLiteral("posPage"), kStepMs);
        }
        DevTerminal backEnd(m_server.baseUrl());
        backEnd.signIn(cashier);
        DishOrder order = QCoro::waitFor(backEnd.orders.openPickup(QString()));
        QCoro::waitFor(backEnd.orders.addItem(order.id, std::nullopt, 1002));
        QCoro::waitFor(backEnd.orders.addItem(order.id, std::nullopt, 1004));
        QCoro::waitFor(backEnd.orders.confirm(order.id));
        order = QCoro::waitFor(backEnd.catalogue.order(order.id));
        QCOMPARE(order.dishOrderItems.size(), 2);
        const DishOrderItem first = order.dishOrderItems.at(0);
        const qint64 second = order.dishOrderItems.at(1).id;
        const auto shown = [this](const QString &name) {
            QQuickItem *found = item(name);
            return found && found->isVisible();
        };
        const auto pickUp = [](qint64 line) { return QStringLiteral("kdsPickUpItem-%1Outlined").arg(line); };

        tap("ordersMenu");
        tap("menuEntry-kds");
        const QString card = QStringLiteral("kdsOrder-%1").arg(order.id);
        QVERIFY(waitFor(card));
        KdsNotifier *kds = kdsProvider();
        QTRY_VERIFY_WITH_TIMEOUT(!kds->reading(), kStepMs);
        const auto &orders = kds->state().board->orders;
        const auto at = std::find_if(orders.cbegin(), orders.cend(),
                                     [&order](const KdsOrder &listed) { return listed.orderId == order.id; });
        QVERIFY(at != orders.cend());
        const int row = int(at - orders.cbegin());
        QVERIFY(QMetaObject::invokeMethod(item("kdsOrders"), "positionViewAtIndex", Q_ARG(int, row),
                                          Q_ARG(int, 4 /* ListView.Contain */)));
        tap(QStringLiteral("kdsExpand-%1").arg(order.id));
        QVERIFY(QMetaObject::invokeMethod(item("kdsOrders"), "positionViewAtIndex", Q_ARG(int, row),
                                          Q_ARG(int, 4 /* ListView.Contain */)));
        QTRY_VERIFY(shown(pickUp(first.id)) && shown(pickUp(second)));
        tap(pickUp(first.id));
        QTRY_COMPARE_WITH_TIMEOUT(SnackBarService::instance()->text(), first.dishName + QStringLiteral(" 已出餐"),
                                  kStepMs);
        QTRY_VERIFY_WITH_TIMEOUT(!kds->state().busyItemId && !kds->reading(), kStepMs);
        QVERIFY(shown(card));
        QTRY_VERIFY(!shown(pickUp(first.id)));
        QVERIFY(shown(pickUp(second)));
        checkAccessible();
        shoot("kitchen-board-line-handed-out");

        tap("sheetConfirm");
        QTRY_VERIFY_WITH_TIMEOUT(!item("kdsOrders"), kStepMs);
        const DishOrder held = QCoro::waitFor(backEnd.catalogue.order(order.id));
        QCOMPARE(held.dishOrderItems.at(0).status, QStringLiteral("pick_up"));
        QCOMPARE(held.dishOrderItems.at(1).status, QStringLiteral("cooking"));
    }
};

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    KitchenEndToEnd test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_ui_kitchen_e2e.moc"
