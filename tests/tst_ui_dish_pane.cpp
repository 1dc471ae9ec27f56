// The workbench's dish pane in the real window against the fake back-end: a tap makes no dish
// card and no pane button again, only the new line's row; a large catalogue makes only the cards
// in view; a chip brings its group's header to the top and the chips follow the scroll.

#include "account_paths.h"
#include "app_harness.h"
#include "pos_rig.h"
#include "view_test.h"
#include "window_driver.h"

#include "data/models/dish_order.h"
#include "features/pos/panes/dish_pane_model.h"
#include "state/pos_lines.h"
#include "state/pos_notifier.h"
#include "state/pos_tables.h"
#include "ui/snack_bar_service.h"

#include <QGuiApplication>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSet>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <cmath>

using ViewTest::AppHarness;

namespace {

// dishes in categories of perCategory, named 菜品<id>.
QJsonArray dishes(int count, int perCategory)
{
    QJsonArray out;
    for (int i = 1; i <= count; ++i)
        out.append(QJsonObject{{"id", i},
                               {"name", QStringLiteral("菜品%1").arg(i)},
                               {"sales_price", 10 + i % 30},
                               {"dish_category_id", 1 + (i - 1) / perCategory}});
    return out;
}

QJsonArray categories(int count)
{
    QJsonArray out;
    for (int i = 1; i <= count; ++i)
        out.append(QJsonObject{{"id", i}, {"name", QStringLiteral("分类%1").arg(i)}});
    return out;
}

// The order on table 3 with lines 100, 101, ... of dishes 1, 2, ...
QJsonObject orderWith(int lines)
{
    return PosJson::order(
        40, {{"dining_table_name", "T3"}, {"dish_order_items", PosJson::pendingLines(lines, QStringLiteral("菜品"))}});
}

void collect(QQuickItem *item, const QStringList &prefixes, QList<QQuickItem *> &out)
{
    for (const QString &prefix : prefixes)
        if (item->objectName().startsWith(prefix)) {
            out.append(item);
            break;
        }
    const auto children = item->childItems();
    for (QQuickItem *child : children)
        collect(child, prefixes, out);
}

} // namespace

class DishPaneWindowTest : public QObject, protected ViewTest::WindowDriver
{
    Q_OBJECT
    ViewTest::WarningCatcher m_warnings;
    std::unique_ptr<AppHarness> m_app;

    QQuickWindow *window() const override { return m_app->window(); }

    // The workbench with the catalogue shown and nothing else to read.
    void openWorkbench(int dishCount, int perCategory)
    {
        openMenu(dishes(dishCount, perCategory), (dishCount + perCategory - 1) / perCategory);
    }
    // The workbench in a window of size with the menu's dishes in categories 1 to categoryCount.
    // The account has the rights of permissions (none given: every right).
    void openMenu(const QJsonArray &menu, int categoryCount, QSize size = QSize(1366, 768),
                  const std::optional<QStringList> &permissions = std::nullopt)
    {
        m_app = std::make_unique<AppHarness>();
        m_app->windowSize = size;
        m_app->storeSession(QStringLiteral("tok"));
        QJsonObject profile = AppHarness::profile();
        if (permissions)
            profile.insert(QStringLiteral("permissions"), QJsonArray::fromStringList(*permissions));
        m_app->enqueueProfile(profile);
        m_app->backend.setDefaultAnswer(FakeAnswer::ok(QJsonArray{}));
        m_app->backend.enqueue("GET", PosPaths::dishCategories, FakeAnswer::ok(categories(categoryCount)));
        m_app->backend.enqueue("GET", PosPaths::tables,
                               FakeAnswer::ok(QJsonArray{PosJson::table(3, "T3", "using"), PosJson::table(4, "T4")}));
        m_app->backend.enqueue("GET", PosPaths::dishes, FakeAnswer::ok(menu));
        m_app->backend.enqueue("GET", PosPaths::features, FakeAnswer::ok(QJsonObject{}));
        QVERIFY(m_app->start());
        QTRY_COMPARE_WITH_TIMEOUT(m_app->homeName(), QStringLiteral("posPage"), kStepMs);
        QVERIFY(waitFor(QStringLiteral("dish-card-1")));
        QTRY_VERIFY(!posProvider()->booting() && !posProvider()->busy());
    }

