// The workbench's top bar, dish sheets, held-orders box and shop switch end to end: canteen-devserver,
// the real window offscreen, taps on the items themselves. Noodles with two options changed and a
// work meal completed on their sheets land on a takeaway order opened by the first tap; the order
// is put aside and picked up again from the box through the top bar, and the dev back-end holds
// the lines with the chosen values. Then the shop chip: refused to the cashier, a sub-shop switch
// for the manager. Pictures of the states on the way are written when CANTEEN_SCREENSHOT_DIR is
// set (run it under xvfb-run).

#include "app_harness.h"
#include "dev_server_process.h"
#include "dev_terminal.h"
#include "view_test.h"
#include "window_driver.h"

#include "core/api/api_client.h"
#include "core/platform/clock.h"
#include "core/platform/memory_secure_store.h"
#include "core/storage/session_store.h"
#include "data/permission/permissions.h"
#include "data/repositories/auth_repository.h"
#include "data/repositories/canteen_repository.h"
#include "state/kds_notifier.h"
#include "state/pos_notifier.h"
#include "state/takeout_notifier.h"
#include "ui/dialog_request.h"
#include "ui/dialog_service.h"
#include "ui/snack_bar_service.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <QCoro/QCoroTask>

using ViewTest::AppHarness;

namespace {
// 牛肉面: size 2003 (小碗 18 / 大碗 22) and spice 2004; 工作餐: a set meal of 荤菜 4012 (default
// 1015), 素菜 4013 (one or two, no default; 1009 costs 2 more) and 主食 4014 (default 1023).
constexpr qint64 kNoodles = 1034;
constexpr qint64 kWorkMeal = 1061;
} // namespace

// A step whose failure ends the test at once (a helper's QVERIFY only leaves the helper).
#define CHECKED(step)                                                                                                  \
    do {                                                                                                               \
        step;                                                                                                          \
        if (QTest::currentTestFailed())                                                                                \
            return;                                                                                                    \
    } while (false)

class PosSheetsEndToEnd : public QObject, protected ViewTest::WindowDriver
{
    Q_OBJECT
private:
    ViewTest::WarningCatcher m_warnings;
    DevServerProcess m_server;
    std::unique_ptr<AppHarness> m_app;

    QQuickWindow *window() const override { return m_app->window(); }
    QJsonObject account(int index) const { return m_server.seed().value("accounts").toArray().at(index).toObject(); }
    void signIn(const QJsonObject &who)
    {
        QTRY_COMPARE_WITH_TIMEOUT(m_app->homeName(), QStringLiteral("loginPage"), 20000);
        typeAccount(who);
        QTRY_COMPARE_WITH_TIMEOUT(m_app->homeName(), QStringLiteral("posPage"), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!posProvider()->booting() && !posProvider()->busy(), 20000);
    }
    // Opens a menu of the top bar and waits until the entry shows.
    void openMenu(const QString &menu, const QString &entry)
    {
        tap(menu);
        QVERIFY2(waitFor(entry), qPrintable(entry));
    }
    // The snack bar times itself on the app clock, which the harness holds still (moving it would
    // also start the update check): a notice in the way is put away as its time running out would.
    void letTheNoticeGo() { SnackBarService::instance()->hide(); }
    // Taps a category chip, then the dish card once its group has scrolled into the list's view.
    void tapDish(qint64 categoryId, qint64 dishId)
    {
        tap(QStringLiteral("dish-category-chip-%1").arg(categoryId));
        const QString name = QStringLiteral("dish-card-%1").arg(dishId);
        QQuickItem *list = waitFor(QStringLiteral("dishGroups"));
        QVERIFY(list);
        const auto inView = [&] {
            QQuickItem *card = item(name);
            if (!card)
                return false;
            const QRectF view = list->mapRectToScene(QRectF(0, 0, list->width(), list->height()));
            const QRectF shown = card->mapRectToScene(QRectF(0, 0, card->width(), card->height()));
            return view.contains(shown) && !list->property("moving").toBool();
        };
        QTRY_VERIFY_WITH_TIMEOUT(inView(), 20000);
        // The last dishes sit under the snack bar: the cashier waits for the notice to go.
        letTheNoticeGo();
        tap(name);
    }

private slots:
    void initTestCase() { QVERIFY2(m_server.start(), qPrintable(m_server.error())); }

