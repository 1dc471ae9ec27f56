// A cashier's whole order against canteen-devserver, through the client's repositories: sign in,
// open a table, add a dish with options and a set meal, send it to the kitchen, take cash,
// check out; and the two collisions between terminals (a stale lock version, a table in use).

#include "core/api/api_client.h"
#include "core/api/api_exception.h"
#include "core/network/network_monitor.h"
#include "core/platform/clock.h"
#include "core/platform/memory_secure_store.h"
#include "core/storage/session_store.h"
#include "data/models/dish_combo_draft.h"
#include "data/repositories/auth_repository.h"
#include "data/repositories/canteen_order_repository.h"
#include "data/repositories/canteen_repository.h"
#include "data/repositories/canteen_settlement_repository.h"
#include "dev_server_process.h"
#include "dev_terminal.h"
#include "scripted_connectivity_source.h"
#include "task_wait.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

#include <QCoro/QCoroTask>

#include <cmath>
#include <memory>

namespace {

// The business or HTTP code of the ApiException a task raised; none when it raised nothing or
// something else.
template<typename T> std::optional<int> apiCodeOf(QCoro::Task<T> &&task, std::optional<int> *status = nullptr)
{
    const std::exception_ptr failure = waitForFailure(std::move(task));
    if (!failure)
        return std::nullopt;
    try {
        std::rethrow_exception(failure);
    } catch (const ApiException &e) {
        if (status)
            *status = e.statusCode();
        return e.code();
    } catch (...) {
        return std::nullopt;
    }
}

} // namespace

class DevServerEndToEnd : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void requestsNeedASignIn();
    void wholeOrderByHand();
    void staleOrderLockVersionIsRefused();
    void openingATableInUse();
    void takeawayThroughKitchenAndRefund();

private:
    std::unique_ptr<DevTerminal> signedInTerminal();
    DiningTable freeTable(DevTerminal &terminal);

    DevServerProcess m_server;
    QString m_baseUrl;
    QString m_username;
    QString m_password;
    QList<qint64> m_usedTables;
};

void DevServerEndToEnd::initTestCase()
{
    QVERIFY2(m_server.start(), qPrintable(m_server.error()));
    m_baseUrl = m_server.baseUrl();
    // A demo account of the seed signs in.
    const QJsonArray accounts = m_server.seed().value(QStringLiteral("accounts")).toArray();
    QVERIFY2(!accounts.isEmpty(), "the seed has no demo accounts");
    m_username = accounts.first().toObject().value(QStringLiteral("username")).toString();
    m_password = accounts.first().toObject().value(QStringLiteral("password")).toString();
}

std::unique_ptr<DevTerminal> DevServerEndToEnd::signedInTerminal()
{
    auto terminal = std::make_unique<DevTerminal>(m_baseUrl);
    AuthRepository auth(&terminal->api, &terminal->session);
    const QString token = QCoro::waitFor(auth.login(m_username, m_password));
    if (!token.isEmpty())
        QCoro::waitFor(terminal->session.save(token));
    return terminal;
}

// A free table no earlier case of this run used, as the table list gives it now.
DiningTable DevServerEndToEnd::freeTable(DevTerminal &terminal)
{
    for (const DiningTable &table : QCoro::waitFor(terminal.catalogue.tables())) {
        if (table.isFree() && !m_usedTables.contains(table.id)) {
            m_usedTables.append(table.id);
            return table;
        }
    }
    return DiningTable{};
}

void DevServerEndToEnd::requestsNeedASignIn()
{
    DevTerminal stranger(m_baseUrl);
    std::optional<int> status;
    apiCodeOf(stranger.catalogue.tables(), &status);
    QCOMPARE(status, std::optional<int>(401));
}

