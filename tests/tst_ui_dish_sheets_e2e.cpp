// The dish sheets and the held-orders box against canteen-devserver: a dish with option groups and
// a set meal are added through their sheets by taps, the order is put aside and picked up again
// from the box, and the dev back-end holds the lines with the values chosen on the sheets.

#include "core/api/api_client.h"
#include "core/platform/clock.h"
#include "core/platform/memory_secure_store.h"
#include "core/storage/session_store.h"
#include "data/repositories/auth_repository.h"
#include "data/repositories/canteen_feature_repository.h"
#include "data/repositories/canteen_order_repository.h"
#include "data/repositories/canteen_repository.h"
#include "data/repositories/canteen_settlement_repository.h"
#include "dev_server_process.h"
#include "features/pos/widgets/combo_sheet_model.h"
#include "features/pos/widgets/spec_sheet_model.h"
#include "features/pos/widgets/top_bar_flows.h"
#include "state/pos_notifier.h"
#include "task_outcome.h"
#include "ui/snack_bar_service.h"
#include "view_test.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace {

// One test runs the whole path from login to stored order: repositories and a PosNotifier talk to
// a server process started for the test, while the sheets open in a QML window and are worked by
// clicks. The coroutine members open a sheet and put its answer into an optional member that the
// test polls; the answer then goes to addDish. The stages build on each other: the token is saved
// before the notifier starts, the id of the order opened for the first dish names the row in the
// box, and the stored lines are compared with the sheets' own answers.
Dish dishNamed(const QList<Dish> &dishes, const QString &name)
{
    for (const Dish &dish : dishes)
        if (dish.name == name)
            return dish;
    // No match gives a default-constructed Dish, not a failure; the test checks what it got (two
    // option groups, a set meal) before using it.
    return Dish{};
}

} // namespace

class DishSheetsEndToEnd : public QObject
{
    Q_OBJECT

    std::optional<std::optional<QList<qint64>>> m_spec;
    // The outer optional stays empty while the sheet is open; the inner one is the sheet's answer.
    // That lets the test tell "not closed yet" from "closed without a choice".
    std::optional<std::optional<QList<ComboSelection>>> m_combo;

