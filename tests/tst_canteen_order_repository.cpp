// Order writes and the reads of their flows: exact method, path, raw query and raw body of each
// request (key order and value forms included), and how the answer is read.

#include "data/repositories/canteen_order_repository.h"

#include "repository_rig.h"

#include <QJsonArray>
#include <QTest>

using Repo = CanteenOrderRepository;
using Op = RepositoryOp<Repo>;
// Pins down the wire format of order writes as a table of rows. operations_data() builds small
// coroutines that call one repository method and reduce its result to a short text, then hands
// each to row() with the expected request and a canned answer. Qt Test fills the table first and
// then runs operations() once for each row, so success, refusal and malformed data are all told
// apart by that final text. Several rows reuse one coroutine and change only the answer. Declaring
// Op as a metatype lets the coroutines travel through the table's columns.
Q_DECLARE_METATYPE(Op)

class TestCanteenOrderRepository : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test finds this by name: the part before _data must match the test slot, or operations()
    // would run without its table.
    void operations_data();
    // Runs once for each row, so a new repository call needs a new row here and no new slot.
    void operations() { checkRepositoryRow<Repo>(); }
};

namespace {

// Written out here instead of being taken from the repository, so a changed prefix there makes the
// rows fail.
const QString kBase = QStringLiteral("/api/merchant/canteen/v1");

// Most order requests carry no query: it comes last here.
void row(const char *name, const Op &op, const QByteArray &method, const QString &path, const FakeAnswer &answer,
         const QByteArray &body, const QString &result, const QVariant &subShop = QVariant(12),
         const QByteArray &query = QByteArray())
{
    // The query goes before the body here but comes last in row(). Both are QByteArray, so
    // swapping them would still compile.
    addRepositoryRow(name, op, method, path, answer, query, body, result, subShop);
}

} // namespace