    // The workbench with an order of one line, and the next tap's write answered after 300 ms.
    void openOrderForASlowTap()
    {
        openWorkbench(40, 10);
        posProvider()->tables().adoptTableOrder(DishOrder::fromJson(orderWith(1)));
        QTRY_COMPARE(lineCount(), 1);
        m_app->backend.enqueue("POST", PosPaths::items, FakeAnswer::ok(QJsonObject{}).after(300));
        m_app->backend.enqueue("GET", PosPaths::order(40), FakeAnswer::ok(orderWith(2)));
    }

    DishPaneModel *dishPane() const
    {
        QQuickItem *pane = item(QStringLiteral("dishPane"));
        return pane ? pane->findChild<DishPaneModel *>() : nullptr;
    }

    // The dish list at rest: laid out, and the rows of its buffer around the view made, which the
    // list makes a moment after a new layout.
    void listSettled()
    {
        (void)QQuickTest::qWaitForPolish(window(), 3000);
        QTest::qWait(300);
        (void)QQuickTest::qWaitForPolish(window(), 3000);
    }

    // The item of that name the list shows in its view; the list also keeps rows out of view (its
    // buffer, and rows it may take up again), which the cashier does not see.
    QQuickItem *inView(const QString &name) const
    {
        QQuickItem *list = item(QStringLiteral("dishGroups"));
        if (!list)
            return nullptr;
        const QRectF view = list->mapRectToScene(list->boundingRect());
        QList<QQuickItem *> named;
        collect(list, {name}, named);
        for (QQuickItem *found : named)
            if (found->objectName() == name && found->isVisible()
                && view.intersects(found->mapRectToScene(found->boundingRect())))
                return found;
        return nullptr;
    }

    QList<QQuickItem *> items(const QStringList &prefixes) const
    {
        QList<QQuickItem *> out;
        collect(window()->contentItem(), prefixes, out);
        return out;
    }

    // The items named with one of prefixes, held so that what becomes of them can be read later.
    QList<QPointer<QQuickItem>> held(const QStringList &prefixes) const
    {
        QList<QPointer<QQuickItem>> out;
        for (QQuickItem *item : items(prefixes))
            out.append(item);
        return out;
    }

    // Since before was held: whether one of its items was taken down, and the names of the items
    // with those prefixes made meanwhile.
    struct Since
    {
        bool takenDown = false;
        QStringList made;
    };
    Since since(const QList<QPointer<QQuickItem>> &before, const QStringList &prefixes) const
    {
        Since out;
        QSet<QQuickItem *> kept;
        for (const QPointer<QQuickItem> &item : before) {
            out.takenDown = out.takenDown || !item;
            kept.insert(item.data());
        }
        for (QQuickItem *item : items(prefixes))
            if (!kept.contains(item))
                out.made.append(item->objectName());
        return out;
    }

private slots:
    void initTestCase() { m_warnings.listen(); }
    void cleanup()
    {
        m_app.reset();
        const QString heard = m_warnings.take();
        QVERIFY2(heard.isEmpty(), qPrintable(heard));
    }