void DevServerEndToEnd::wholeOrderByHand()
{
    auto desk = signedInTerminal();
    const DiningTable table = freeTable(*desk);
    QVERIFY(table.id > 0);

    DishOrder order = QCoro::waitFor(desk->orders.openTable(table.id, 2, QStringLiteral("靠窗"), table.lockVersion));
    QVERIFY(order.isPending());
    QCOMPARE(order.diningTableName, table.name);
    QCOMPARE(order.diningTableId, std::optional<qint64>(table.id));

    // A dish with specifications (the last value of every group, so the sizes with their own prices are used)
    // and a set meal with its default picks.
    const QList<Dish> dishes = QCoro::waitFor(desk->catalogue.dishes());
    const auto specDish = std::find_if(dishes.begin(), dishes.end(), [](const Dish &d) {
        return !d.isCombo() && d.needsSpec() && !d.soldOut && d.specGroups().size() >= 2;
    });
    const auto setMeal = std::find_if(dishes.begin(), dishes.end(),
                                      [](const Dish &d) { return d.isCombo() && d.orderable() && !d.soldOut; });
    QVERIFY(specDish != dishes.end());
    QVERIFY(setMeal != dishes.end());
    QList<DishAttributeValue> chosen;
    QList<qint64> chosenIds;
    for (const DishAttribute &group : specDish->specGroups()) {
        chosen.append(group.selectableValues().last());
        chosenIds.append(chosen.last().id);
    }
    DishComboDraft draft(*setMeal);
    draft.resetToDefaults();
    QVERIFY(draft.satisfied());

    QCoro::waitFor(desk->orders.addItem(order.id, table.id, specDish->id, chosenIds, {}, order.lockVersion));
    order = QCoro::waitFor(desk->catalogue.order(order.id));
    QCoro::waitFor(desk->orders.addItem(order.id, table.id, setMeal->id, {}, draft.selections(), order.lockVersion));
    order = QCoro::waitFor(desk->catalogue.order(order.id));

    // The back-end priced both lines as the sheets show them, and the order's total is theirs.
    QCOMPARE(order.activeItems().size(), 2);
    const DishOrderItem specLine = order.activeItems().at(0);
    const DishOrderItem comboLine = order.activeItems().at(1);
    QCOMPARE(specLine.dishId, specDish->id);
    QCOMPARE(specLine.attributeValueIds, chosenIds);
    QVERIFY(sameFen(specLine.price, specDish->priceOf(chosen)));
    QCOMPARE(comboLine.dishId, setMeal->id);
    QVERIFY(comboLine.isCombo());
    QVERIFY(comboLine.canRestoreComboSelection());
    QVERIFY(sameFen(comboLine.price, draft.totalPrice()));
    QVERIFY(sameFen(order.totalFee, specLine.amount() + comboLine.amount()));
    QVERIFY(sameFen(order.notPay, order.totalFee));

    QCoro::waitFor(desk->orders.confirm(order.id));
    order = QCoro::waitFor(desk->catalogue.order(order.id));
    QVERIFY(order.isConfirmed());
    for (const DishOrderItem &line : order.activeItems())
        QVERIFY(line.isCooking());
    // The cook reads what to make of the set meal from its line on the kitchen board: its picks.
    const KdsBoard todo = QCoro::waitFor(desk->orders.kdsBoard(QStringLiteral("todo")));
    const auto card =
        std::find_if(todo.orders.begin(), todo.orders.end(), [&](const KdsOrder &o) { return o.orderId == order.id; });
    QVERIFY(card != todo.orders.end());
    const auto comboRow =
        std::find_if(card->items.begin(), card->items.end(), [&](const KdsItem &i) { return i.id == comboLine.id; });
    QVERIFY(comboRow != card->items.end());
    QVERIFY(!comboLine.comboItems.isEmpty());
    for (const DishOrderComboRow &pick : comboLine.comboItems)
        QVERIFY2(comboRow->specText().contains(pick.name), qPrintable(comboRow->specText()));

    QCoro::waitFor(desk->orders.pay(order.id, QStringLiteral("cash"), order.notPay));
    order = QCoro::waitFor(desk->catalogue.order(order.id));
    QVERIFY(order.isCheckouted());
    QVERIFY(sameFen(order.notPay, 0));
    QVERIFY(sameFen(order.paidAmount, order.totalFee));
    const QList<DishOrderPayRecord> records = QCoro::waitFor(desk->orders.payRecords(order.id));
    QCOMPARE(records.size(), 1);
    QCOMPARE(records.first().paymentMethod, QStringLiteral("cash"));
    QVERIFY(sameFen(records.first().amount, order.totalFee));

    QCoro::waitFor(desk->orders.checkout(order.id));
    order = QCoro::waitFor(desk->catalogue.order(order.id));
    QVERIFY(order.isCompleted());
    QVERIFY(!QCoro::waitFor(desk->catalogue.activeOrderOfTable(table.id)).has_value());
    for (const DiningTable &row : QCoro::waitFor(desk->catalogue.tables()))
        if (row.id == table.id)
            QVERIFY(row.isFree());
}

