// Catalogue and order reads: exact method, path and raw query of each read, and how the answer
// is read, including "data" of the wrong kind.

#include "data/repositories/canteen_repository.h"

#include "repository_rig.h"

#include <QJsonArray>
#include <QTest>

using Op = RepositoryOp<CanteenRepository>;
// Checks which GET request each catalogue or order read sends and what it makes of the answer. The
// table rows pair a coroutine, which turns the models into a short text of ids, with a stored
// sub-shop, the expected request and a canned answer. Lists skip entries that are not objects,
// while a read of one single order throws on data of the wrong kind. A separate test drives the
// repository directly to follow a difficult search text through encoding and back.
Q_DECLARE_METATYPE(Op)

class TestCanteenRepository : public QObject
{
    Q_OBJECT
private slots:
    // Paired by name with operations(), which Qt Test then runs once for each row.
    void operations_data();
    void operations() { checkRepositoryRow<CanteenRepository>(); }
    void searchTextArrivesIntact();
};

namespace {

const QString kOrders = QStringLiteral("/api/merchant/canteen/v1/dish_orders");

// Smallest order that the rows need. The lock version 2 is visible only in the single-order row,
// as "v2".
QJsonObject order(int id)
{
    return QJsonObject{{"id", id}, {"status", "pending"}, {"lock_version", 2}};
}

} // namespace

