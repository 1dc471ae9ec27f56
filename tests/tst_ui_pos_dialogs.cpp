// The table dialogs in a real window offscreen, answered by taps: what each returns, and that
// every control they show is found by its words (an accessible role and a name that begins with
// its title, disabled when it is).

#include "pos_rig.h"
#include "view_test.h"

#include "features/pos/dialogs/pick_sub_shop_dialog.h"
#include "features/pos/dialogs/switch_table_dialog_model.h"
#include "features/pos/dialogs/table_order_dialog_model.h"
#include "features/pos/dialogs/using_table_dialog_model.h"
#include "ui/dialog_service.h"
#include "ui/navigator_key.h"

#include <QAccessible>
#include <QGuiApplication>
#include <QJsonArray>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <QCoro/QCoroTask>

using ViewTest::accessibilityFaults;

// Opens each table dialog in a window and answers it with simulated clicks and keys. A small
// coroutine per dialog builds its data, awaits the answer and stores it through out; the test
// keeps the task, waits for a control by its name, taps it and polls out until the coroutine has
// written it. In out the outer optional says that the dialog has ended, the inner one whether it
// gave an answer. Every test gets its own engine and window from init, and cleanup destroys both
// and fails the test on any warning heard.
class PosDialogsTest : public QObject
{
    Q_OBJECT
private:
    ViewTest::WarningCatcher m_warnings;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QQuickWindow> m_window;

    QQuickItem *waitFor(const QString &name) { return ViewTest::waitForItem(m_window.get(), name); }
    QQuickItem *item(const QString &name) { return ViewTest::findItem(m_window.get(), name); }
    QString textOf(const QString &name)
    {
        // A missing item reads as an empty text, so a comparison with real words fails instead of
        // dereferencing null.
        QQuickItem *found = item(name);
        return found ? found->property("text").toString() : QString();
    }
    void checkAccessible()
    {
        const QStringList faults = accessibilityFaults(m_window->contentItem());
        // QVERIFY2 returns from this helper only: a fault marks the test as failed, but the
        // calling test goes on to its next line.
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    }

    // out is a reference written after the dialog closes, so the caller's variable has to live
    // until then; minutes is taken by value and needs no such care.
    QCoro::Task<> usingTable(std::optional<qint64> minutes, std::optional<std::optional<UsingTableChoice::Value>> &out)
    {
        // Only the dish still cooking counts in the summary: 1 红烧肉, while the 2 cancelled 米饭 are
        // left out, hence the 1 件 beside ¥56.00 in tableInUse.
        DishOrder order = DishOrder::fromJson(PosJson::order(
            40, {{"trade_no", "T20261215001"},
                 {"total_fee", 56},
                 {"dish_order_items",
                  QJsonArray{QJsonObject{{"id", 1}, {"dish_name", "红烧肉"}, {"quantity", 1}, {"status", "cooking"}},
                             QJsonObject{{"id", 2}, {"dish_name", "米饭"}, {"quantity", 2}, {"status", "cancel"}}}}}));
        DiningTable table = DiningTable::fromJson(PosJson::table(3, "A1", "using"));
        out = co_await showUsingTableDialog(minutes, order, table);
    }
    QCoro::Task<> openTable(std::optional<std::optional<TableOrderInput>> &out)
    {
        DiningTable table = DiningTable::fromJson(PosJson::with(PosJson::table(3, "A1"), {{"min_people", 4}}));
        out = co_await showOpenTableDialog(table);
    }
    QCoro::Task<> pickup(std::optional<std::optional<TableOrderInput>> &out) { out = co_await showPickupOrderDialog(); }
    QCoro::Task<> switchTable(std::optional<std::optional<DiningTable>> &out)
    {
        QList<DiningTable> tables{DiningTable::fromJson(PosJson::table(3, "A1", "using")),
                                  DiningTable::fromJson(PosJson::table(4, "A2")),
                                  DiningTable::fromJson(PosJson::table(5, "A3", "disable")),
                                  DiningTable::fromJson(PosJson::table(6, "大厅六号桌"))};
        out = co_await showSwitchTableDialog(3, tables);
    }
    QCoro::Task<> pickSubShop(std::optional<std::optional<qint64>> &out)
    {
        QList<SubShopOption> subShops{SubShopOption{21, QStringLiteral("大厅")},
                                      SubShopOption{22, QStringLiteral("二楼包间")}};
        out = co_await showPickSubShopDialog(subShops);
    }

private slots:
    void initTestCase() { m_warnings.listen(); }
    void init()
    {
        m_engine = std::make_unique<QQmlEngine>();
        ViewTest::prepareEngine(*m_engine);
        m_window.reset(ViewTest::createThemedWindow(*m_engine));
        QVERIFY(m_window);
    }
    void cleanup()
    {
        // The window was made from the engine and so goes before it, and the warnings are taken
        // last so that those printed during teardown count.
        m_window.reset();
        m_engine.reset();
        const QString heard = m_warnings.take();
        QVERIFY2(heard.isEmpty(), qPrintable(heard));
    }