void TestCanteenOrderRepository::operations_data()
{
    // QTest needs the columns before the first row is added.
    addRepositoryColumns<Repo>();
    const QByteArray post("POST");
    // The opening rows print only the id of this order. Its lock_version 1 belongs to the answer
    // and is unrelated to the 3 that openTable sends.
    const QJsonObject order7{{"id", 7}, {"status", "pending"}, {"lock_version", 1}};
    const QString orders = kBase + QStringLiteral("/dish_orders");
    // The operations below pass 7 as the order id and 9 as the line id; those arguments must agree
    // with the numbers in these paths.
    const QString order = orders + QStringLiteral("/7");
    const QString items = kBase + QStringLiteral("/dish_order_items");
    const QString item = items + QStringLiteral("/9");

    // Opening orders.
    const Op openTable{[](Repo &r) -> QCoro::Task<QString> {
        // Table 5, four people, a null remark and table lock version 3. The null QString is
        // expected as "" in the body, neither dropped nor sent as JSON null.
        const DishOrder o = co_await r.openTable(5, 4, QString(), 3);
        co_return QStringLiteral("order %1").arg(o.id);
    }};
    // The 12 in the body is no argument of openTable: it is the stored sub-shop, set through
    // row()'s default.
    row("openTable: table lock version, empty remark kept, sub-shop last", openTable, post, orders,
        FakeAnswer::ok(order7),
        R"({"dining_table_id":5,"people_count":4,"remark":"","lock_version":3,"sub_shop_id":12})",
        QStringLiteral("order 7"));
    // The refusal has to surface as an exception carrying the server's own message. The body is
    // still checked, since the request went out before the answer came.
    row("openTable: code 2 when the table has an order", openTable, post, orders,
        FakeAnswer::envelope(2, "该桌已有进行中的订单"),
        R"({"dining_table_id":5,"people_count":4,"remark":"","lock_version":3,"sub_shop_id":12})",
        QStringLiteral("ApiException: 该桌已有进行中的订单"));
    // The caller needs an order back, so a success without data has to throw rather than yield an
    // empty order.
    row("openTable: null data is malformed", openTable, post, orders, FakeAnswer::ok(),
        R"({"dining_table_id":5,"people_count":4,"remark":"","lock_version":3,"sub_shop_id":12})",
        QStringLiteral("ModelReadError"));
    const Op forceNew{[](Repo &r) -> QCoro::Task<QString> {
        // The lock version 3 is still passed, but with the last argument true the body is expected
        // to hold force_new and no lock_version. The spaces around the remark stay, unlike in
        // openPickup.
        const DishOrder o = co_await r.openTable(5, 2, QStringLiteral(" 靠窗 "), 3, true);
        co_return QStringLiteral("order %1").arg(o.id);
    }};
    // An empty QVariant means that no sub-shop is stored; the key must then be absent, not null or
    // 0.
    row("openTable: force-new instead of the lock version, no sub-shop stored", forceNew, post, orders,
        FakeAnswer::ok(order7), R"({"dining_table_id":5,"people_count":2,"remark":" 靠窗 ","force_new":true})",
        QStringLiteral("order 7"), QVariant());
    const Op pickupBlank{[](Repo &r) -> QCoro::Task<QString> {
        // Two spaces trim down to nothing, so the key disappears, whereas openTable sends an empty
        // remark as "".
        co_return QStringLiteral("order %1").arg((co_await r.openPickup(QStringLiteral("  "))).id);
    }};
    row("openPickup: a blank remark is left out", pickupBlank, post, orders, FakeAnswer::ok(order7),
        R"({"order_type":"pickup","sub_shop_id":12})", QStringLiteral("order 7"));
    const Op pickupRemark{[](Repo &r) -> QCoro::Task<QString> {
        co_return QStringLiteral("order %1").arg((co_await r.openPickup(QStringLiteral(" 少辣 "))).id);
    }};
    // The data is the JSON text "7", which must not be taken for an order with id 7. The trimmed
    // remark is checked in the same row, because the request is compared even when reading fails.
    row("openPickup: remark trimmed; a text as data is malformed", pickupRemark, post, orders, FakeAnswer::ok("7"),
        R"({"order_type":"pickup","remark":"少辣"})", QStringLiteral("ModelReadError"), QVariant());

    // Lines.
    row("addItem: plain dish, no table, no lock version",
        doneOp<Repo>([](Repo &r) { return r.addItem(7, std::nullopt, 21); }), post, items, FakeAnswer::ok(),
        R"({"dish_order_id":7,"dish_id":21,"quantity":1})", QStringLiteral("done"));
    // After the set-meal choices come the lock version 4 and then the quantity 2, two plain
    // numbers that are easily swapped. Group 2 has no dish chosen and must still be sent, with an
    // empty dish_ids list.
    const Op addFull = doneOp<Repo>([](Repo &r) {
        return r.addItem(7, 5, 21, {31, 32}, {ComboSelection{1, {41, 42}}, ComboSelection{2, {}}}, 4, 2);
    });
    // The adjacent literals join without a separator, so the commas between the keys have to sit
    // inside the pieces.
    const QByteArray fullBody(
        R"({"dish_order_id":7,"dining_table_id":5,"dish_id":21,"quantity":2,"lock_version":4,)"
        R"("dish_attribute_value_ids":[31,32],"combo_selections":[{"group_id":1,"dish_ids":[41,42]},)"
        R"({"group_id":2,"dish_ids":[]}]})");
    // An answer without content counts as success, just like an envelope with empty data.
    row("addItem: table, lock version, specifications and set-meal choices in order", addFull, post, items,
        FakeAnswer::noContent(), fullBody, QStringLiteral("done"));
    // Same call and same body as the row above; only the answer differs, so the message can come
    // from nowhere but the envelope.
    row("addItem: code 3 for a stale lock version", addFull, post, items, FakeAnswer::envelope(3, "订单已被修改"),
        fullBody, QStringLiteral("ApiException: 订单已被修改"));
    // The line id in the path is all that is sent: no order id and no body.
    row("removeItem", doneOp<Repo>([](Repo &r) { return r.removeItem(9); }), "DELETE", item, FakeAnswer::ok(), {},
        QStringLiteral("done"));
    // As the expected texts show, the result is "map " followed by the returned map as compact
    // JSON.
    const Op cancelItem = mapOp<Repo>([](Repo &r) { return r.cancelItem(9); });
    row("cancelItem: the data map", cancelItem, post, item + QStringLiteral("/cancel"),
        FakeAnswer::ok(QJsonObject{{"refund", 3}}), {}, QStringLiteral(R"(map {"refund":3})"));
    // Missing data and data of the wrong kind are kept apart: null gives an empty map, while the
    // text in the next row throws.
    row("cancelItem: null data is an empty map", cancelItem, post, item + QStringLiteral("/cancel"), FakeAnswer::ok(),
        {}, QStringLiteral("map {}"));
    row("cancelItem: a text as data is malformed", cancelItem, post, item + QStringLiteral("/cancel"),
        FakeAnswer::ok("ok"), {}, QStringLiteral("ModelReadError"));
    row("returnItem", doneOp<Repo>([](Repo &r) { return r.returnItem(9); }), post,
        item + QStringLiteral("/return_item"), FakeAnswer::ok(), {}, QStringLiteral("done"));
    row("reprintKitchenItem", doneOp<Repo>([](Repo &r) { return r.reprintKitchenItem(9); }), post,
        item + QStringLiteral("/reprint_kitchen"), FakeAnswer::ok(), {}, QStringLiteral("done"));

    // Order actions.
    const Op update = doneOp<Repo>([](Repo &r) { return r.updateOrder(7, 3, QString(), 4); });
    row("updateOrder: PUT with the empty remark and the order's lock version", update, "PUT", order, FakeAnswer::ok(),
        R"({"people_count":3,"remark":"","lock_version":4})", QStringLiteral("done"));
    // A stale lock version must reach the caller as an exception, so that the update is not taken
    // as done.
    row("updateOrder: code 3", update, "PUT", order, FakeAnswer::envelope(3, "订单已被修改"),
        R"({"people_count":3,"remark":"","lock_version":4})", QStringLiteral("ApiException: 订单已被修改"));
    // Sub-shop 12 is stored for this row as well, so the empty body also shows that order actions
    // do not add it.
    row("confirm", doneOp<Repo>([](Repo &r) { return r.confirm(7); }), post, order + QStringLiteral("/confirm"),
        FakeAnswer::ok(), {}, QStringLiteral("done"));
    // The path ends in /cancel, not in the method's name. cancelItem uses the same word, but under
    // the line's path.
    row("voidOrder", doneOp<Repo>([](Repo &r) { return r.voidOrder(7); }), post, order + QStringLiteral("/cancel"),
        FakeAnswer::ok(), {}, QStringLiteral("done"));
    row("checkout", doneOp<Repo>([](Repo &r) { return r.checkout(7); }), post, order + QStringLiteral("/checkout"),
        FakeAnswer::ok(), {}, QStringLiteral("done"));
    row("returnToOrder", doneOp<Repo>([](Repo &r) { return r.returnToOrder(7); }), post,
        order + QStringLiteral("/return_to_order"), FakeAnswer::ok(), {}, QStringLiteral("done"));
    // Order 7 belongs in the path and table 6 in the body; swapped arguments would change both and
    // fail the row.
    row("switchTable", doneOp<Repo>([](Repo &r) { return r.switchTable(7, 6); }), post,
        order + QStringLiteral("/switch_table"), FakeAnswer::ok(), R"({"new_table_id":6})", QStringLiteral("done"));
    const Op attach{[](Repo &r) -> QCoro::Task<QString> {
        const MemberAttachResult a = co_await r.attachMember(7, 88);
        // The first arg() fills %1 to %3 in one go, which leaves %4 as the lowest marker for the
        // discount.
        co_return QStringLiteral("%1 %2 %3 %4")
            .arg(a.eligible ? QStringLiteral("eligible") : QStringLiteral("not eligible"), a.memberName, a.levelName)
            .arg(a.memberDiscountFee);
    }};
    // The discount arrives as text and total_fee as a number. The result must show 8.5, the
    // discount, and not 76.5.
    row("attachMember: the member's discount", attach, post, order + QStringLiteral("/attach_member"),
        FakeAnswer::ok(QJsonObject{{"eligible", true},
                                   {"member_name", "王芳"},
                                   {"level_name", "金卡"},
                                   {"member_discount_fee", "8.5"},
                                   {"total_fee", 76.5}}),
        R"({"user_weixin_id":88})", QStringLiteral("eligible 王芳 金卡 8.5"));
    row("attachMember: null data is malformed", attach, post, order + QStringLiteral("/attach_member"),
        FakeAnswer::ok(), R"({"user_weixin_id":88})", QStringLiteral("ModelReadError"));
    row("detachMember", doneOp<Repo>([](Repo &r) { return r.detachMember(7); }), post,
        order + QStringLiteral("/detach_member"), FakeAnswer::ok(), {}, QStringLiteral("done"));
    // The label print posts to the same path, so the empty body is what marks this request as the
    // order page.
    row("printOrder: no body", doneOp<Repo>([](Repo &r) { return r.printOrder(7); }), post,
        order + QStringLiteral("/print_order_page"), FakeAnswer::ok(), {}, QStringLiteral("done"));
    // Without station_types this would be the very request that printOrder sends.
    row("printLabel: same path, label station", doneOp<Repo>([](Repo &r) { return r.printLabel(7); }), post,
        order + QStringLiteral("/print_order_page"), FakeAnswer::ok(), R"({"station_types":["label"]})",
        QStringLiteral("done"));
    const Op soldOut{[](Repo &r) -> QCoro::Task<QString> {
        co_return (co_await r.toggleDishSoldOut(21)) ? QStringLiteral("sold out") : QStringLiteral("on sale");
    }};
    // The switch belongs to the dish, so the path holds dish id 21 and no order id.
    const QString toggle = kBase + QStringLiteral("/dishes/21/toggle_sold_out");
    row("toggleDishSoldOut: sold_out true", soldOut, post, toggle, FakeAnswer::ok(QJsonObject{{"sold_out", true}}), {},
        QStringLiteral("sold out"));
    // No data reads as false instead of throwing; only data of another kind, as in the list row
    // below, is an error.
    row("toggleDishSoldOut: empty data is on sale", soldOut, post, toggle, FakeAnswer::noContent(), {},
        QStringLiteral("on sale"));
    // The text "true" is neither converted nor rejected: the object is well formed, and the flag
    // simply counts as not set.
    row("toggleDishSoldOut: only JSON true counts", soldOut, post, toggle,
        FakeAnswer::ok(QJsonObject{{"sold_out", "true"}}), {}, QStringLiteral("on sale"));
    row("toggleDishSoldOut: a list as data is malformed", soldOut, post, toggle, FakeAnswer::ok(QJsonArray{true}), {},
        QStringLiteral("ModelReadError"));

    // Payments and amounts.
    const QString payRecords = kBase + QStringLiteral("/dish_order_pay_records");
    // The whole amount 12 has to go out as 12.0. Qt's own JSON writer prints a whole double as 12,
    // so this form depends on how the repository builds its body.
    row("pay: amount with a fraction part", doneOp<Repo>([](Repo &r) { return r.pay(7, QStringLiteral("cash"), 12); }),
        post, payRecords, FakeAnswer::ok(), R"({"dish_order_id":7,"amount":12.0,"payment_method":"cash"})",
        QStringLiteral("done"));
    const Op records{[](Repo &r) -> QCoro::Task<QString> {
        co_return QStringLiteral("records ") + idsOf(co_await r.payRecords(7));
    }};
    // The text between the two objects is skipped without an error, which leaves 15,16.
    // QVariant(12) repeats the default only because the query comes after it; the stored sub-shop
    // must not show up in that query.
    row("payRecords: object entries only, never with the sub-shop", records, "GET", payRecords,
        FakeAnswer::ok(QJsonArray{QJsonObject{{"id", 15}}, "x", QJsonObject{{"id", 16}}}), {},
        QStringLiteral("records 15,16"), QVariant(12), "dish_order_id=7&page=1&per=50");
    row("deletePayRecord", doneOp<Repo>([](Repo &r) { return r.deletePayRecord(15); }), "DELETE",
        payRecords + QStringLiteral("/15"), FakeAnswer::ok(), {}, QStringLiteral("done"));
    const Op scanPay{[](Repo &r) -> QCoro::Task<QString> {
        // The code stays a text all the way. Its 18 digits are beyond 2^53, the limit up to which
        // a double holds every whole number, so sending it as a JSON number could change digits.
        const ScanPayResult p = co_await r.scanPay(7, QStringLiteral("134567890123456789"), 30);
        co_return QStringLiteral("record %1 %2").arg(p.payRecordId).arg(p.payRecordStatus);
    }};
    // The record id comes as the text "123" here and as a number in the status row below; both
    // have to read as 123.
    row("scanPay: amount then the code as given", scanPay, post, order + QStringLiteral("/scan_pay"),
        FakeAnswer::ok(QJsonObject{{"pay_record_id", "123"}, {"pay_record_status", "user_paying"}}),
        R"({"amount":30.0,"auth_code":"134567890123456789"})", QStringLiteral("record 123 user_paying"));
    row("scanPay: null data is malformed", scanPay, post, order + QStringLiteral("/scan_pay"), FakeAnswer::ok(),
        R"({"amount":30.0,"auth_code":"134567890123456789"})", QStringLiteral("ModelReadError"));
    const Op scanStatus{[](Repo &r) -> QCoro::Task<QString> {
        const ScanPayResult p = co_await r.scanPayStatus(7, 123);
        co_return QStringLiteral("record %1 %2").arg(p.payRecordId).arg(p.payRecordStatus);
    }};
    // The record id travels in the query because this is a GET; cancelScanPay sends the same id in
    // its body.
    row("scanPayStatus: a read with the record id", scanStatus, "GET", order + QStringLiteral("/scan_pay/status"),
        FakeAnswer::ok(QJsonObject{{"pay_record_id", 123}, {"pay_record_status", "success"}}), {},
        QStringLiteral("record 123 success"), QVariant(12), "pay_record_id=123");
    const Op scanCancel{[](Repo &r) -> QCoro::Task<QString> {
        const ScanPayResult p = co_await r.cancelScanPay(7, 123);
        co_return QStringLiteral("record %1 %2").arg(p.payRecordId).arg(p.payRecordStatus);
    }};
    row("cancelScanPay", scanCancel, post, order + QStringLiteral("/scan_pay/cancel"),
        FakeAnswer::ok(QJsonObject{{"pay_record_id", 123}, {"pay_record_status", "failed"}}),
        R"({"pay_record_id":123})", QStringLiteral("record 123 failed"));
    const Op qrPay{[](Repo &r) -> QCoro::Task<QString> {
        // 12.5 already has a fraction, so it is written as it is, while the 30 of scanPay becomes
        // 30.0.
        const WechatScanPay p = co_await r.startWechatScanPay(7, 12.5);
        co_return QStringLiteral("record %1 %2").arg(p.payRecordId).arg(p.codeUrl);
    }};
    row("startWechatScanPay", qrPay, post, order + QStringLiteral("/wechat_pay"),
        FakeAnswer::ok(QJsonObject{{"pay_record_id", 124}, {"code_url", "weixin://wxpay/1"}}), R"({"amount":12.5})",
        QStringLiteral("record 124 weixin://wxpay/1"));
    // Reads the status alone, as the answer in the next row carries no record id and must still be
    // accepted.
    const Op qrStatus{
        [](Repo &r) -> QCoro::Task<QString> { co_return (co_await r.wechatScanPayStatus(7, 124)).payRecordStatus; }};
    row("wechatScanPayStatus", qrStatus, "GET", order + QStringLiteral("/wechat_pay/status"),
        FakeAnswer::ok(QJsonObject{{"pay_record_status", "success"}}), {}, QStringLiteral("success"), QVariant(12),
        "pay_record_id=124");
    // An empty list must not pass for an empty object, although neither holds a status.
    row("wechatScanPayStatus: a list as data is malformed", qrStatus, "GET",
        order + QStringLiteral("/wechat_pay/status"), FakeAnswer::ok(QJsonArray{}), {},
        QStringLiteral("ModelReadError"), QVariant(12), "pay_record_id=124");
    const QString discount = order + QStringLiteral("/order_discount");
    // The value is a JSON text here, unlike the numeric amount of pay, yet a whole 8 still keeps
    // its fraction part: "8.0".
    row("setOrderDiscount: a whole value as text with a fraction part",
        doneOp<Repo>([](Repo &r) { return r.setOrderDiscount(7, QStringLiteral("percent"), 8.0); }), post, discount,
        FakeAnswer::ok(), R"({"type":"percent","value":"8.0"})", QStringLiteral("done"));
    // 8.5 must become "8.5", with no padding to two decimals such as "8.50".
    row("setOrderDiscount: shortest text of an amount",
        doneOp<Repo>([](Repo &r) { return r.setOrderDiscount(7, QStringLiteral("amount"), 8.5); }), post, discount,
        FakeAnswer::ok(), R"({"type":"amount","value":"8.5"})", QStringLiteral("done"));
    // Both keys stay in the body with empty texts; leaving them out or sending null would fail
    // this row.
    row("setOrderDiscount: none removes the discount",
        doneOp<Repo>([](Repo &r) { return r.setOrderDiscount(7, std::nullopt, std::nullopt); }), post, discount,
        FakeAnswer::ok(), R"({"type":"","value":""})", QStringLiteral("done"));
    row("setRoundOff: mode", doneOp<Repo>([](Repo &r) { return r.setRoundOff(7, QStringLiteral("jiao")); }), post,
        order + QStringLiteral("/round_off"), FakeAnswer::ok(), R"({"mode":"jiao"})", QStringLiteral("done"));
    // As with the discount, no mode is sent as an empty text under the same key.
    row("setRoundOff: none", doneOp<Repo>([](Repo &r) { return r.setRoundOff(7, std::nullopt); }), post,
        order + QStringLiteral("/round_off"), FakeAnswer::ok(), R"({"mode":""})", QStringLiteral("done"));

    // Members and takeout.
    const QString members = kBase + QStringLiteral("/user_weixins");
    const Op search{[](Repo &r) -> QCoro::Task<QString> {
        // The spaces around 138 must be gone before the key enters the query.
        co_return QStringLiteral("members ") + idsOf(co_await r.searchMembers(QStringLiteral(" 138 ")));
    }};
    // The bare 5 in the list is no object and is skipped, so one member remains.
    row("searchMembers: trimmed key", search, "GET", members, FakeAnswer::ok(QJsonArray{QJsonObject{{"id", 88}}, 5}),
        {}, QStringLiteral("members 88"), QVariant(12), "search_key=138&page=1&per=20");
    const Op searchAll{[](Repo &r) -> QCoro::Task<QString> {
        co_return QStringLiteral("members ") + idsOf(co_await r.searchMembers(QString()));
    }};
    // The key is left out altogether instead of being sent as search_key= with no value. The
    // expected text ends in a space because an empty list adds no ids.
    row("searchMembers: an empty key sends only the page", searchAll, "GET", members, FakeAnswer::ok(QJsonArray{}), {},
        QStringLiteral("members "), QVariant(12), "page=1&per=20");
    const Op board{[](Repo &r) -> QCoro::Task<QString> {
        const KdsBoard b = co_await r.kdsBoard(QStringLiteral("todo"));
        co_return QStringLiteral("todo %1, %2 orders").arg(b.todoOrderCount).arg(b.orders.size());
    }};
    const QString boardPath = orders + QStringLiteral("/kds_board");
    // The answer says 2 but lists one order, which proves that the count is read from its own
    // field and not from the length of the list.
    row("kdsBoard: literal route, scope then sub-shop", board, "GET", boardPath,
        FakeAnswer::ok(QJsonObject{{"todo_order_count", 2}, {"orders", QJsonArray{QJsonObject{{"order_id", 7}}}}}), {},
        QStringLiteral("todo 2, 1 orders"), QVariant(12), "scope=todo&sub_shop_id=12");
    // With no sub-shop stored, the query holds the scope alone. A board without data throws
    // instead of showing as empty.
    row("kdsBoard: null data is malformed", board, "GET", boardPath, FakeAnswer::ok(), {},
        QStringLiteral("ModelReadError"), QVariant(), "scope=todo");
    const Op increment{[](Repo &r) -> QCoro::Task<QString> {
        const KdsItemOutcome o = co_await r.incrementItem(9);
        co_return QStringLiteral("item %1 %2/%3 %4")
            .arg(o.item.id)
            .arg(o.item.completedQuantity)
            .arg(o.item.quantity)
            .arg(o.pickupNo);
    }};
    // The line's fields lie directly in the data, with no nested object around them. Completed
    // comes before quantity in the text, so 2 of 3 gives 2/3, and the pickup number loses its
    // spaces.
    row("incrementItem: the line read from the answer itself", increment, post, item + QStringLiteral("/increment"),
        FakeAnswer::ok(QJsonObject{{"id", 9}, {"quantity", 3}, {"completed_quantity", 2}, {"pickup_no", " A12 "}}), {},
        QStringLiteral("item 9 2/3 A12"));
    const Op pickUpItem{[](Repo &r) -> QCoro::Task<QString> {
        co_return QStringLiteral("item %1").arg((co_await r.pickUpItem(9)).item.id);
    }};
    // An answer with nothing but the id is enough to read a line.
    row("pickUpItem", pickUpItem, post, item + QStringLiteral("/pick_up"), FakeAnswer::ok(QJsonObject{{"id", 9}}), {},
        QStringLiteral("item 9"));
    row("pickUpItem: a text as data is malformed", pickUpItem, post, item + QStringLiteral("/pick_up"),
        FakeAnswer::ok("ok"), {}, QStringLiteral("ModelReadError"));
    const Op pickUpOrder{[](Repo &r) -> QCoro::Task<QString> {
        const KdsOrderOutcome o = co_await r.pickUpOrder(7);
        // The count is an optional text: the JSON number 2 prints as 2, and "none" shows that it
        // was absent, not zero.
        co_return QStringLiteral("count %1 no %2").arg(o.pickedUpCount.value_or(QStringLiteral("none")), o.pickupNo);
    }};
    row("pickUpOrder: the count and the number", pickUpOrder, post, order + QStringLiteral("/pick_up"),
        FakeAnswer::ok(QJsonObject{{"picked_up_count", 2}, {"pickup_no", " A12 "}}), {},
        QStringLiteral("count 2 no A12"));
    // Null data is accepted here, unlike for openTable. The count stays unset and the pickup
    // number empty, hence the space at the end of the expected text.
    row("pickUpOrder: null data reads as neither", pickUpOrder, post, order + QStringLiteral("/pick_up"),
        FakeAnswer::ok(), {}, QStringLiteral("count none no "));
    row("pickUpOrder: a text as data is malformed", pickUpOrder, post, order + QStringLiteral("/pick_up"),
        FakeAnswer::ok("ok"), {}, QStringLiteral("ModelReadError"));
    row("acceptOrder", doneOp<Repo>([](Repo &r) { return r.acceptOrder(7); }), post, order + QStringLiteral("/accept"),
        FakeAnswer::ok(), {}, QStringLiteral("done"));
    // The path ends in /sent, which the method's name does not suggest. Null data follows the same
    // rule as for cancelItem.
    row("callRider: null data is an empty map", mapOp<Repo>([](Repo &r) { return r.callRider(7); }), post,
        order + QStringLiteral("/sent"), FakeAnswer::ok(), {}, QStringLiteral("map {}"));
}

// Starts a QCoreApplication, so the test has an event loop but needs no display. The moc file is
// included below because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestCanteenOrderRepository)
#include "tst_canteen_order_repository.moc"