void TestCanteenRepository::operations_data()
{
    // The rows below stream their values in column order: operation, stored sub-shop, method,
    // path, answer, query, body, result. Query and body are both QByteArray, so an exchange of the
    // two would go unnoticed by the compiler.
    addRepositoryColumns<CanteenRepository>();
    const QByteArray get("GET");
    const QByteArray noBody;

    const Op allOrders{[](CanteenRepository &r) -> QCoro::Task<QString> {
        co_return QStringLiteral("orders ") + idsOf(co_await r.orders(QString()));
    }};
    // The 3 between the orders is skipped, which gives 7,8. Page 1 and 100 per page are the values
    // used when the caller names none.
    QTest::newRow("orders: empty status sends no status key")
        << allOrders << QVariant(12) << get << kOrders << FakeAnswer::ok(QJsonArray{order(7), 3, order(8)})
        << QByteArray("sub_shop_id=12&page=1&per=100") << noBody << QStringLiteral("orders 7,8");
    // One order object in place of a list gives an empty result and no exception, in contrast to
    // the single-order read further down.
    QTest::newRow("orders: data not a list gives none")
        << allOrders << QVariant() << get << kOrders << FakeAnswer::ok(order(7)) << QByteArray("page=1&per=100")
        << noBody << QStringLiteral("orders ");
    const Op heldOrders{[](CanteenRepository &r) -> QCoro::Task<QString> {
        co_return QStringLiteral("orders ") + idsOf(co_await r.orders(QStringLiteral("pending,confirmed")));
    }};
    // The comma between the statuses has to appear as %2C in the raw query.
    QTest::newRow("orders: statuses joined by commas, no sub-shop stored")
        << heldOrders << QVariant() << get << kOrders << FakeAnswer::ok(QJsonArray{order(9)})
        << QByteArray("status=pending%2Cconfirmed&page=1&per=100") << noBody << QStringLiteral("orders 9");
    const Op tableOrders{[](CanteenRepository &r) -> QCoro::Task<QString> {
        co_return QStringLiteral("orders ") + idsOf(co_await r.orders(QStringLiteral("pending"), 5, 20));
    }};
    QTest::newRow("orders: table and page size")
        << tableOrders << QVariant(12) << get << kOrders << FakeAnswer::ok(QJsonArray{})
        << QByteArray("status=pending&dining_table_id=5&sub_shop_id=12&page=1&per=20") << noBody
        << QStringLiteral("orders ");
    // A failed envelope must not look like an empty list; the server's message has to reach the
    // caller.
    QTest::newRow("orders: envelope failure passes on")
        << tableOrders << QVariant(12) << get << kOrders << FakeAnswer::envelope(401, "登录已失效")
        << QByteArray("status=pending&dining_table_id=5&sub_shop_id=12&page=1&per=20") << noBody
        << QStringLiteral("ApiException: 登录已失效");

    const Op activeOrder{[](CanteenRepository &r) -> QCoro::Task<QString> {
        const auto found = co_await r.activeOrderOfTable(5);
        co_return found ? QStringLiteral("order %1").arg(found->id) : QStringLiteral("none");
    }};
    // Three statuses count as active, and per=1 asks for a single order since no more than one is
    // used.
    const QByteArray activeQuery(
        "status=pending%2Cconfirmed%2Ccheckouted&dining_table_id=5&sub_shop_id=12&page=1&per=1");
    // The canned answer holds two orders in spite of per=1, to show that the first one is taken.
    QTest::newRow("activeOrderOfTable: the first order")
        << activeOrder << QVariant(12) << get << kOrders << FakeAnswer::ok(QJsonArray{order(7), order(8)})
        << activeQuery << noBody << QStringLiteral("order 7");
    // The list holds just a text. Skipping it leaves no order, so the optional comes back empty.
    QTest::newRow("activeOrderOfTable: an empty list is none")
        << activeOrder << QVariant(12) << get << kOrders << FakeAnswer::ok(QJsonArray{"x"}) << activeQuery << noBody
        << QStringLiteral("none");

    const Op oneOrder{[](CanteenRepository &r) -> QCoro::Task<QString> {
        const DishOrder o = co_await r.order(7);
        co_return QStringLiteral("order %1 v%2").arg(o.id).arg(o.lockVersion);
    }};
    const QString orderPath = kOrders + QStringLiteral("/7");
    // The id alone names the order, so the query stays empty even though sub-shop 12 is stored.
    QTest::newRow("order: by id, never with the sub-shop")
        << oneOrder << QVariant(12) << get << orderPath << FakeAnswer::ok(order(7)) << QByteArray() << noBody
        << QStringLiteral("order 7 v2");
    QTest::newRow("order: null data is malformed") << oneOrder << QVariant(12) << get << orderPath << FakeAnswer::ok()
                                                   << QByteArray() << noBody << QStringLiteral("ModelReadError");
    // Even a list that holds the right order is refused: its first entry is not picked out.
    QTest::newRow("order: a list as data is malformed")
        << oneOrder << QVariant(12) << get << orderPath << FakeAnswer::ok(QJsonArray{order(7)}) << QByteArray()
        << noBody << QStringLiteral("ModelReadError");

    const Op takeoutPage{[](CanteenRepository &r) -> QCoro::Task<QString> {
        // The page size 20 comes before the page number 2 in the call, but the query has page
        // before per.
        const OrderPage page =
            co_await r.orderPage(QStringLiteral("pending"), 20, 2, QStringLiteral("takeout"), QStringLiteral(" T2026 "),
                                 QStringLiteral("2026-12-01"), QStringLiteral("2026-12-15"));
        co_return QStringLiteral("page %1 of %2").arg(idsOf(page.items)).arg(page.total);
    }};
    // The total lies beside the data, so the whole envelope is written out with json(). The entry
    // 1 is skipped and one order remains, yet the total must be the back-end's 41 and not the
    // number of items read.
    QTest::newRow("orderPage: every key in order, the back-end's total")
        << takeoutPage << QVariant(12) << get << kOrders
        << FakeAnswer::json(QJsonObject{{"code", 0}, {"data", QJsonArray{order(7), 1}}, {"total_count", 41}})
        << QByteArray("status=pending&order_type=takeout&trade_no=T2026&begin_at=2026-12-01&end_at=2026-12-15"
                      "&sub_shop_id=12&page=2&per=20")
        << noBody << QStringLiteral("page 7 of 41");
    const Op historyPage{[](CanteenRepository &r) -> QCoro::Task<QString> {
        const OrderPage page = co_await r.orderPage(QString(), 20, 1, QString(), QStringLiteral("  "));
        co_return QStringLiteral("page %1 of %2").arg(idsOf(page.items)).arg(page.total);
    }};
    // Here the total comes under the key total and as the text "12"; it has to read the same way
    // as a numeric total_count.
    QTest::newRow("orderPage: empty texts and a blank trade number are left out")
        << historyPage << QVariant() << get << kOrders
        << FakeAnswer::json(QJsonObject{{"code", 0}, {"data", QJsonArray{order(7), order(8)}}, {"total", "12"}})
        << QByteArray("page=1&per=20") << noBody << QStringLiteral("page 7,8 of 12");

    const QString tablesPath = QStringLiteral("/api/merchant/canteen/v1/dining_tables");
    const Op tablesA1{[](CanteenRepository &r) -> QCoro::Task<QString> {
        co_return QStringLiteral("tables ") + idsOf(co_await r.tables(3, QStringLiteral("  A1 ")));
    }};
    // The name loses its outer spaces, and the nested empty list is skipped as no table.
    QTest::newRow("tables: category and trimmed name")
        << tablesA1 << QVariant(12) << get << tablesPath
        << FakeAnswer::ok(QJsonArray{QJsonObject{{"id", 11}, {"name", "A1"}}, QJsonArray{}})
        << QByteArray("dining_table_category_id=3&dining_table_name=A1&sub_shop_id=12&page=1&per=500") << noBody
        << QStringLiteral("tables 11");
    const Op tablesBlank{[](CanteenRepository &r) -> QCoro::Task<QString> {
        co_return QStringLiteral("tables ") + idsOf(co_await r.tables(std::nullopt, QStringLiteral("   ")));
    }};
    // Neither a missing category nor a name of spaces leaves a key behind, so only the sub-shop
    // and the paging remain.
    QTest::newRow("tables: a blank name sends no name key")
        << tablesBlank << QVariant(12) << get << tablesPath << FakeAnswer::ok(QJsonArray{QJsonObject{{"id", 12}}})
        << QByteArray("sub_shop_id=12&page=1&per=500") << noBody << QStringLiteral("tables 12");

    const Op dishes{[](CanteenRepository &r) -> QCoro::Task<QString> {
        co_return QStringLiteral("dishes ") + idsOf(co_await r.dishes());
    }};
    // The null entry is skipped, while a dish of type combo is kept like any other.
    QTest::newRow("dishes: sub-shop, no keyword")
        << dishes << QVariant(12) << get << QStringLiteral("/api/merchant/canteen/v1/dishes")
        << FakeAnswer::ok(QJsonArray{QJsonObject{{"id", 21}, {"dish_type", "combo"}}, QJsonValue::Null})
        << QByteArray("sub_shop_id=12&page=1&per=300") << noBody << QStringLiteral("dishes 21");

    const Op dishCategories{[](CanteenRepository &r) -> QCoro::Task<QString> {
        co_return QStringLiteral("categories ") + idsOf(co_await r.dishCategories());
    }};
    // The stored 12 must not appear: the categories are asked for without regard to the sub-shop.
    QTest::newRow("dishCategories: never with the sub-shop")
        << dishCategories << QVariant(12) << get << QStringLiteral("/api/merchant/canteen/v1/dish_categories")
        << FakeAnswer::ok(QJsonArray{QJsonObject{{"id", 1}}, QJsonObject{{"id", 2}}}) << QByteArray("page=1&per=200")
        << noBody << QStringLiteral("categories 1,2");
    const Op tableCategories{[](CanteenRepository &r) -> QCoro::Task<QString> {
        co_return QStringLiteral("categories ") + idsOf(co_await r.tableCategories());
    }};
    QTest::newRow("tableCategories: never with the sub-shop")
        << tableCategories << QVariant(12) << get << QStringLiteral("/api/merchant/canteen/v1/dining_table_categories")
        << FakeAnswer::ok(QJsonArray{QJsonObject{{"id", 4}}}) << QByteArray("page=1&per=200") << noBody
        << QStringLiteral("categories 4");
}