void DevServerEndToEnd::staleOrderLockVersionIsRefused()
{
    // Two desks on one order: the second writes with the lock version it read before the first.
    auto first = signedInTerminal();
    auto second = signedInTerminal();
    const DiningTable table = freeTable(*first);
    QVERIFY(table.id > 0);
    const DishOrder opened = QCoro::waitFor(first->orders.openTable(table.id, 4, QString(), table.lockVersion));
    const DishOrder seenBySecond = QCoro::waitFor(second->catalogue.order(opened.id));

    const QList<Dish> dishes = QCoro::waitFor(first->catalogue.dishes());
    const auto plain = std::find_if(dishes.begin(), dishes.end(),
                                    [](const Dish &d) { return !d.isCombo() && !d.needsSpec() && !d.soldOut; });
    QVERIFY(plain != dishes.end());
    QCoro::waitFor(first->orders.addItem(opened.id, table.id, plain->id, {}, {}, opened.lockVersion));

    QCOMPARE(apiCodeOf(second->orders.addItem(seenBySecond.id, table.id, plain->id, {}, {}, seenBySecond.lockVersion)),
             std::optional<int>(3));
    QCOMPARE(
        apiCodeOf(second->orders.updateOrder(seenBySecond.id, 6, QStringLiteral("加两位"), seenBySecond.lockVersion)),
        std::optional<int>(3));

    // After reading again the second desk's write goes through, and only the first line is there.
    const DishOrder fresh = QCoro::waitFor(second->catalogue.order(opened.id));
    QCOMPARE(fresh.dishQuantity(), 1);
    QCoro::waitFor(second->orders.updateOrder(fresh.id, 6, QStringLiteral("加两位"), fresh.lockVersion));
    QCOMPARE(QCoro::waitFor(first->catalogue.order(opened.id)).peopleCount, 6);
}

void DevServerEndToEnd::openingATableInUse()
{
    auto first = signedInTerminal();
    auto second = signedInTerminal();
    const DiningTable table = freeTable(*first);
    QVERIFY(table.id > 0);
    const DishOrder opened = QCoro::waitFor(first->orders.openTable(table.id, 2, QString(), table.lockVersion));

    // The second desk still shows the table free, with the lock version it had.
    QCOMPARE(apiCodeOf(second->orders.openTable(table.id, 3, QString(), table.lockVersion)), std::optional<int>(2));
    // Reading the table again shows it in use with its open order, and still refuses with code 2.
    DiningTable fresh;
    for (const DiningTable &row : QCoro::waitFor(second->catalogue.tables()))
        if (row.id == table.id)
            fresh = row;
    QVERIFY(fresh.isOccupied());
    QCOMPARE(apiCodeOf(second->orders.openTable(table.id, 3, QString(), fresh.lockVersion)), std::optional<int>(2));
    const std::optional<DishOrder> active = QCoro::waitFor(second->catalogue.activeOrderOfTable(table.id));
    QVERIFY(active.has_value());
    QCOMPARE(active->id, opened.id);

    // A further order on purpose is opened beside the first.
    const DishOrder another = QCoro::waitFor(second->orders.openTable(table.id, 3, QString(), 0, true));
    QVERIFY(another.id != opened.id);
    QCOMPARE(another.diningTableId, std::optional<qint64>(table.id));

    // Once both are voided the table is free again, and the lock version read while it was in use
    // is stale.
    QCoro::waitFor(first->orders.voidOrder(opened.id));
    QCoro::waitFor(second->orders.voidOrder(another.id));
    QCOMPARE(apiCodeOf(first->orders.openTable(table.id, 2, QString(), fresh.lockVersion)), std::optional<int>(3));
}

