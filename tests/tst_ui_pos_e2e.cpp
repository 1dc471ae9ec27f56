// The workbench end to end: canteen-devserver, the real window offscreen, the demo cashier signed
// in, and taps on the items themselves: a free hall table opened for 2, a plain dish added, the
// order sent to the kitchen and voided again, read back from the dev back-end. Pictures of the
// states on the way are written when CANTEEN_SCREENSHOT_DIR is set (run it under xvfb-run).

#include "app_harness.h"
#include "dev_server_process.h"
#include "dev_terminal.h"
#include "view_test.h"
#include "window_driver.h"

#include "core/api/api_client.h"
#include "core/platform/clock.h"
#include "core/platform/memory_secure_store.h"
#include "core/storage/session_store.h"
#include "data/models/dish_combo.h"
#include "data/permission/permissions.h"
#include "data/repositories/auth_repository.h"
#include "data/repositories/canteen_repository.h"
#include "state/pos_lines.h"
#include "state/pos_members.h"
#include "state/pos_notifier.h"
#include "state/pos_payments.h"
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

    // A test that stopped early leaves its window: it goes before the next one makes its own.
    void cleanup() { m_app.reset(); }

    void openAddSendAndVoidByTaps()
    {
        // Qt 6.4's TapHandler warns this when a card it pressed is taken off the screen (its pane
        // re-read) before the release reaches it: the toolkit's own noise, nothing of the desk.
        m_warnings.expect(QRegularExpression(QStringLiteral("^QObject::disconnect: Unexpected nullptr parameter$")));
        m_app = std::make_unique<AppHarness>(m_server.baseUrl());
        QVERIFY(m_app->start());
        QTRY_COMPARE(m_app->homeName(), QStringLiteral("loginPage"));
        const QJsonObject cashier = m_server.seed().value("accounts").toArray().first().toObject();
        typeAccount(cashier);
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
        DevTerminal backEnd(m_server.baseUrl());
        backEnd.signIn(cashier);
        const DishOrder stored = QCoro::waitFor(backEnd.catalogue.order(orderId));
        QCOMPARE(stored.status, QStringLiteral("cancel"));
        QCOMPARE(stored.diningTableName, QStringLiteral("A01"));
        QCOMPARE(stored.peopleCount, 2);
        QCOMPARE(stored.dishOrderItems.size(), 2);
        QCOMPARE(stored.dishOrderItems.first().dishId, 1002);
        QVERIFY(!QCoro::waitFor(backEnd.catalogue.activeOrderOfTable(101)).has_value());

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

private:
    // The chip bars: every table area whole in its column; a menu bar with more chips than it
    // shows has an arrow beside the chips (no bar over or under them) that brings the last one
    // into view.
    void checkChipBars()
    {
        QQuickItem *areas = waitFor("tableChips");
        QVERIFY(areas);
        const QRectF areasRect = areas->mapRectToScene(areas->boundingRect()).adjusted(-0.5, -0.5, 0.5, 0.5);
        int chips = 0;
        for (QQuickItem *chip : areas->childItems()) {
            if (!chip->objectName().startsWith(QStringLiteral("table-category-chip-")))
                continue;
            ++chips;
            QVERIFY2(areasRect.contains(chip->mapRectToScene(chip->boundingRect())), qPrintable(chip->objectName()));
            // Whole in the window and in the pane, its label too (户外, the last area, included).
            const QString label = chip->property("text").toString();
            QVERIFY2(ViewTest::shownWhole(chip), qPrintable(label));
            const QStringList cut = ViewTest::cutTexts(chip);
            QVERIFY2(cut.isEmpty(), qPrintable(cut.join(u'\n')));
        }
        QVERIFY(chips > 1);
        checkNoStripBy(areas, areas->objectName());

        QQuickItem *menu = waitFor("dishChips");
        QVERIFY(menu);
        for (QQuickItem *bar = menu->parentItem(); bar; bar = bar->parentItem()) {
            if (bar->objectName() == QStringLiteral("dishPane"))
                break;
            for (QQuickItem *child : bar->childItems())
                QVERIFY2(!child->inherits("QQuickScrollBar") || !child->isVisible(), "a scroll bar by the chips");
        }
        const QRectF menuRect = menu->mapRectToScene(menu->boundingRect());
        const QList<DishCategory> categories = posProvider()->state().dishCategories;
        QVERIFY(!categories.isEmpty());
        const QString lastChip = QStringLiteral("dish-category-chip-%1").arg(categories.last().id);
        if (menu->property("contentWidth").toReal() <= menu->width() + 1) {
            QVERIFY(!item("dishChipsMore"));
            checkNoStripBy(menu->parentItem(), menu->objectName());
            return;
        }
        checkNoStripBy(menu->parentItem(), menu->objectName());
        // The chips past the visible part: the arrow that says so shows whole, right of them.
        QQuickItem *more = waitFor("dishChipsMore");
        QVERIFY(more && more->isVisible());
        QVERIFY(ViewTest::shownWhole(more));
        const QRectF moreRect = more->mapRectToScene(more->boundingRect());
        QVERIFY(!moreRect.intersects(menuRect));
        QVERIFY(moreRect.left() >= menuRect.right() - 0.5);
        for (int taps = 0; taps < 10 && more->isVisible(); ++taps) {
            tap("dishChipsMore");
            QTRY_VERIFY(!menu->property("moving").toBool());
        }
        QVERIFY(!more->isVisible());
        QQuickItem *last = waitFor(lastChip);
        QVERIFY(last);
        const QRectF shown = menu->mapRectToScene(menu->boundingRect()).adjusted(-0.5, -0.5, 0.5, 0.5);
        QVERIFY2(shown.contains(last->mapRectToScene(last->boundingRect())), qPrintable(lastChip));
        QQuickItem *back = waitFor("dishChipsBack");
        QVERIFY(back && back->isVisible());
        shoot(QStringLiteral("size-%1x%2-chips-at-end").arg(window()->width()).arg(window()->height()));
        tap("dishChipsBack");
        QTRY_VERIFY(!menu->property("moving").toBool());
    }

    // No scroll bar or indicator running sideways on a chip bar or just under it: the grey strip
    // a row of chips that scrolls must not draw, shown or only while it moves.
    void checkNoStripBy(QQuickItem *bar, const QString &name)
    {
        QVERIFY(bar);
        const QRectF band = bar->mapRectToScene(QRectF(0, 0, bar->width(), bar->height() + 12));
        QList<QQuickItem *> below{window()->contentItem()};
        while (!below.isEmpty()) {
            QQuickItem *next = below.takeFirst();
            if (!next->isVisible())
                continue;
            below += next->childItems();
            if (!next->inherits("QQuickScrollBar") && !next->inherits("QQuickScrollIndicator"))
                continue;
            const QRectF rect = next->mapRectToScene(QRectF(0, 0, next->width(), next->height()));
            QVERIFY2(next->property("orientation").toInt() != Qt::Horizontal || !rect.intersects(band),
                     qPrintable(QStringLiteral("a strip by %1 at %2,%3 %4x%5")
                                    .arg(name)
                                    .arg(rect.x())
                                    .arg(rect.y())
                                    .arg(rect.width())
                                    .arg(rect.height())));
        }
    }

private slots:

    // The workbench at the sizes counters have: every control inside the window and big enough
    // to tap, a set meal's buttons inside the pane, at least four lines shown at 1366 x 768 with
    // every feature button, and the list on the line just added.
    void counterSizes_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<qint64>("table");
        QTest::newRow("1024x768") << QSize(1024, 768) << qint64(105);
        QTest::newRow("1366x768") << QSize(1366, 768) << qint64(106);
        QTest::newRow("1920x1080") << QSize(1920, 1080) << qint64(107);
    }
    void counterSizes()
    {
        QFETCH(QSize, size);
        QFETCH(qint64, table);
        const QString tag = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
        // The toolkit's TapHandler noise of a card re-read while pressed (see above).
        m_warnings.expect(QRegularExpression(QStringLiteral("^QObject::disconnect: Unexpected nullptr parameter$")));
        m_app = std::make_unique<AppHarness>(m_server.baseUrl());
        m_app->windowSize = size;
        QVERIFY(m_app->start());
        QTRY_COMPARE(m_app->homeName(), QStringLiteral("loginPage"));
        QCOMPARE(window()->size(), size);
        const QJsonObject cashier = m_server.seed().value("accounts").toArray().first().toObject();
        QTRY_VERIFY(item("usernameField")->hasActiveFocus());
        checkLayout();
        typeAccount(cashier);
        QTRY_COMPARE_WITH_TIMEOUT(m_app->homeName(), QStringLiteral("posPage"), 20000);
        PosNotifier *pos = posProvider();
        QTRY_VERIFY_WITH_TIMEOUT(!pos->booting() && !pos->busy(), 20000);
        checkLayout();
        checkChipBars();
        shoot("size-" + tag + "-empty");

        tap(QStringLiteral("table-card-%1").arg(table));
        // A desk without a sub-shop asks for one first.
        QTRY_VERIFY_WITH_TIMEOUT(item("tableOrderConfirm") || item("sub-shop-11"), 20000);
        if (item("sub-shop-11")) {
            checkLayout();
            tap("sub-shop-11");
        }
        tap("tableOrderConfirm");
        QTRY_VERIFY_WITH_TIMEOUT(pos->state().order && !pos->busy(), 20000);
        // "已开台" shows over the menu, never over the order's steps or the takeaway button.
        QTRY_VERIFY(SnackBarService::instance()->showing());
        QQuickItem *notice = nullptr;
        QTRY_VERIFY((notice = item("snackBarText")) && notice->opacity() > 0.99);
        (void)QQuickTest::qWaitForPolish(window(), 3000);
        const QRectF noticeRect = notice->mapRectToScene(QRectF(0, 0, notice->width(), notice->height()));
        for (const char *name : {"paneButton-confirm", "paneButton-pay", "paneButton-checkout", "pickupButton"}) {
            QQuickItem *button = waitFor(name);
            QVERIFY2(button, name);
            const QRectF rect = button->mapRectToScene(QRectF(0, 0, button->width(), button->height()));
            QVERIFY2(!rect.intersects(noticeRect), name);
        }
        // Five plain dishes and the work meal, as the cashier's taps would add them.
        const auto dish = [pos](qint64 id) {
            for (const Dish &d : pos->state().dishes)
                if (d.id == id)
                    return d;
            return Dish();
        };
        QQuickItem *lines = waitFor("orderLines");
        int added = 0;
        for (const qint64 id : {1002, 1004, 1006, 1007, 1008}) {
            QCoro::waitFor(pos->lines().addDish(dish(id)));
            ++added;
            QTRY_COMPARE_WITH_TIMEOUT(lineCount(), added, 20000);
            QTRY_VERIFY(!pos->busy());
            // The line just added is in view.
            const qint64 newest = pos->state().order->dishOrderItems.last().id;
            QQuickItem *row = nullptr;
            QTRY_VERIFY((row = item(QStringLiteral("order-line-%1").arg(newest))));
            const QRectF shown = lines->mapRectToScene(lines->boundingRect()).adjusted(0, -1, 0, 1);
            QTRY_VERIFY2(shown.contains(row->mapRectToScene(row->boundingRect())), qPrintable(QString::number(newest)));
        }
        const QList<ComboSelection> picks{{4012, {1015}}, {4013, {1009}}, {4014, {1023}}};
        QCoro::waitFor(pos->lines().addDish(dish(1061), {}, picks));
        QTRY_COMPARE_WITH_TIMEOUT(lineCount(), 6, 20000);
        QTRY_VERIFY(!pos->busy());
        shoot("size-" + tag + "-pending-order");
        tap("paneButton-confirm");
        tap("confirmAccept");
        QTRY_COMPARE_WITH_TIMEOUT(pos->state().order->status, QStringLiteral("confirmed"), 20000);
        QTRY_VERIFY(!pos->busy());
        // A member, a discount and a round-off: every row of the pane a busy order has.
        QCoro::waitFor(pos->members().searchMembers(QStringLiteral("13800138001")));
        QTRY_VERIFY_WITH_TIMEOUT(!pos->state().members.isEmpty() && !pos->busy(), 20000);
        QCoro::waitFor(pos->members().attachMember(pos->state().members.first()));
        QTRY_VERIFY_WITH_TIMEOUT(pos->state().order->member && !pos->busy(), 20000);
        QVERIFY(QCoro::waitFor(pos->payments().applyOrderDiscount(QStringLiteral("amount"), 2.0)));
        QVERIFY(QCoro::waitFor(pos->payments().applyRoundOff(QStringLiteral("jiao"))));
        QTRY_VERIFY_WITH_TIMEOUT(pos->state().order->roundOffMode && !pos->busy(), 20000);
        QTRY_VERIFY(item("attachMember") == nullptr || !item("attachMember")->isVisible());
        (void)QQuickTest::qWaitForPolish(window(), 3000);
        shoot("size-" + tag + "-long-order");
        checkLayout();
        // The set meal's buttons (reprint and return) lie inside the pane.
        const qint64 meal = pos->state().order->dishOrderItems.last().id;
        QQuickItem *pane = waitFor("orderPane");
        const QRectF paneRect = pane->mapRectToScene(pane->boundingRect());
        for (const QString &button : {QStringLiteral("line-reprint-%1"), QStringLiteral("line-return-%1")}) {
            QQuickItem *found = waitFor(button.arg(meal));
            QVERIFY(found);
            QVERIFY2(paneRect.contains(found->mapRectToScene(found->boundingRect())), qPrintable(button.arg(meal)));
        }
        if (size == QSize(1366, 768)) {
            QQuickItem *first =
                item(QStringLiteral("order-line-%1").arg(pos->state().order->dishOrderItems.first().id));
            QVERIFY(first);
            QVERIFY2(lines->height() >= 4 * first->height(),
                     qPrintable(QStringLiteral("%1 px for lines of %2 px").arg(lines->height()).arg(first->height())));
        }
        // A line's price (with its extra fee) and its status tag are read whole, clear of the
        // line's amount; a narrow pane may put the tag under the name, never cut it.
        for (const DishOrderItem &line : pos->state().order->dishOrderItems) {
            QQuickItem *amount = item(QStringLiteral("line-amount-%1").arg(line.id));
            QVERIFY(amount);
            const QRectF amountRect = amount->mapRectToScene(amount->boundingRect());
            for (const QString &name : {QStringLiteral("line-price-%1"), QStringLiteral("line-tag-%1")}) {
                QQuickItem *text = item(name.arg(line.id));
                if (!text || !text->isVisible())
                    continue;
                const QString what = name.arg(line.id);
                QVERIFY2(!text->property("truncated").toBool(), qPrintable(what));
                QVERIFY2(text->mapRectToScene(text->boundingRect()).right() <= amountRect.left(), qPrintable(what));
                // The tag's label inside it too.
                const QStringList cut = ViewTest::cutTexts(text);
                QVERIFY2(cut.isEmpty(), qPrintable(cut.join(u'\n')));
            }
        }
        // The set meal's extra fee is part of its price line, read whole as above.
        const QString mealPrice = textOf(QStringLiteral("line-price-%1").arg(meal));
        QVERIFY2(mealPrice.endsWith(QStringLiteral(" · 含加价 ¥2.00")), qPrintable(mealPrice));
        // The pane at its fullest: every feature button shows whole.
        for (const char *key : {"orderDiscount", "chargeCard", "redeemCoupon", "redeemVoucher", "deductPoints",
                                "roomCharge", "roomService", "payRecords", "refund"}) {
            const QString button = QStringLiteral("paneButton-") + QLatin1String(key);
            QVERIFY2(ViewTest::shownWhole(item(button)), qPrintable(button));
        }
        // The line added last is still in view after the member, the discount and the round-off
        // took room above the list.
        QTRY_VERIFY2(ViewTest::shownWhole(item(QStringLiteral("order-line-%1").arg(meal))), "the line added last");
        if (size == QSize(1366, 768)) {
            // From the list's top, four lines show whole.
            QVERIFY(QMetaObject::invokeMethod(lines, "positionViewAtBeginning"));
            (void)QQuickTest::qWaitForPolish(window(), 3000);
            QStringList whole;
            for (const DishOrderItem &line : pos->state().order->dishOrderItems)
                if (ViewTest::shownWhole(item(QStringLiteral("order-line-%1").arg(line.id))))
                    whole << line.dishName;
            QVERIFY2(whole.size() >= 4, qPrintable(whole.join(u',')));
            shoot("size-" + tag + "-long-order-top");
        }

        // After a part payment.
        tap("paneButton-pay");
        QQuickItem *amount = waitFor("payAmount");
        QVERIFY(amount);
        QTRY_VERIFY(amount->hasActiveFocus());
        ViewTest::typeText(window(), QStringLiteral("1"));
        tap("method_cash");
        tap("sheetConfirm");
        QTRY_VERIFY_WITH_TIMEOUT(!item("payAmount") && pos->state().order && pos->state().order->paidAmount > 0, 20000);
        QTRY_VERIFY(!pos->busy());
        checkLayout();
        shoot("size-" + tag + "-after-payment");

        m_app.reset();
        const QString heard = m_warnings.take();
        QVERIFY2(heard.isEmpty(), qPrintable(heard));
    }

    // The back-end forgets the desk's session while the workbench shows: the next request's 401
    // brings the sign-in page back with the reason, and the stored session is gone.
    void aVoidedSessionReturnsToTheSignIn()
    {
        m_app = std::make_unique<AppHarness>(m_server.baseUrl());
        QVERIFY(m_app->start());
        QTRY_COMPARE(m_app->homeName(), QStringLiteral("loginPage"));
        const QJsonObject cashier = m_server.seed().value("accounts").toArray().first().toObject();
        typeAccount(cashier);
        QTRY_COMPARE_WITH_TIMEOUT(m_app->homeName(), QStringLiteral("posPage"), 20000);
        QVERIFY(waitFor(kTable));
        PosNotifier *pos = posProvider();
        QTRY_VERIFY_WITH_TIMEOUT(!pos->booting() && !pos->busy(), 20000);

        // Signed out on the back-end's side, with the desk's own token.
        QVERIFY(m_app->store->token().has_value());
        MemorySecureStore storage;
        SessionStore session(&storage);
        QCoro::waitFor(session.save(*m_app->store->token()));
        ApiClient api(ApiTransportSettings{m_server.baseUrl()}, &session, nullptr, Clock::system());
        AuthRepository auth(&api, &session);
        QCoro::waitFor(auth.logout());
        QVERIFY(!session.isLoggedIn());

        // The desk's next read (the held orders here) meets the 401.
        m_warnings.expect(QRegularExpression(QStringLiteral("no longer accepts the session")));
        QCoro::waitFor(pos->refreshHolds());
        QTRY_COMPARE_WITH_TIMEOUT(m_app->homeName(), QStringLiteral("loginPage"), 20000);
        QTRY_COMPARE(textOf("errorLine"), QStringLiteral("登录已失效，请重新登录"));
        QVERIFY(!m_app->store->isLoggedIn());
        shoot("login-session-voided");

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