// A search text holding the characters that a query can break on reaches the server as typed:
// each one percent-encoded in the raw query, decoded back to the same text.
void TestCanteenRepository::searchTextArrivesIntact()
{
    // Declared before the repository, which keeps a pointer to its client; locals are destroyed in
    // reverse order, so the client outlives its user.
    RepositoryRig rig;
    CanteenRepository repository(&rig.client);
    const QString name = QStringLiteral("A+B &=#%/? 大厅");
    // The answer has to be queued before the call, because waitFor() below does not return until
    // the read has finished.
    rig.backend.enqueue("GET", QStringLiteral("/api/merchant/canteen/v1/dining_tables"), FakeAnswer::ok(QJsonArray{}));

    // Runs the event loop until the coroutine ends. The tables are dropped, as only the recorded
    // request matters here.
    QCoro::waitFor(repository.tables(std::nullopt, name));

    // Checked before last() is used; QCOMPARE leaves the test on failure, so no request is read
    // when none was sent.
    QCOMPARE(rig.backend.requests().size(), 1);
    const FakeRequest request = rig.backend.last();
    // A space must become %20 and a plus %2B, since a raw plus is often decoded as a space. 大 is
    // three bytes in UTF-8 and gives %E5%A4%A7. No sub-shop was set, so none follows.
    QCOMPARE(request.rawQuery,
             QByteArray("dining_table_name=A%2BB%20%26%3D%23%25%2F%3F%20%E5%A4%A7%E5%8E%85&page=1&per=500"));
    QCOMPARE(request.queryValue(QStringLiteral("dining_table_name")), name);
    // A raw # would start the fragment and cut off the rest of the query, so finding page again
    // shows that the name did not spill over.
    QCOMPARE(request.queryValue(QStringLiteral("page")), QStringLiteral("1"));
}

// An event loop without a display is enough for these reads, so no GUI application is created.
QTEST_GUILESS_MAIN(TestCanteenRepository)
#include "tst_canteen_repository.moc"