    // The busy flag goes on and off for a tap: it dims the cards and disables the buttons in
    // place, and the line list inserts the one new row.
    void aTapMakesOnlyTheNewLine_data()
    {
        QTest::addColumn<int>("linesBefore");
        QTest::newRow("the order's first line") << 0;
        QTest::newRow("a line after others") << 3;
    }
    void aTapMakesOnlyTheNewLine()
    {
        QFETCH(int, linesBefore);
        openWorkbench(40, 10);
        PosNotifier *pos = posProvider();
        pos->tables().adoptTableOrder(DishOrder::fromJson(orderWith(linesBefore)));
        QTRY_COMPARE(lineCount(), linesBefore);
        m_app->backend.enqueue("POST", PosPaths::items, FakeAnswer::ok(QJsonObject{}));
        m_app->backend.enqueue("GET", PosPaths::order(40), FakeAnswer::ok(orderWith(linesBefore + 1)));
        const QString newLine = QStringLiteral("order-line-%1").arg(100 + linesBefore);
        const QString dish = QStringLiteral("dish-card-%1").arg(1 + linesBefore);
        QVERIFY(waitFor(dish));
        listSettled();

        const QStringList prefixes{QStringLiteral("dish-card-"), QStringLiteral("paneButton-"),
                                   QStringLiteral("order-line-"), QStringLiteral("table-card-")};
        const QList<QPointer<QQuickItem>> before = held(prefixes);
        QSignalSpy busy(pos, &PosNotifier::stateChanged);
        bool wasBusy = false;
        connect(pos, &PosNotifier::stateChanged, this, [&] { wasBusy = wasBusy || pos->busy(); });
        tap(dish);
        QTRY_VERIFY_WITH_TIMEOUT(item(newLine) && !pos->busy(), kStepMs);
        (void)QQuickTest::qWaitForPolish(window(), 3000);
        QVERIFY(wasBusy);

        const Since tapped = since(before, prefixes);
        QVERIFY2(!tapped.takenDown, "an item was taken down during the tap");
        QCOMPARE(tapped.made, QStringList{newLine});
    }

    // While a tap's write runs every button of the order pane, the lines' buttons and the
    // takeaway button wait, and the dish cards are dimmed; once it ended they take taps again.
    void whileATapRunsTheButtonsWait()
    {
        openOrderForASlowTap();
        PosNotifier *pos = posProvider();
        const auto buttons = [this] {
            QStringList enabled, disabled;
            for (QQuickItem *button :
                 items({QStringLiteral("paneButton-"), QStringLiteral("line-minus-"), QStringLiteral("line-plus-"),
                        QStringLiteral("line-remove-"), QStringLiteral("pickupButton")}))
                if (button->isVisible())
                    (button->isEnabled() ? enabled : disabled).append(button->objectName());
            return std::pair{enabled, disabled};
        };
        QVERIFY(buttons().first.contains(QStringLiteral("paneButton-printOrder")));
        QVERIFY(buttons().first.contains(QStringLiteral("line-plus-100")));
        // The takeaway button's parts, its shadow among them, are kept through the tap, not made
        // again when it takes taps again.
        const auto parts = [this] {
            QList<QPointer<QQuickItem>> out;
            QList<QQuickItem *> todo{item(QStringLiteral("pickupButton"))};
            while (!todo.isEmpty()) {
                QQuickItem *part = todo.takeLast();
                out.append(part);
                todo.append(part->childItems());
            }
            return out;
        };
        const QList<QPointer<QQuickItem>> pickupParts = parts();

        tap(QStringLiteral("dish-card-2"));
        QTRY_VERIFY(pos->busy());
        // Until the flag has stayed on for the delay nothing looks busy; then the panes show it.
        (void)QQuickTest::qWaitForPolish(window(), 3000);
        QVERIFY(buttons().first.contains(QStringLiteral("paneButton-printOrder")));
        QCOMPARE(item(QStringLiteral("dish-card-3"))->opacity(), 1.0);
        m_app->clock.advance(PosNotifier::busyShowDelay.count());
        (void)QQuickTest::qWaitForPolish(window(), 3000);
        const auto [enabledWhileBusy, waiting] = buttons();
        QCOMPARE(enabledWhileBusy.join(QLatin1Char(',')), QString());
        for (const char *name : {"paneButton-printOrder", "paneButton-checkout", "line-plus-100", "line-remove-100"})
            QVERIFY2(waiting.contains(QLatin1String(name)), name);
        QCOMPARE(item(QStringLiteral("dish-card-3"))->opacity(), 0.55);

        QTRY_VERIFY_WITH_TIMEOUT(item(QStringLiteral("order-line-101")) && !pos->busy(), kStepMs);
        (void)QQuickTest::qWaitForPolish(window(), 3000);
        const auto [enabledAfter, disabledAfter] = buttons();
        for (const char *name : {"paneButton-printOrder", "line-plus-100", "line-plus-101"})
            QVERIFY2(enabledAfter.contains(QLatin1String(name)), name);
        QVERIFY(enabledAfter.contains(QStringLiteral("pickupButton")));
        QCOMPARE(item(QStringLiteral("dish-card-3"))->opacity(), 1.0);
        QVERIFY(std::all_of(pickupParts.cbegin(), pickupParts.cend(), [](const auto &part) { return !part.isNull(); }));
        QCOMPARE(parts().size(), pickupParts.size());
    }