    void sheetsHoldsAndTheShopSwitchByTaps()
    {
        m_app = std::make_unique<AppHarness>(m_server.baseUrl());
        QVERIFY(m_app->start());
        CHECKED(signIn(account(0)));
        PosNotifier *pos = posProvider();

        // The bar over the workbench: the shop's two open orders and its four takeaways paid and
        // waiting for 结账 are held, and "订单" counts them with the paid takeout orders waiting,
        // read once the page is up.
        const int held = 6;
        QVERIFY(waitFor("topBar"));
        QCOMPARE(pos->state().holds.size(), held);
        QTRY_VERIFY_WITH_TIMEOUT(takeoutProvider()->state().waitingCount > 0, 20000);
        const int takeoutWaiting = int(takeoutProvider()->state().waitingCount);
        QTRY_COMPARE(item("ordersMenuBadge")->property("count").toInt(), held + takeoutWaiting);
        QTRY_COMPARE(textOf("contextLabel"), QStringLiteral("禾岚记一食堂 · 一号窗口 · 林晓"));
        CHECKED(shoot("page-top-bar"));

        // Each menu; entries whose screens are not here yet open nothing. The shift entry opens the
        // shift sheet over the seeded open shift, and the history entry the order history, each
        // put away again.
        CHECKED(openMenu("businessMenu", "menuEntry-shift"));
        CHECKED(shoot("page-business-menu"));
        CHECKED(tap("menuEntry-shift"));
        QTRY_VERIFY(!item("menuEntry-shift"));
        QTRY_COMPARE_WITH_TIMEOUT(textOf("sheetTitle"), QStringLiteral("交班对账"), 20000);
        CHECKED(tap("sheetCancel"));
        QTRY_VERIFY_WITH_TIMEOUT(!item("sheetTitle"), 20000);
        CHECKED(openMenu("ordersMenu", "menuEntry-holds"));
        QCOMPARE(item("menuEntryBadge-holds")->property("count").toInt(), held);
        CHECKED(shoot("page-orders-menu"));
        CHECKED(tap("menuEntry-history"));
        QVERIFY(waitFor("historyList"));
        CHECKED(tap("sheetConfirm"));
        QTRY_VERIFY_WITH_TIMEOUT(!item("historyList"), 20000);
        CHECKED(openMenu("moreMenu", "menuEntry-logout"));
        QCOMPARE(textOf("menuEntry-fullscreen"), QStringLiteral("全屏"));
        CHECKED(shoot("page-more-menu"));
        CHECKED(tap("menuEntry-refresh"));
        QTRY_VERIFY(!item("menuEntry-refresh"));
        QTRY_VERIFY_WITH_TIMEOUT(!pos->booting() && !pos->busy(), 20000);
        QTest::qWait(300);
        QVERIFY(DialogService::instance()->openRequests().isEmpty());
        QVERIFY(!pos->state().order);

        // Noodles: the large bowl (its own price) and medium spice instead of the first values.
        CHECKED(tapDish(5, kNoodles));
        CHECKED(tap("spec-option-2003-3010"));
        CHECKED(tap("spec-option-2004-3013"));
        QTRY_COMPARE(textOf("specSubtotal"), QStringLiteral("小计 ¥22.00"));
        CHECKED(shoot("page-spec-sheet"));
        CHECKED(tap("sheetConfirm"));
        QTRY_VERIFY(!item("specSheet"));
        // Without a current order the tap opened a takeaway order for the dish.
        QTRY_COMPARE_WITH_TIMEOUT(lineCount(), 1, 20000);
        QTRY_VERIFY(pos->state().order && !pos->busy());
        const qint64 orderId = pos->state().order->id;
        QCOMPARE(pos->state().order->orderType, QStringLiteral("pickup"));

        // The work meal: its vegetables start as the first two; both unpicked, the sheet waits;
        // the one with a surcharge completes it.
        CHECKED(tapDish(8, kWorkMeal));
        QQuickItem *confirm = waitFor("sheetConfirm");
        QVERIFY(confirm);
        CHECKED(tap("combo-option-4013-1007"));
        CHECKED(tap("combo-option-4013-1014"));
        QTRY_COMPARE(confirm->property("text").toString(), QStringLiteral("请先完成必选项"));
        QVERIFY(!confirm->isEnabled());
        CHECKED(tap("combo-option-4013-1009"));
        QTRY_VERIFY(confirm->isEnabled());
        QCOMPARE(textOf("combo-total"), QStringLiteral("¥20.00"));
        CHECKED(shoot("page-combo-sheet"));
        CHECKED(tap("sheetConfirm"));
        QTRY_VERIFY(!item("comboSheet"));
        QTRY_COMPARE_WITH_TIMEOUT(lineCount(), 2, 20000);
        QTRY_VERIFY(!pos->busy());
        QCOMPARE(pos->state().order->id, orderId);

        // Put aside: one more held now. The order pane's box is closed again; the top bar's picks the
        // order up.
        CHECKED(tap("closeOrder"));
        QVERIFY(waitFor("emptyOrder"));
        CHECKED(tap("openHolds"));
        QVERIFY(waitFor(QStringLiteral("hold-%1").arg(orderId)));
        QCOMPARE(textOf("holdsCount"), QStringLiteral("%1 单").arg(held + 1));
        CHECKED(tap("holdsClose"));
        QTRY_VERIFY(!item("holdsBox"));
        QVERIFY(!pos->state().order);
        // "订单" also counts the kitchen board's orders, read by "刷新" above.
        QVERIFY(kdsProvider()->state().todoOrderCount > 0);
        QTRY_COMPARE(item("ordersMenuBadge")->property("count").toInt(),
                     held + 1 + int(kdsProvider()->state().todoOrderCount) + takeoutWaiting);
        CHECKED(openMenu("ordersMenu", "menuEntry-holds"));
        CHECKED(tap("menuEntry-holds"));
        QVERIFY(waitFor(QStringLiteral("hold-%1").arg(orderId)));
        CHECKED(shoot("page-holds-box"));
        CHECKED(tap(QStringLiteral("hold-%1").arg(orderId)));
        QTRY_VERIFY(!item("holdsBox"));
        QTRY_VERIFY_WITH_TIMEOUT(pos->state().order && pos->state().order->id == orderId, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(lineCount(), 2, 20000);

        // What the dev back-end holds: the lines with the values chosen on the sheets.
        DevTerminal backEnd(m_server.baseUrl());
        backEnd.signIn(account(0));
        const DishOrder stored = QCoro::waitFor(backEnd.catalogue.order(orderId));
        const QList<DishOrderItem> lines = stored.activeItems();
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines.at(0).dishId, kNoodles);
        QCOMPARE(lines.at(0).attributeValueIds, QList<qint64>({3010, 3013}));
        QCOMPARE(lines.at(0).price, 22.0);
        QCOMPARE(lines.at(1).dishId, kWorkMeal);
        const QList<ComboSelection> picks{{4012, {1015}}, {4013, {1009}}, {4014, {1023}}};
        QCOMPARE(lines.at(1).comboSelections(), picks);
        QCOMPARE(lines.at(1).price, 20.0);

        // The cashier's chip has a sub-shop to offer, but the role may not switch.
        CHECKED(tap("contextChip"));
        QTRY_COMPARE(SnackBarService::instance()->text(), permissionLockReason(QStringLiteral("sub_shop.switch")));
        QVERIFY(DialogService::instance()->openRequests().isEmpty());
        CHECKED(letTheNoticeGo());

        // The manager: two sub-shops and none chosen (red), switched to the hall from the chip.
        CHECKED(openMenu("moreMenu", "menuEntry-logout"));
        CHECKED(tap("menuEntry-logout"));
        CHECKED(tap("confirmAccept"));
        CHECKED(signIn(account(1)));
        QTRY_COMPARE(textOf("contextLabel"), QStringLiteral("禾岚记中心店 · 未指定门店 · 周海"));
        CHECKED(tap("contextChip"));
        QVERIFY(waitFor("subShop-21"));
        QVERIFY(item("subShop-22"));
        CHECKED(shoot("page-switch-context"));
        CHECKED(tap("subShop-21"));
        QTRY_COMPARE_WITH_TIMEOUT(SnackBarService::instance()->text(),
                                  QStringLiteral("已切换到「禾岚记中心店 · 大厅」"), 20000);
        QTRY_COMPARE(textOf("contextLabel"), QStringLiteral("禾岚记中心店 · 大厅 · 周海"));
        QTRY_VERIFY_WITH_TIMEOUT(!posProvider()->booting() && !posProvider()->busy(), 20000);
        CHECKED(shoot("page-switched"));

        m_app.reset();
        const QString heard = m_warnings.take();
        QVERIFY2(heard.isEmpty(), qPrintable(heard));
    }
};

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    PosSheetsEndToEnd test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_ui_pos_sheets_e2e.moc"