    // The dish is taken by value so that the coroutine frame owns it and no reference to the
    // caller's object is needed once the coroutine suspends.
    QCoro::Task<> openSpec(Dish dish) { m_spec = co_await showDishSpecSheet(std::move(dish)); }
    QCoro::Task<> openCombo(Dish dish) { m_combo = co_await showDishComboSheet(std::move(dish)); }

private slots:
    void sheetsAddWhatTheyShowAndTheBoxPicksTheOrderUp()
    {
        // Created before the engine and the window, so warnings from loading the QML are collected
        // as well.
        ViewTest::WarningCatcher warnings;
        DevServerProcess server;
        QVERIFY2(server.start(), qPrintable(server.error()));
        const QJsonObject account = server.seed().value("accounts").toArray().first().toObject();

        // The objects from here to the notifier hold pointers to those declared above them. Locals
        // are destroyed in reverse, so this order keeps the pointers valid to the end.
        MemorySecureStore storage;
        SessionStore session{&storage};
        ApiClient api{ApiTransportSettings{server.baseUrl()}, &session, nullptr, Clock::system()};
        AuthRepository auth(&api, &session);
        const QString token =
            QCoro::waitFor(auth.login(account.value("username").toString(), account.value("password").toString()));
        QCoro::waitFor(session.save(token));

        CanteenRepository catalog{&api};
        CanteenOrderRepository orders{&api};
        CanteenSettlementRepository settlement{&api};
        CanteenFeatureRepository features{&api};
        PosNotifier pos(PosRepositories{&catalog, &orders, &settlement, &features, nullptr});
        // The notifier loads its data asynchronously. The dishes are looked up in its state below,
        // so both flags have to drop first.
        QTRY_VERIFY_WITH_TIMEOUT(!pos.state().booting && !pos.state().busy, 10000);
        QVERIFY(!pos.state().order);

        QQmlEngine engine;
        ViewTest::prepareEngine(engine);
        std::unique_ptr<QQuickWindow> window(ViewTest::createThemedWindow(engine));
        QVERIFY(window);
        window->resize(1024, 700);
        auto find = [&window](const QString &name) { return ViewTest::findItem(window.get(), name); };

        // Noodles: the large bowl (its own price) and medium spice instead of the first values.
        const Dish noodles = dishNamed(pos.state().dishes, QStringLiteral("牛肉面"));
        QCOMPARE(noodles.specGroups().size(), 2);
        auto spec = openSpec(noodles);
        // The last number in an option's name is the value id the sheet answers with: tapping 3010
        // and 3013 must give exactly that list.
        QQuickItem *large = ViewTest::waitForItem(window.get(), QStringLiteral("spec-option-2003-3010"));
        QVERIFY(large);
        ViewTest::click(large);
        ViewTest::click(find(QStringLiteral("spec-option-2004-3013")));
        QTRY_COMPARE(find(QStringLiteral("specSubtotal"))->property("text").toString(), QStringLiteral("小计 ¥22.00"));
        ViewTest::click(find(QStringLiteral("sheetConfirm")));
        QTRY_VERIFY(m_spec.has_value());
        QVERIFY(m_spec->has_value());
        const QList<qint64> values = **m_spec;
        QCOMPARE(values, QList<qint64>({3010, 3013}));
        // Both sheets name their button sheetConfirm. Without this wait, the lookup for the set
        // meal could find the button of the sheet still closing.
        QTRY_VERIFY(!find(QStringLiteral("sheetConfirm")));
        // Without a current order the workbench opens a takeaway order for the dish.
        auto added = startTask(pos.addDish(noodles, values));
        QTRY_VERIFY_WITH_TIMEOUT(added->done, 10000);
        QVERIFY(pos.state().order);
        const qint64 orderId = pos.state().order->id;

        // The work meal: its vegetables start as the first two; both unpicked, the sheet waits;
        // the one with a surcharge completes it.
        const Dish meal = dishNamed(pos.state().dishes, QStringLiteral("工作餐"));
        QVERIFY(meal.isCombo());
        auto combo = openCombo(meal);
        // This pointer is kept for the whole sheet, because the button's text and enabled state
        // are read again after further taps.
        QQuickItem *confirm = ViewTest::waitForItem(window.get(), QStringLiteral("sheetConfirm"));
        QVERIFY(confirm);
        ViewTest::click(find(QStringLiteral("combo-option-4013-1007")));
        ViewTest::click(find(QStringLiteral("combo-option-4013-1014")));
        QTRY_COMPARE(confirm->property("text").toString(), QStringLiteral("请先完成必选项"));
        QVERIFY(!confirm->isEnabled());
        ViewTest::click(find(QStringLiteral("combo-option-4013-1009")));
        QTRY_VERIFY(confirm->isEnabled());
        QCOMPARE(find(QStringLiteral("combo-total"))->property("text").toString(), QStringLiteral("¥20.00"));
        ViewTest::click(confirm);
        QTRY_VERIFY(m_combo.has_value());
        QVERIFY(m_combo->has_value());
        const QList<ComboSelection> picks = **m_combo;
        QTRY_VERIFY(!find(QStringLiteral("sheetConfirm")));
        // Option values come before the set meal's picks in addDish, and a set meal has none, so
        // an empty list fills that place.
        const QList<qint64> noValues;
        auto comboAdded = startTask(pos.addDish(meal, noValues, picks));
        QTRY_VERIFY_WITH_TIMEOUT(comboAdded->done, 10000);
        // The same id shows that the meal joined the order opened for the noodles and did not
        // start a second one.
        QCOMPARE(pos.state().order->id, orderId);

        // Put aside, then picked up again from the box.
        pos.closeOrder();
        QVERIFY(!pos.state().order);
        SnackBarService snackBar(Clock::system(), nullptr);
        TopBarFlows flows(&pos, nullptr, &snackBar);
        auto box = startTask(flows.openHolds());
        QQuickItem *row = ViewTest::waitForItem(window.get(), QStringLiteral("hold-%1").arg(orderId), 10000);
        QVERIFY(row);
        ViewTest::click(row);
        QTRY_VERIFY(box->done);
        // The order may become current only after the flow's task is done, so it is polled apart
        // from box->done.
        QTRY_VERIFY_WITH_TIMEOUT(pos.state().order && pos.state().order->id == orderId, 10000);

        // What the back-end holds.
        const DishOrder stored = QCoro::waitFor(catalog.order(orderId));
        const QList<DishOrderItem> lines = stored.activeItems();
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines.at(0).dishId, noodles.id);
        QCOMPARE(lines.at(0).attributeValueIds, QList<qint64>({3010, 3013}));
        QCOMPARE(lines.at(0).price, 22.0);
        QCOMPARE(lines.at(1).dishId, meal.id);
        QCOMPARE(lines.at(1).comboSelections(), picks);
        // The second selection is the vegetables: 1007 and 1014 were unpicked and 1009 added, so
        // 1009 alone remains.
        QCOMPARE(lines.at(1).comboSelections().at(1).dishIds, QList<qint64>({1009}));
        QCOMPARE(lines.at(1).price, 20.0);

        // The window goes before the warnings are read, so that messages from tearing down its
        // items count too.
        window.reset();
        QVERIFY2(warnings.warnings().isEmpty(), qPrintable(warnings.warnings().join('\n')));
    }
};

QTEST_MAIN(DishSheetsEndToEnd)
#include "tst_ui_dish_sheets_e2e.moc"