    // Each button gives its own answer; the wording follows the minutes.
    void tableInUse_data()
    {
        // A QVariant because the minutes may be absent: an invalid one becomes nullopt, which is
        // not the same as 0 minutes.
        QTest::addColumn<QVariant>("minutes");
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("lead");
        QTest::addColumn<QString>("picture");
        QTest::newRow("recent, continue")
            << QVariant() << "usingContinue" << int(UsingTableChoice::continueExisting) << "该桌台已有进行中的订单："
            << "dialog-table-in-use";
        // 12 minutes gets the stale wording with the number in it; 3 minutes, in the next row,
        // keeps the wording used when no minutes are given.
        QTest::newRow("stale, another order")
            << QVariant(12) << "usingCreate" << int(UsingTableChoice::createNew) << "该桌台有一张 12 分钟未动的订单："
            << "dialog-table-in-use-stale";
        QTest::newRow("cancel") << QVariant(3) << "usingCancel" << int(UsingTableChoice::cancel)
                                << "该桌台已有进行中的订单："
                                << "";
    }
    void tableInUse()
    {
        QFETCH(QVariant, minutes);
        QFETCH(QString, button);
        QFETCH(int, answer);
        QFETCH(QString, lead);
        QFETCH(QString, picture);
        std::optional<std::optional<UsingTableChoice::Value>> out;
        // The coroutine runs at once up to its co_await, so the dialog is requested here and out
        // stays empty until a button is tapped.
        auto task = usingTable(minutes.isValid() ? std::optional<qint64>(minutes.toInt()) : std::nullopt, out);
        QVERIFY(waitFor(button));
        QCOMPARE(textOf("usingLead"), lead);
        QCOMPARE(textOf("usingSummary"), QStringLiteral("待下单 · ¥56.00 · 1 件"));
        checkAccessible();
        if (!picture.isEmpty())
            QVERIFY(ViewTest::saveScreenshot(m_window.get(), picture));
        ViewTest::click(item(button));
        QTRY_VERIFY(out.has_value());
        // Cancel is an answer of its own here, so the inner optional is filled on all three rows.
        QCOMPARE(out->has_value(), true);
        QCOMPARE(int(**out), answer);
    }

