// The workbench end to end: canteen-devserver, the real window offscreen, the demo cashier signed
// in, and taps on the items themselves: a free hall table opened for 2, a plain dish added, the
// order sent to the kitchen and voided again, read back from the dev back-end. Pictures of the
// states on the way are written when CANTEEN_SCREENSHOT_DIR is set (run it under xvfb-run).

#include "app_harness.h"
#include "dev_server_process.h"
#include "view_test.h"
#include "window_driver.h"

#include "core/api/api_client.h"
#include "core/permission/permissions.h"
#include "core/platform/clock.h"
#include "core/platform/memory_secure_store.h"
#include "core/storage/session_store.h"
#include "data/repositories/auth_repository.h"
#include "data/repositories/canteen_repository.h"
#include "state/pos_notifier.h"
#include "ui/app_theme.h"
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
// A free hall table and two plain dishes of the demo shop.
const QString kTable = QStringLiteral("table-card-101");
const QString kDish = QStringLiteral("dish-card-1002");
const QString kOtherDish = QStringLiteral("dish-card-1004");
} // namespace

class PosEndToEnd : public QObject, protected ViewTest::WindowDriver
{
    Q_OBJECT
private:
    ViewTest::WarningCatcher m_warnings;
    DevServerProcess m_server;
    std::unique_ptr<AppHarness> m_app;

    QQuickWindow *window() const override { return m_app->window(); }

private slots:
    void initTestCase()
    {
        m_warnings.listen();
        QVERIFY2(m_server.start(), qPrintable(m_server.error()));
    }