void DevServerEndToEnd::takeawayThroughKitchenAndRefund()
{
    auto desk = signedInTerminal();
    DishOrder order = QCoro::waitFor(desk->orders.openPickup(QStringLiteral("  打包  ")));
    QVERIFY(order.hasPickupNo());
    QCOMPARE(order.remark, QStringLiteral("打包"));

    const QList<Dish> dishes = QCoro::waitFor(desk->catalogue.dishes());
    const auto plain = std::find_if(dishes.begin(), dishes.end(), [](const Dish &d) {
        return !d.isCombo() && !d.needsSpec() && !d.soldOut && d.salesPrice >= 10;
    });
    QVERIFY(plain != dishes.end());
    QCoro::waitFor(desk->orders.addItem(order.id, std::nullopt, plain->id));
    QCoro::waitFor(desk->orders.addItem(order.id, std::nullopt, plain->id)); // the plus button: same line, one more
    order = QCoro::waitFor(desk->catalogue.order(order.id));
    QCOMPARE(order.activeItems().size(), 1);
    QCOMPARE(order.dishQuantity(), 2);
    QVERIFY(sameFen(order.totalFee, 2 * plain->salesPrice));

    // Half by the customer's WeChat payment code, the rest in cash: paid in full, off to the kitchen.
    const double half = std::round(order.totalFee * 50) / 100;
    const ScanPayResult scanned =
        QCoro::waitFor(desk->orders.scanPay(order.id, QStringLiteral("134567890123456781"), half));
    QVERIFY(scanned.isSuccess());
    QCoro::waitFor(desk->orders.pay(order.id, QStringLiteral("cash"), scanned.notPay));
    order = QCoro::waitFor(desk->catalogue.order(order.id));
    QVERIFY(order.isCheckouted());
    QVERIFY(sameFen(order.wechatRefundable, half));

    const KdsBoard todo = QCoro::waitFor(desk->orders.kdsBoard(QStringLiteral("todo")));
    const auto card =
        std::find_if(todo.orders.begin(), todo.orders.end(), [&](const KdsOrder &o) { return o.orderId == order.id; });
    QVERIFY(card != todo.orders.end());
    QCOMPARE(card->totalQuantity, 2);
    const KdsOrderOutcome handedOut = QCoro::waitFor(desk->orders.pickUpOrder(order.id));
    QCOMPARE(handedOut.pickedUpCount, std::optional<QString>(QStringLiteral("2")));
    QCOMPARE(handedOut.pickupNo, order.pickupNo);
    const KdsBoard done = QCoro::waitFor(desk->orders.kdsBoard(QStringLiteral("done")));
    QVERIFY(
        std::any_of(done.orders.begin(), done.orders.end(), [&](const KdsOrder &o) { return o.orderId == order.id; }));

    // A full refund goes back through WeChat as far as it came that way, the rest by hand.
    const RefundResult refund = QCoro::waitFor(desk->settlement.refund(order.id, order.paidAmount));
    QVERIFY(sameFen(refund.wxRefund, half));
    QVERIFY(sameFen(refund.offlineRefund, order.paidAmount - half));
    QCOMPARE(QCoro::waitFor(desk->catalogue.order(order.id)).status, QStringLiteral("refunded"));

    // The day's report adds up with the refund in it: the amounts per method make the net received.
    const SettlementSummary day = QCoro::waitFor(desk->settlement.dailyReport()).summary;
    QVERIFY(day.refundAmount > 0);
    double byMethod = 0;
    for (const PayMethodRow &row : day.payBreakdown)
        byMethod += row.amount;
    QVERIFY2(sameFen(byMethod, day.receivedAmount),
             qPrintable(QStringLiteral("%1 by method, %2 received").arg(byMethod).arg(day.receivedAmount)));
}

QTEST_GUILESS_MAIN(DevServerEndToEnd)
#include "tst_devserver_e2e.moc"