    // The count starts at the table's minimum, steps never below 1, the remark comes trimmed;
    // a tap outside answers nothing.
    void dinersDialogByTaps()
    {
        std::optional<std::optional<TableOrderInput>> out;
        auto task = openTable(out);
        QVERIFY(waitFor("tableOrderConfirm"));
        QCOMPARE(textOf("peopleCount"), QStringLiteral("4"));
        checkAccessible();
        // From 4, three taps reach 1 and the last two change nothing; the plus after them gives
        // the 2 expected in the result.
        for (int i = 0; i < 5; ++i)
            ViewTest::click(item("peopleMinus"));
        QCOMPARE(textOf("peopleCount"), QStringLiteral("1"));
        ViewTest::click(item("peoplePlus"));
        ViewTest::click(item("remarkField"));
        QTRY_VERIFY(item("remarkField")->hasActiveFocus());
        ViewTest::typeText(m_window.get(), QStringLiteral("  no onion "));
        ViewTest::click(item("tableOrderConfirm"));
        QTRY_VERIFY(out.has_value());
        QCOMPARE(**out, (TableOrderInput{2, QStringLiteral("no onion")}));
        // The second dialog uses the same item names, so the first has to be gone before waitFor
        // looks for them; otherwise it could find the closing one.
        QTRY_VERIFY(DialogService::instance()->openRequests().isEmpty());
        QTRY_VERIFY(ViewTest::popupsSettled(m_window.get()));
        QTest::qWait(300);

        std::optional<std::optional<TableOrderInput>> dismissed;
        auto again = openTable(dismissed);
        QVERIFY(waitFor("tableOrderConfirm"));
        // This point is near the window's corner, outside the dialog. The dialog ends, so the
        // outer optional fills while the inner one stays empty.
        QTest::mouseClick(m_window.get(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
        QTRY_VERIFY(dismissed.has_value());
        QVERIFY(!dismissed->has_value());
    }

    // At the keyboard: digits write the count, Tab leaves the remark without a tab character,
    // Enter confirms.
    void dinersDialogByKeys()
    {
        std::optional<std::optional<TableOrderInput>> out;
        auto task = openTable(out);
        QVERIFY(waitFor("tableOrderConfirm"));
        QTRY_VERIFY(ViewTest::popupsSettled(m_window.get()));
        // The first digit replaces the 4 the dialog opened with and the second is appended, which
        // gives 12 and not 412.
        QTest::keyClick(m_window.get(), Qt::Key_1);
        QTest::keyClick(m_window.get(), Qt::Key_2);
        QCOMPARE(textOf("peopleCount"), QStringLiteral("12"));
        ViewTest::click(item("remarkField"));
        QTRY_VERIFY(item("remarkField")->hasActiveFocus());
        ViewTest::typeText(m_window.get(), QStringLiteral("8 hao"));
        QTest::keyClick(m_window.get(), Qt::Key_Tab);
        QVERIFY(!item("remarkField")->hasActiveFocus());
        QCOMPARE(textOf("remarkField"), QStringLiteral("8 hao"));
        // The 8 typed into the remark must not reach the count, which still reads 12.
        QCOMPARE(textOf("peopleCount"), QStringLiteral("12"));
        QTest::keyClick(m_window.get(), Qt::Key_Return);
        QTRY_VERIFY(out.has_value());
        QCOMPARE(**out, (TableOrderInput{12, QStringLiteral("8 hao")}));
    }

    // The takeaway variant asks for a remark only: what the cashier types first goes into it.
    void takeawayDialogTypesIntoTheRemark()
    {
        std::optional<std::optional<TableOrderInput>> out;
        auto task = pickup(out);
        QVERIFY(waitFor("tableOrderConfirm"));
        QTRY_VERIFY(ViewTest::popupsSettled(m_window.get()));
        QVERIFY(!item("peopleCount"));
        QTRY_VERIFY(item("remarkField")->hasActiveFocus());
        ViewTest::typeText(m_window.get(), QStringLiteral("da bao 2"));
        QCOMPARE(textOf("remarkField"), QStringLiteral("da bao 2"));
        checkAccessible();
        ViewTest::click(item("tableOrderConfirm"));
        QTRY_VERIFY(out.has_value());
        // No count was asked for, so it comes back as 0, and the 2 typed at the end stays in the
        // remark.
        QCOMPARE(**out, (TableOrderInput{0, QStringLiteral("da bao 2")}));
    }

    // Only the free tables other than the order's own are offered; a tap moves there.
    void switchTableByTaps()
    {
        std::optional<std::optional<DiningTable>> out;
        auto task = switchTable(out);
        QVERIFY(waitFor("switch-table-4"));
        QVERIFY(item("switch-table-6"));
        // Table 4 has appeared by now, so the list is up and the absence of 3, the order's own,
        // and 5, which is disabled, means something.
        QVERIFY(!item("switch-table-3"));
        QVERIFY(!item("switch-table-5"));
        checkAccessible();
        // Accessible is an attached property, so its name is looked up through the item's own QML
        // context, where the type is imported.
        QCOMPARE(QQmlProperty(item("switch-table-6"), "Accessible.name", qmlContext(item("switch-table-6"))).read(),
                 QVariant(QStringLiteral("大厅六号桌")));
        ViewTest::click(item("switch-table-6"));
        QTRY_VERIFY(out.has_value());
        QCOMPARE((*out)->id, 6);
    }

    // The answer is the id of the tapped option, 22, not its position or name; as the second entry
    // it can't be confused with a default to the first.
    void pickSubShopByTaps()
    {
        std::optional<std::optional<qint64>> out;
        auto task = pickSubShop(out);
        QVERIFY(waitFor("sub-shop-22"));
        checkAccessible();
        QVERIFY(ViewTest::saveScreenshot(m_window.get(), QStringLiteral("dialog-pick-sub-shop")));
        ViewTest::click(item("sub-shop-22"));
        QTRY_VERIFY(out.has_value());
        QCOMPARE(**out, 22);
    }
};

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    PosDialogsTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_ui_pos_dialogs.moc"