    void openAddSendAndVoidByTaps()
    {
        // Qt 6.4's TapHandler warns this when a card it pressed is taken off the screen (its pane
        // re-read) before the release reaches it: the toolkit's own noise, nothing of the desk.
        m_warnings.expect(QRegularExpression(QStringLiteral("^QObject::disconnect: Unexpected nullptr parameter$")));
        m_app = std::make_unique<AppHarness>(m_server.baseUrl());
        QVERIFY(m_app->start());
        QTRY_COMPARE(m_app->homeName(), QStringLiteral("loginPage"));
        const QJsonObject cashier = m_server.seed().value("accounts").toArray().first().toObject();
        QTRY_VERIFY(item("usernameField")->hasActiveFocus());
        ViewTest::typeText(window(), cashier.value("username").toString());
        QTest::keyClick(window(), Qt::Key_Return);
        QTRY_VERIFY(item("passwordField")->hasActiveFocus());
        ViewTest::typeText(window(), cashier.value("password").toString());
        QTest::keyClick(window(), Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(m_app->homeName(), QStringLiteral("posPage"), 20000);
        QVERIFY(waitFor(kTable));
        QVERIFY(waitFor(kDish));
        shoot("workbench-no-order");

        // A free table: the diners dialog starts at the table's minimum of 2.
        tap(kTable);
        QVERIFY(waitFor("tableOrderConfirm"));
        QCOMPARE(textOf("peopleCount"), QStringLiteral("2"));
        shoot("dialog-open-table");
        tap("tableOrderConfirm");
        QTRY_COMPARE_WITH_TIMEOUT(textOf("orderTableLabel"), QStringLiteral("A01"), 20000);
        PosNotifier *pos = posProvider();
        QTRY_VERIFY(pos->state().order && !pos->busy());
        const qint64 orderId = pos->state().order->id;

        tap(kDish);
        QTRY_COMPARE_WITH_TIMEOUT(lineCount(), 1, 20000);
        QTRY_VERIFY(!pos->busy());
        shoot("workbench-pending-line");
        checkAccessible();
        tap("paneButton-confirm");
        QVERIFY(waitFor("confirmAccept"));
        shoot("dialog-send-to-kitchen");
        tap("confirmAccept");
        QTRY_COMPARE_WITH_TIMEOUT(pos->state().order->status, QStringLiteral("confirmed"), 20000);
        // The status pill is a pale wash of its tone: the green of an order sent to the kitchen.
        const auto pill = [this] { return item("orderStatus")->property("color").value<QColor>(); };
        QTRY_COMPARE(QColor(pill().rgb()), AppTheme::positive());
        QVERIFY2(qAbs(pill().alphaF() - 0.14) < 0.01, qPrintable(pill().name(QColor::HexArgb)));
        // A second dish after sending: one line cooking, one pending.
        QTRY_VERIFY(!pos->busy());
        tap(kOtherDish);
        QTRY_COMPARE_WITH_TIMEOUT(lineCount(), 2, 20000);
        QTRY_VERIFY(!pos->busy());
        // The first line goes back to the kitchen's stock: it stays, struck through.
        const qint64 firstLine = pos->state().order->dishOrderItems.first().id;
        tap(QStringLiteral("line-return-%1").arg(firstLine));
        QVERIFY(waitFor("confirmAccept"));
        QCOMPARE(textOf("dialogTitle"), QStringLiteral("退菜"));
        tap("confirmAccept");
        QTRY_COMPARE_WITH_TIMEOUT(pos->state().order->dishOrderItems.first().status, QStringLiteral("cancel"), 20000);
        QTRY_VERIFY(!pos->busy());
        shoot("workbench-order-lines");
        checkAccessible();

        // The other dialogs of the order, each put away again.
        tap("paneButton-switchTable");
        QVERIFY(waitFor("switchTableCancel"));
        shoot("dialog-switch-table");
        tap("switchTableCancel");
        QTRY_VERIFY(!item("switchTableCancel"));
        tap("orderMeta");
        QVERIFY(waitFor("tableOrderCancel"));
        shoot("dialog-order-info");
        tap("tableOrderCancel");
        QTRY_VERIFY(!item("tableOrderCancel"));

        tap("collapseTables");
        QVERIFY(waitFor("railCount"));
        QVERIFY(textOf("railCount").startsWith(QStringLiteral("桌台 ")));
        shoot("workbench-tables-collapsed");
        tap("expandTables");
        QVERIFY(waitFor(kTable));

        tap("paneButton-voidOrder");
        QVERIFY(waitFor("confirmAccept"));
        shoot("dialog-void");
        tap("confirmAccept");
        QTRY_VERIFY_WITH_TIMEOUT(!pos->state().order, 20000);
        QVERIFY(waitFor("emptyOrder"));

        tap("pickupButton");
        QVERIFY(waitFor("tableOrderCancel"));
        shoot("dialog-takeaway");
        tap("tableOrderCancel");
        QTRY_VERIFY(!item("tableOrderCancel"));

        // What the dev back-end holds now: the order voided with its two lines, the table free.
        MemorySecureStore storage;
        SessionStore session(&storage);
        ApiClient api(ApiTransportSettings{m_server.baseUrl()}, &session, nullptr, Clock::system());
        AuthRepository auth(&api, &session);
        QCoro::waitFor(session.save(
            QCoro::waitFor(auth.login(cashier.value("username").toString(), cashier.value("password").toString()))));
        CanteenRepository catalog(&api);
        const DishOrder stored = QCoro::waitFor(catalog.order(orderId));
        QCOMPARE(stored.status, QStringLiteral("cancel"));
        QCOMPARE(stored.diningTableName, QStringLiteral("A01"));
        QCOMPARE(stored.peopleCount, 2);
        QCOMPARE(stored.dishOrderItems.size(), 2);
        QCOMPARE(stored.dishOrderItems.first().dishId, 1002);
        QVERIFY(!QCoro::waitFor(catalog.activeOrderOfTable(101)).has_value());

        // A search submitted from the field, still shown and in force after "刷新".
        QQuickItem *search = waitFor("dishSearch");
        ViewTest::click(search);
        QTRY_VERIFY(search->hasActiveFocus());
        search->setProperty("text", QStringLiteral("肉"));
        QTest::keyClick(window(), Qt::Key_Return);
        QTRY_COMPARE(pos->state().dishKeyword, QStringLiteral("肉"));
        const QString filtered = textOf("dishCount");
        QVERIFY(filtered != QStringLiteral("61 个菜品"));
        tap("moreMenu");
        tap("menuEntry-refresh");
        QTRY_VERIFY_WITH_TIMEOUT(waitFor("dishSearch") && !pos->booting() && !pos->busy(), 20000);
        QCOMPARE(textOf("dishSearch"), QStringLiteral("肉"));
        QCOMPARE(textOf("dishCount"), filtered);
        tap("dishSearchClear");
        QTRY_COMPARE(textOf("dishCount"), QStringLiteral("61 个菜品"));

        // A chip scrolls its group to the top (or the list to its end) and is selected.
        QQuickItem *groups = waitFor("dishGroups");
        QCOMPARE(groups->property("contentY").toDouble(), 0.0);
        tap("dish-category-chip-4");
        QTRY_VERIFY(groups->property("contentY").toDouble() > 100);
        QTRY_VERIFY(pos->state().dishCategoryId.value_or(0) >= 4);

        // A long press asks about the sold-out mark; the cashier may not set it.
        tap("dish-category-chip-1");
        QTRY_COMPARE(pos->state().dishCategoryId, std::optional<qint64>(1));
        QQuickItem *card = waitFor(kDish);
        QTRY_VERIFY(groups->property("contentY").toDouble() < 1);
        const QPoint centre = card->mapToScene(QPointF(card->width() / 2, card->height() / 2)).toPoint();
        QTest::mousePress(window(), Qt::LeftButton, Qt::NoModifier, centre);
        QTest::qWait(1000);
        QTest::mouseRelease(window(), Qt::LeftButton, Qt::NoModifier, centre);
        QTRY_COMPARE(SnackBarService::instance()->text(), permissionLockReason(QStringLiteral("dish.update")));
        QVERIFY(DialogService::instance()->openRequests().isEmpty());
        // Only the question: no takeaway order was opened by the long press.
        QTest::qWait(300);
        QVERIFY(!pos->state().order);
        // "更多" names what its full-screen entry will do.
        tap("moreMenu");
        QVERIFY(waitFor("menuEntry-fullscreen"));
        QCOMPARE(textOf("menuEntry-fullscreen"), QStringLiteral("全屏"));
        tap("menuEntry-fullscreen");
        QTRY_VERIFY(!item("menuEntry-fullscreen"));
        tap("moreMenu");
        QVERIFY(waitFor("menuEntry-fullscreen"));
        QCOMPARE(textOf("menuEntry-fullscreen"), QStringLiteral("退出全屏"));
        tap("menuEntry-fullscreen");

        m_app.reset();
        const QString heard = m_warnings.take();
        QVERIFY2(heard.isEmpty(), qPrintable(heard));
    }
};

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    PosEndToEnd test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_ui_pos_e2e.moc"