    // The busy look goes on a moment after the flag, so until then the buttons still look idle; a
    // tap on one meanwhile acts on nothing, as on a button that looks busy.
    void aTapBeforeBusyShowsActsOnNothing_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("an order pane button") << QStringLiteral("paneButton-holds");
        QTest::newRow("a line's button") << QStringLiteral("line-plus-100");
        QTest::newRow("the takeaway button") << QStringLiteral("pickupButton");
    }
    void aTapBeforeBusyShowsActsOnNothing()
    {
        QFETCH(QString, button);
        openOrderForASlowTap();
        PosNotifier *pos = posProvider();
        QVERIFY(waitFor(button));
        (void)QQuickTest::qWaitForPolish(window(), 3000);
        QQuickItem *target = item(button);
        QVERIFY(target && target->isEnabled());
        const QPoint centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint();
        QStringList asked;
        connect(&m_app->backend, &FakeBackend::requestReceived, this,
                [&](const FakeRequest &request) { asked.append(request.method + ' ' + request.path); });

        // The dish asked for, the window drawn, and the button tapped before the delay is up.
        dishPane()->tap(2);
        QVERIFY(pos->busy());
        (void)QQuickTest::qWaitForPolish(window(), 3000);
        QVERIFY(!pos->busyShown());
        QVERIFY(target->isEnabled());
        QTest::mouseClick(window(), Qt::LeftButton, Qt::NoModifier, centre);
        QTRY_VERIFY_WITH_TIMEOUT(item(QStringLiteral("order-line-101")) && !pos->busy(), kStepMs);
        QTest::qWait(300);
        QCOMPARE(asked, (QStringList{"POST " + PosPaths::items, "GET " + PosPaths::order(40)}));
        QVERIFY(pos->state().order.has_value());
        // Nor a sheet or dialog opened.
        QList<QQuickItem *> open{window()->contentItem()};
        for (qsizetype i = 0; i < open.size();) {
            QQuickItem *at = open.takeAt(i);
            if (at->isVisible() && QByteArray(at->metaObject()->className()) == "QQuickPopupItem")
                QFAIL(qPrintable(QStringLiteral("a popup opened: ") + at->parent()->objectName()));
            open.append(at->childItems());
        }
    }

    // A greyed button the account may not use says why when tapped, once however often it is
    // tapped while that shows: a pane button and a line's button, each its own right's refusal.
    void aRefusedTapSaysWhy()
    {
        openMenu(dishes(4, 4), 1, QSize(1366, 768), QStringList{QStringLiteral("dish_order.read")});
        posProvider()->tables().adoptTableOrder(DishOrder::fromJson(orderWith(2)));
        QTRY_COMPARE(lineCount(), 2);
        SnackBarService *bar = SnackBarService::instance();
        bar->hide();
        const qsizetype before = bar->history().size();
        const QString refusal = QStringLiteral("无权限：本账号角色缺少「订单管理-编辑」，请联系店主在角色权限里开通");
        QQuickItem *confirm = waitFor(QStringLiteral("paneButton-confirm"));
        QVERIFY(confirm && !confirm->isEnabled());
        ViewTest::click(confirm);
        QTRY_VERIFY(bar->showing());
        QCOMPARE(bar->text(), refusal);
        ViewTest::click(confirm);
        QTest::qWait(50);
        QCOMPARE(bar->history().mid(before), QStringList{refusal});
        // A line's greyed button says its own right's refusal.
        bar->hide();
        QQuickItem *plus = waitFor(QStringLiteral("line-plus-100"));
        QVERIFY(plus && !plus->isEnabled());
        ViewTest::click(plus);
        QTRY_COMPARE(bar->text(),
                     QStringLiteral("无权限：本账号角色缺少「订单明细-编辑」，请联系店主在角色权限里开通"));
    }

    // A set meal's card shows its struck à-la-carte total, its price with 起 and the add mark
    // inside the card at the counter's screen sizes, however long the prices are.
    void setMealCardsShowWhole_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1024x768") << QSize(1024, 768);
        QTest::newRow("1366x768") << QSize(1366, 768);
        QTest::newRow("1920x1080") << QSize(1920, 1080);
    }
    void setMealCardsShowWhole()
    {
        QFETCH(QSize, size);
        QJsonArray menu;
        const QList<std::pair<double, double>> prices{{25, 32}, {128, 168.5}, {1288, 1688}, {8.5, 12}};
        for (qsizetype i = 0; i < prices.size(); ++i)
            menu.append(QJsonObject{
                {"id", 1 + i},
                {"name", QStringLiteral("双人套餐%1").arg(1 + i)},
                {"dish_category_id", 1},
                {"dish_type", "combo"},
                {"combo_sellable", true},
                {"sales_price", prices.at(i).first},
                {"combo_original_price", prices.at(i).second},
                {"combo_groups",
                 QJsonArray{QJsonObject{{"id", 1},
                                        {"name", QStringLiteral("主食")},
                                        {"min_select", 1},
                                        {"max_select", 1},
                                        {"combo_items", QJsonArray{QJsonObject{{"dish_id", 90},
                                                                               {"name", QStringLiteral("米饭")},
                                                                               {"quantity", 1},
                                                                               {"extra_price", 3}}}}}}}});
        openMenu(menu, 1, size);
        QVERIFY(waitFor(QStringLiteral("dish-card-4")));
        (void)QQuickTest::qWaitForPolish(window(), 3000);
        QStringList outside;
        for (qsizetype i = 0; i < prices.size(); ++i) {
            QQuickItem *card = item(QStringLiteral("dish-card-%1").arg(1 + i));
            QVERIFY(card);
            QCOMPARE(card->property("card").toMap().value("priceSuffix").toString(), QStringLiteral("起"));
            QList<QQuickItem *> pending = card->childItems();
            while (!pending.isEmpty()) {
                QQuickItem *part = pending.takeLast();
                if (!part->isVisible() || part->width() <= 0 || part->height() <= 0)
                    continue;
                pending += part->childItems();
                // Where each part draws, in the scene (a text by its text's width).
                const QRectF drawn = ViewTest::drawnRect(part);
                if (!card->mapRectToScene(card->boundingRect()).contains(drawn))
                    outside << QStringLiteral("%1: %2 %3")
                                   .arg(card->objectName(), QString::fromLatin1(part->metaObject()->className()),
                                        part->property("text").toString());
            }
            outside << ViewTest::cutTexts(card);
        }
        QVERIFY(ViewTest::saveScreenshot(window(), QStringLiteral("set-meal-cards-%1").arg(size.width())));
        QVERIFY2(outside.isEmpty(), qPrintable(outside.join(u'\n')));
    }

    // A screen reader reads every text of the order pane as it shows: a line's name, its status,
    // options and set-meal picks, price and amount, not only its buttons; and every control's
    // name begins with its title, also once the reader has started.
    void orderPaneIsReadAsShown()
    {
        openWorkbench(40, 10);
        QJsonArray lines = PosJson::pendingLines(1, QStringLiteral("菜品"));
        lines.append(QJsonObject{{"id", 101},
                                 {"dish_id", 2},
                                 {"dish_name", QStringLiteral("牛肉面")},
                                 {"attribute_value_names", QStringLiteral("大份,微辣")},
                                 {"price", 18},
                                 {"quantity", 2},
                                 {"status", "cooking"}});
        lines.append(QJsonObject{{"id", 102},
                                 {"dish_id", 3},
                                 {"dish_name", QStringLiteral("双人套餐")},
                                 {"price", 58},
                                 {"quantity", 1},
                                 {"status", "pending"},
                                 {"combo_items", QJsonArray{QJsonObject{{"group_name", QStringLiteral("主食")},
                                                                        {"name", QStringLiteral("米饭")},
                                                                        {"quantity", 2}}}}});
        posProvider()->tables().adoptTableOrder(
            DishOrder::fromJson(PosJson::order(40, {{"dining_table_name", "T3"}, {"dish_order_items", lines}})));
        QTRY_COMPARE(lineCount(), 3);
        QQuickItem *pane = item(QStringLiteral("orderPane"));
        QVERIFY(pane);
        (void)QQuickTest::qWaitForPolish(window(), 3000);

        QStringList read;
        for (const ViewTest::AccessibleNode &node : ViewTest::accessibilityTree(pane))
            read.append(node.name);
        for (const QString &shown :
             {QStringLiteral("牛肉面"), QStringLiteral("制作中"), QStringLiteral("大份 · 微辣"),
              QStringLiteral("主食：米饭 ×2"), QStringLiteral("¥18.00 × 2"), QStringLiteral("¥36.00")})
            QVERIFY2(read.contains(shown),
                     qPrintable(shown + QStringLiteral(" is not read; read: ") + read.join(u'|')));
        // Once as the desk sets it, once after a screen reader started (the controls then set
        // their own names and descriptions over it).
        for (const bool reader : {false, true}) {
            std::optional<ViewTest::ScreenReader> started;
            if (reader)
                started.emplace();
            const QStringList faults =
                ViewTest::unreadTexts(reader ? window()->contentItem() : pane) + ViewTest::misreadControls(pane);
            QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
        }
    }

    // Once the screen is at rest nothing is drawn: a chip selected (the chips made again, the list
    // scrolled) leaves no animation running when its scroll has ended.
    void nothingIsDrawnAtRest()
    {
        openWorkbench(400, 40);
        tap(QStringLiteral("dish-category-chip-3"));
        QTRY_COMPARE(posProvider()->state().dishCategoryId, std::optional<qint64>(3));
        QTest::qWait(1000);
        int frames = 0;
        const auto counting = connect(window(), &QQuickWindow::frameSwapped, this, [&] { ++frames; });
        QTest::qWait(2500);
        disconnect(counting);
        QCOMPARE(frames, 0);
    }

    // A search and its clearing fill the cards already made with other dishes instead of making
    // cards of their own: the rows that come into view take over the items of those that went.
    void aSearchRefillsTheCardsMade()
    {
        openWorkbench(400, 40);
        listSettled();
        const QStringList cards{QStringLiteral("dish-card-")};
        const QList<QPointer<QQuickItem>> made = held(cards);
        QVERIFY(!made.isEmpty());
        const auto sameCards = [&] {
            const Since now = since(made, cards);
            return !now.takenDown && now.made.isEmpty();
        };

        PosNotifier *pos = posProvider();
        pos->lines().searchDishes(QStringLiteral("菜品1"));
        QTRY_VERIFY(item(QStringLiteral("dish-card-100")));
        listSettled();
        QVERIFY(!inView(QStringLiteral("dish-card-2")));
        QVERIFY(sameCards());

        pos->lines().searchDishes(QString());
        QTRY_VERIFY(item(QStringLiteral("dish-card-2")));
        listSettled();
        QVERIFY(!inView(QStringLiteral("dish-card-100")));
        QVERIFY(sameCards());
    }

    // A catalogue of thousands makes the cards of a screenful or two, and the chips, the jump to a
    // group, the search and the highlight that follows the scroll work on the rows in view.
    void aLargeCatalogueMakesTheCardsInView()
    {
        openWorkbench(3000, 120);
        QQuickItem *list = waitFor(QStringLiteral("dishGroups"));
        QVERIFY(list);
        (void)QQuickTest::qWaitForPolish(window(), 3000);
        QTest::qWait(300);
        // A screenful of cards: the columns of the width, the rows of the height.
        QQuickItem *card = item(QStringLiteral("dish-card-1"));
        QVERIFY(card);
        const int columns = int(list->width() / card->width());
        const int screenful = columns * int(std::ceil(list->height() / card->height() + 1));
        const auto made = [this] { return items({QStringLiteral("dish-card-")}).size(); };
        QVERIFY2(made() > 0 && made() <= 3 * screenful,
                 qPrintable(QStringLiteral("%1 cards for a screenful of %2").arg(made()).arg(screenful)));

        // A chip far down the list: its header at the top, its chip selected; no other group's
        // chip is selected on the way's end.
        PosNotifier *pos = posProvider();
        tap(QStringLiteral("dish-category-chip-8"));
        QTRY_COMPARE(pos->state().dishCategoryId, std::optional<qint64>(8));
        const auto headerTop = [&] {
            QQuickItem *title = inView(QStringLiteral("dish-group-title-分类8"));
            return title ? title->mapToItem(list, QPointF(0, 0)).y() : -1e9;
        };
        QTRY_VERIFY_WITH_TIMEOUT(qAbs(headerTop()) <= 1, kStepMs);
        QTest::qWait(100);
        QVERIFY2(qAbs(headerTop()) <= 1, qPrintable(QString::number(headerTop())));
        QCOMPARE(pos->state().dishCategoryId, std::optional<qint64>(8));
        QVERIFY(item(QStringLiteral("dish-card-%1").arg(7 * 120 + 1)));
        QVERIFY(!inView(QStringLiteral("dish-card-1")));

        // Scrolled back into the cards of the group before, its header far out of view: its
        // chip follows.
        list->setProperty("contentY", list->property("contentY").toDouble() - 300);
        QTRY_COMPARE(pos->state().dishCategoryId, std::optional<qint64>(7));
        QVERIFY(!inView(QStringLiteral("dish-group-title-分类7")));

        // Back up to the first group: the list's top.
        tap(QStringLiteral("dish-category-chip-1"));
        QTRY_COMPARE(pos->state().dishCategoryId, std::optional<qint64>(1));
        const auto firstTop = [&] {
            QQuickItem *title = inView(QStringLiteral("dish-group-title-分类1"));
            return title ? title->mapToItem(list, QPointF(0, 0)).y() : -1e9;
        };
        QTRY_VERIFY_WITH_TIMEOUT(qAbs(firstTop()) <= 1, kStepMs);
        QTest::qWait(100);
        QVERIFY(list->property("atYBeginning").toBool());
        QCOMPARE(pos->state().dishCategoryId, std::optional<qint64>(1));

        // A search to a few dishes and back.
        pos->lines().searchDishes(QStringLiteral("菜品299"));
        QTRY_VERIFY(item(QStringLiteral("dish-card-2990")));
        QCOMPARE(textOf(QStringLiteral("dishCount")), QStringLiteral("11 个菜品"));
        pos->lines().searchDishes(QString());
        QTRY_COMPARE(textOf(QStringLiteral("dishCount")), QStringLiteral("3000 个菜品"));
        (void)QQuickTest::qWaitForPolish(window(), 3000);
        QTest::qWait(300);
        QVERIFY2(made() <= 3 * screenful, qPrintable(QString::number(made())));
    }
};

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    DishPaneWindowTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_ui_dish_pane.moc"
