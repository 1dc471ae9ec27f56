// The dev back-end's takeout orders and order history, through the client's repositories: a
// takeout order in each state the list shows, a history of several days and more than one page,
// the date range's end day left out, and accepting an order and calling its rider.

#include "data/repositories/auth_repository.h"
#include "data/repositories/canteen_order_repository.h"
#include "data/repositories/canteen_repository.h"
#include "dev_server_process.h"
#include "dev_terminal.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonObject>
#include <QSet>
#include <QTest>

#include <QCoro/QCoroTask>

#include <algorithm>
#include <memory>

namespace {

QString day(const QDate &date)
{
    return date.toString(Qt::ISODate);
}

} // namespace

class DevServerOrdersTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(m_server.start(), qPrintable(m_server.error()));
        const QJsonObject account = m_server.seed().value(QStringLiteral("accounts")).toArray().first().toObject();
        m_terminal = std::make_unique<DevTerminal>(m_server.baseUrl());
        AuthRepository auth(&m_terminal->api, &m_terminal->session);
        const QString token = QCoro::waitFor(auth.login(account.value(QStringLiteral("username")).toString(),
                                                        account.value(QStringLiteral("password")).toString()));
        QVERIFY(!token.isEmpty());
        QCoro::waitFor(m_terminal->session.save(token));
    }

    // Every state a takeout card shows, under the list's filters; the badge counts the paid
    // orders waiting to be shipped.
    void takeoutOrdersInEachState()
    {
        const OrderPage all =
            QCoro::waitFor(m_terminal->catalogue.orderPage(QString(), 20, 1, QStringLiteral("takeout")));
        // More than a page, so "加载更多" shows under "全部".
        QVERIFY(all.total > 20);
        QCOMPARE(all.items.size(), 20);
        const auto some = [&](auto check) { return std::any_of(all.items.cbegin(), all.items.cend(), check); };
        QVERIFY(some([](const DishOrder &o) { return o.canAcceptOrder() && o.canCallRider(); }));
        QVERIFY(some([](const DishOrder &o) { return !o.canAcceptOrder() && o.canCallRider(); }));
        QVERIFY(
            some([](const DishOrder &o) { return o.status == QLatin1String("delivery") && !o.riderName.isEmpty(); }));
        QVERIFY(
            some([](const DishOrder &o) { return o.isCompleted() && o.deliveryStatus == QLatin1String("delivered"); }));
        QVERIFY(some([](const DishOrder &o) { return o.isClosedStatus(); }));
        QVERIFY(some([](const DishOrder &o) { return o.acceptedByShop() && o.hasRiderTask() && !o.isClosedStatus(); }));
        QVERIFY(some([](const DishOrder &o) { return o.name.isEmpty() && o.deliveryAddress.isEmpty(); }));
        for (const DishOrder &o : all.items)
            QCOMPARE(o.orderType, QStringLiteral("takeout"));

        const OrderPage active = QCoro::waitFor(
            m_terminal->catalogue.orderPage(QStringLiteral("checkouted,delivery"), 20, 1, QStringLiteral("takeout")));
        QVERIFY(active.total >= 4);
        const OrderPage badge = QCoro::waitFor(
            m_terminal->catalogue.orderPage(QStringLiteral("checkouted"), 1, 1, QStringLiteral("takeout")));
        QVERIFY(badge.total >= 2);
        QCOMPARE(badge.items.size(), 1);
    }

    // The history holds orders of several past days, more than a page of them, newest first.
    void historySpansDays()
    {
        const OrderPage first = QCoro::waitFor(m_terminal->catalogue.orderPage(QString(), 20, 1));
        QCOMPARE(first.items.size(), 20);
        QVERIFY(first.total > 40);
        const OrderPage third = QCoro::waitFor(m_terminal->catalogue.orderPage(QString(), 20, 3));
        QVERIFY(!third.items.isEmpty());
        QVERIFY(third.items.first().createdAt <= first.items.last().createdAt);

        QSet<QString> days;
        QSet<QString> types;
        int page = 1;
        for (OrderPage p = first; !p.items.isEmpty();
             p = QCoro::waitFor(m_terminal->catalogue.orderPage(QString(), 20, ++page)))
            for (const DishOrder &o : p.items) {
                days.insert(o.createdAt.left(10));
                types.insert(o.orderType);
            }
        QVERIFY(days.size() >= 5);
        QVERIFY(types.contains("hall_food") && types.contains("pickup") && types.contains("takeout")
                && types.contains("room_service"));

        // "昨天": begin_at yesterday, end_at today, which is left out.
        const QDate today = QDate::currentDate();
        const OrderPage yesterday = QCoro::waitFor(m_terminal->catalogue.orderPage(
            QString(), 100, 1, QString(), QString(), day(today.addDays(-1)), day(today)));
        QVERIFY(!yesterday.items.isEmpty());
        for (const DishOrder &o : yesterday.items)
            QCOMPARE(o.createdAt.left(10), day(today.addDays(-1)));

        const OrderPage cancelled = QCoro::waitFor(m_terminal->catalogue.orderPage(QStringLiteral("cancel"), 20, 1));
        QVERIFY(!cancelled.items.isEmpty());
        const DishOrder detail = QCoro::waitFor(m_terminal->catalogue.order(first.items.first().id));
        QVERIFY(!detail.dishOrderItems.isEmpty());
    }

    // A waiting order is accepted and gets a rider; a second call is refused.
    void acceptAndCallRider()
    {
        const OrderPage waiting = QCoro::waitFor(
            m_terminal->catalogue.orderPage(QStringLiteral("checkouted"), 20, 1, QStringLiteral("takeout")));
        const auto it = std::find_if(waiting.items.cbegin(), waiting.items.cend(),
                                     [](const DishOrder &o) { return o.canAcceptOrder(); });
        QVERIFY(it != waiting.items.cend());
        const qint64 id = it->id;
        QCoro::waitFor(m_terminal->orders.acceptOrder(id));
        QCoro::waitFor(m_terminal->orders.callRider(id));
        const DishOrder after = QCoro::waitFor(m_terminal->catalogue.order(id));
        QVERIFY(after.acceptedByShop());
        QVERIFY(!after.canAcceptOrder() && !after.canCallRider());
        QCOMPARE(after.deliveryTaskStatusZh(), QStringLiteral("待骑手接单"));
    }

private:
    DevServerProcess m_server;
    std::unique_ptr<DevTerminal> m_terminal;
};

QTEST_GUILESS_MAIN(DevServerOrdersTest)
#include "tst_devserver_orders.moc"
