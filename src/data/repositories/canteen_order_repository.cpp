/*
 * Turns each action on orders, lines, payments, the kitchen board and takeout into one request:
 * build a path, fill a JsonBody or ApiQuery, await the client, then read the answer's "data".
 * Plain actions drop that answer, so only an exception tells their caller of a failure. Record
 * results go through requireObject, while the few that may come back without "data" use
 * objectOrEmpty. Nothing is remembered between calls, so order ids, lock versions and payment
 * record ids come from the caller each time.
 */
#include "data/repositories/canteen_order_repository.h"

#include "core/api/api_client.h"
#include "data/models/json_read.h"
#include "data/repositories/repository_support.h"

using namespace RepositorySupport;

namespace {

// Collection path for both openings; calls on one existing order build theirs with orderPath.
const QString kOrders = QStringLiteral("/dish_orders");
// Shared by pay, payRecords and deletePayRecord; the last appends "/" and the record's id.
const QString kPayRecords = QStringLiteral("/dish_order_pay_records");

// Gives one object per selection, in the caller's order: group 7 with dishes 3 and 5 becomes
// {"group_id": 7, "dish_ids": [3, 5]}. An empty list would give an empty array, which addItem
// avoids by not calling this.
BodyArray comboBody(const QList<ComboSelection> &selections)
{
    BodyArray array;
    for (const ComboSelection &selection : selections) {
        JsonBody group;
        group.set(QStringLiteral("group_id"), selection.groupId)
            .set(QStringLiteral("dish_ids"), integers(selection.dishIds));
        array.append(group);
    }
    return array;
}

} // namespace

// The client is kept as a plain pointer and never deleted here, so it has to outlive the
// repository's calls.
CanteenOrderRepository::CanteenOrderRepository(ApiClient *api, QObject *parent)
    : QObject(parent)
    , m_api(api)
{
}

// Parameters such as the remark are taken by value because a coroutine keeps its own copies; a
// reference could dangle once the call suspends.
QCoro::Task<DishOrder> CanteenOrderRepository::openTable(qint64 tableId, int peopleCount, QString remark,
                                                         qint64 lockVersion, bool forceNew)
{
    JsonBody body;
    body.set(QStringLiteral("dining_table_id"), tableId)
        .set(QStringLiteral("people_count"), peopleCount)
        .set(QStringLiteral("remark"), remark);
    // The two keys exclude each other: with forceNew set, lockVersion is ignored, so version 4
    // plus forceNew sends only "force_new": true.
    if (forceNew)
        body.set(QStringLiteral("force_new"), true);
    else
        body.set(QStringLiteral("lock_version"), lockVersion);
    // Done before the await, so a sub-shop change while the request is under way does not alter
    // it.
    addSubShop(body, m_api);
    const QJsonValue data = co_await m_api->postData(canteenPath(kOrders), body);
    co_return DishOrder::fromJson(requireObject(data, QStringLiteral("openTable")));
}

QCoro::Task<DishOrder> CanteenOrderRepository::openPickup(QString remark)
{
    JsonBody body;
    // This key sets the request apart from openTable's, which posts to the same path; no table or
    // lock version goes with it.
    body.set(QStringLiteral("order_type"), "pickup");
    // Unlike openTable, this trims: "  no ice " is sent as "no ice".
    if (const auto text = trimmedText(remark))
        body.set(QStringLiteral("remark"), *text);
    addSubShop(body, m_api);
    const QJsonValue data = co_await m_api->postData(canteenPath(kOrders), body);
    co_return DishOrder::fromJson(requireObject(data, QStringLiteral("openPickup")));
}

QCoro::Task<> CanteenOrderRepository::addItem(qint64 orderId, std::optional<qint64> tableId, qint64 dishId,
                                              QList<qint64> attributeValueIds, QList<ComboSelection> comboSelections,
                                              std::optional<qint64> lockVersion, int quantity)
{
    JsonBody body;
    body.set(QStringLiteral("dish_order_id"), orderId);
    // Tests whether a value is present, not what it is: a table id of 0 would still be sent. The
    // same holds for the lock version below.
    if (tableId)
        body.set(QStringLiteral("dining_table_id"), *tableId);
    body.set(QStringLiteral("dish_id"), dishId).set(QStringLiteral("quantity"), quantity);
    if (lockVersion)
        body.set(QStringLiteral("lock_version"), *lockVersion);
    if (!attributeValueIds.isEmpty())
        body.set(QStringLiteral("dish_attribute_value_ids"), integers(attributeValueIds));
    if (!comboSelections.isEmpty())
        body.set(QStringLiteral("combo_selections"), comboBody(comboSelections));
    // The answer is not read, so a caller that needs the new line or the changed totals has to
    // fetch the order again.
    co_await m_api->postData(canteenPath(QStringLiteral("/dish_order_items")), body);
}

// Sends a DELETE to the line's own path, whereas cancelItem and returnItem post to an action below
// it; the three are distinct requests.
QCoro::Task<> CanteenOrderRepository::removeItem(qint64 itemId)
{
    co_await m_api->deleteData(itemPath(itemId));
}

QCoro::Task<QJsonObject> CanteenOrderRepository::cancelItem(qint64 itemId)
{
    const QJsonValue data = co_await m_api->postData(itemPath(itemId, QStringLiteral("/cancel")));
    // An answer without "data" still counts as success here, so callers must cope with absent
    // keys.
    co_return objectOrEmpty(data, QStringLiteral("cancelItem"));
}

QCoro::Task<> CanteenOrderRepository::returnItem(qint64 itemId)
{
    co_await m_api->postData(itemPath(itemId, QStringLiteral("/return_item")));
}

QCoro::Task<> CanteenOrderRepository::reprintKitchenItem(qint64 itemId)
{
    co_await m_api->postData(itemPath(itemId, QStringLiteral("/reprint_kitchen")));
}

// Both fields go out on each call, so a caller that changes only the diner count must pass the
// current remark too.
QCoro::Task<> CanteenOrderRepository::updateOrder(qint64 orderId, int peopleCount, QString remark, qint64 lockVersion)
{
    JsonBody body;
    body.set(QStringLiteral("people_count"), peopleCount)
        .set(QStringLiteral("remark"), remark)
        .set(QStringLiteral("lock_version"), lockVersion);
    co_await m_api->putData(orderPath(orderId), body);
}

QCoro::Task<> CanteenOrderRepository::confirm(qint64 orderId)
{
    co_await m_api->postData(orderPath(orderId, QStringLiteral("/confirm")));
}

// On the wire this is the order's "/cancel"; cancelItem uses the same suffix on a single line.
QCoro::Task<> CanteenOrderRepository::voidOrder(qint64 orderId)
{
    co_await m_api->postData(orderPath(orderId, QStringLiteral("/cancel")));
}

// Carries no amount: payments go through pay or the scan methods.
QCoro::Task<> CanteenOrderRepository::checkout(qint64 orderId)
{
    co_await m_api->postData(orderPath(orderId, QStringLiteral("/checkout")));
}

QCoro::Task<> CanteenOrderRepository::returnToOrder(qint64 orderId)
{
    co_await m_api->postData(orderPath(orderId, QStringLiteral("/return_to_order")));
}

QCoro::Task<> CanteenOrderRepository::switchTable(qint64 orderId, qint64 newTableId)
{
    JsonBody body;
    body.set(QStringLiteral("new_table_id"), newTableId);
    co_await m_api->postData(orderPath(orderId, QStringLiteral("/switch_table")), body);
}

QCoro::Task<MemberAttachResult> CanteenOrderRepository::attachMember(qint64 orderId, qint64 memberId)
{
    JsonBody body;
    // A member's id travels under this key; searchMembers reads from the matching "/user_weixins"
    // path.
    body.set(QStringLiteral("user_weixin_id"), memberId);
    const QJsonValue data = co_await m_api->postData(orderPath(orderId, QStringLiteral("/attach_member")), body);
    co_return MemberAttachResult::fromJson(requireObject(data, QStringLiteral("attachMember")));
}

QCoro::Task<> CanteenOrderRepository::detachMember(qint64 orderId)
{
    co_await m_api->postData(orderPath(orderId, QStringLiteral("/detach_member")));
}

QCoro::Task<> CanteenOrderRepository::printOrder(qint64 orderId)
{
    co_await m_api->postData(orderPath(orderId, QStringLiteral("/print_order_page")));
}

// Same path as printOrder, which sends no body; the one-entry "station_types" array is what makes
// this a label request.
QCoro::Task<> CanteenOrderRepository::printLabel(qint64 orderId)
{
    BodyArray stations;
    stations.append("label");
    JsonBody body;
    body.set(QStringLiteral("station_types"), stations);
    co_await m_api->postData(orderPath(orderId, QStringLiteral("/print_order_page")), body);
}

// The request does not name the wanted state, so take the new state from the result rather than
// assume it, above all when calls may overlap.
QCoro::Task<bool> CanteenOrderRepository::toggleDishSoldOut(qint64 dishId)
{
    const QJsonValue data = co_await m_api->postData(
        canteenPath(QStringLiteral("/dishes/") + QString::number(dishId) + QStringLiteral("/toggle_sold_out")));
    co_return JsonRead::toFlag(objectOrEmpty(data, QStringLiteral("toggleDishSoldOut")).value(u"sold_out"));
}

// Payment records are a collection of their own, so the order's id goes in the body and not in the
// path.
QCoro::Task<> CanteenOrderRepository::pay(qint64 orderId, QString methodKey, double amount)
{
    JsonBody body;
    body.set(QStringLiteral("dish_order_id"), orderId)
        .set(QStringLiteral("amount"), BodyValue::money(amount))
        .set(QStringLiteral("payment_method"), methodKey);
    co_await m_api->postData(canteenPath(kPayRecords), body);
}

QCoro::Task<QList<DishOrderPayRecord>> CanteenOrderRepository::payRecords(qint64 orderId)
{
    ApiQuery query;
    // One fixed page: of 60 records the caller gets at most 50, and the list's total is dropped,
    // so a sum over the result can fall short.
    query.add(QStringLiteral("dish_order_id"), orderId).add(QStringLiteral("page"), 1).add(QStringLiteral("per"), 50);
    const ApiList list = co_await m_api->getList(canteenPath(kPayRecords), query);
    co_return records<DishOrderPayRecord>(list.data);
}

// Takes the id of the payment record, not of the order.
QCoro::Task<> CanteenOrderRepository::deletePayRecord(qint64 recordId)
{
    co_await m_api->deleteData(canteenPath(kPayRecords + QLatin1Char('/') + QString::number(recordId)));
}

// Gives the same result type as scanPayStatus and cancelScanPay, so a caller can handle all three
// answers in one place.
QCoro::Task<ScanPayResult> CanteenOrderRepository::scanPay(qint64 orderId, QString authCode, double amount)
{
    JsonBody body;
    body.set(QStringLiteral("amount"), BodyValue::money(amount)).set(QStringLiteral("auth_code"), authCode);
    const QJsonValue data = co_await m_api->postData(orderPath(orderId, QStringLiteral("/scan_pay")), body);
    co_return ScanPayResult::fromJson(requireObject(data, QStringLiteral("scanPay")));
}

// A read, so it can be repeated while waiting; the order's id is in the path and the payment
// record's in the query.
QCoro::Task<ScanPayResult> CanteenOrderRepository::scanPayStatus(qint64 orderId, qint64 payRecordId)
{
    ApiQuery query;
    query.add(QStringLiteral("pay_record_id"), payRecordId);
    const QJsonValue data = co_await m_api->getData(orderPath(orderId, QStringLiteral("/scan_pay/status")), query);
    co_return ScanPayResult::fromJson(requireObject(data, QStringLiteral("scanPayStatus")));
}

QCoro::Task<ScanPayResult> CanteenOrderRepository::cancelScanPay(qint64 orderId, qint64 payRecordId)
{
    JsonBody body;
    body.set(QStringLiteral("pay_record_id"), payRecordId);
    const QJsonValue data = co_await m_api->postData(orderPath(orderId, QStringLiteral("/scan_pay/cancel")), body);
    // A ModelReadError raised here comes after the back-end has answered, so it does not prove
    // that the cancellation failed.
    co_return ScanPayResult::fromJson(requireObject(data, QStringLiteral("cancelScanPay")));
}

// Uses the "/wechat_pay" path and its own types: follow such a payment with wechatScanPayStatus,
// not scanPayStatus.
QCoro::Task<WechatScanPay> CanteenOrderRepository::startWechatScanPay(qint64 orderId, double amount)
{
    JsonBody body;
    body.set(QStringLiteral("amount"), BodyValue::money(amount));
    const QJsonValue data = co_await m_api->postData(orderPath(orderId, QStringLiteral("/wechat_pay")), body);
    co_return WechatScanPay::fromJson(requireObject(data, QStringLiteral("startWechatScanPay")));
}

QCoro::Task<WechatScanPayStatus> CanteenOrderRepository::wechatScanPayStatus(qint64 orderId, qint64 payRecordId)
{
    ApiQuery query;
    query.add(QStringLiteral("pay_record_id"), payRecordId);
    const QJsonValue data = co_await m_api->getData(orderPath(orderId, QStringLiteral("/wechat_pay/status")), query);
    co_return WechatScanPayStatus::fromJson(requireObject(data, QStringLiteral("wechatScanPayStatus")));
}

// Kind and value are handled separately and not checked against each other, so the caller must
// give both or neither.
QCoro::Task<> CanteenOrderRepository::setOrderDiscount(qint64 orderId, std::optional<QString> kind,
                                                       std::optional<double> value)
{
    JsonBody body;
    // Both keys are sent even for a removal, as empty texts. Only an absent value gives the empty
    // text; a value of 0 still goes out as money text.
    body.set(QStringLiteral("type"), kind.value_or(QString()))
        .set(QStringLiteral("value"), value ? QString::fromLatin1(BodyValue::moneyText(*value)) : QString());
    co_await m_api->postData(orderPath(orderId, QStringLiteral("/order_discount")), body);
}

QCoro::Task<> CanteenOrderRepository::setRoundOff(qint64 orderId, std::optional<QString> mode)
{
    JsonBody body;
    // As with the discount, removal is an empty "mode", not a missing key.
    body.set(QStringLiteral("mode"), mode.value_or(QString()));
    co_await m_api->postData(orderPath(orderId, QStringLiteral("/round_off")), body);
}

QCoro::Task<QList<CanteenMember>> CanteenOrderRepository::searchMembers(QString keyword)
{
    ApiQuery query;
    if (const auto key = trimmedText(keyword))
        query.add(QStringLiteral("search_key"), *key);
    // A keyword that matches 35 members yields at most 20, and the result does not show that there
    // are more.
    query.add(QStringLiteral("page"), 1).add(QStringLiteral("per"), 20);
    const ApiList list = co_await m_api->getList(canteenPath(QStringLiteral("/user_weixins")), query);
    co_return records<CanteenMember>(list.data);
}

QCoro::Task<KdsBoard> CanteenOrderRepository::kdsBoard(QString scope)
{
    ApiQuery query;
    // Sent as given, without a check against the known scopes.
    query.add(QStringLiteral("scope"), scope);
    addSubShop(query, m_api);
    const QJsonValue data = co_await m_api->getData(canteenPath(QStringLiteral("/dish_orders/kds_board")), query);
    co_return KdsBoard::fromJson(requireObject(data, QStringLiteral("kdsBoard")));
}

// The request holds no count, so three finished portions take three calls.
QCoro::Task<KdsItemOutcome> CanteenOrderRepository::incrementItem(qint64 itemId)
{
    const QJsonValue data = co_await m_api->postData(itemPath(itemId, QStringLiteral("/increment")));
    co_return KdsItemOutcome::fromJson(requireObject(data, QStringLiteral("incrementItem")));
}

QCoro::Task<KdsItemOutcome> CanteenOrderRepository::pickUpItem(qint64 itemId)
{
    const QJsonValue data = co_await m_api->postData(itemPath(itemId, QStringLiteral("/pick_up")));
    co_return KdsItemOutcome::fromJson(requireObject(data, QStringLiteral("pickUpItem")));
}

QCoro::Task<KdsOrderOutcome> CanteenOrderRepository::pickUpOrder(qint64 orderId)
{
    const QJsonValue data = co_await m_api->postData(orderPath(orderId, QStringLiteral("/pick_up")));
    // More lenient than pickUpItem: an answer without "data" is read as an empty outcome instead
    // of raising an error.
    co_return KdsOrderOutcome::fromJson(objectOrEmpty(data, QStringLiteral("pickUpOrder")));
}

QCoro::Task<> CanteenOrderRepository::acceptOrder(qint64 orderId)
{
    co_await m_api->postData(orderPath(orderId, QStringLiteral("/accept")));
}

// The wire action is "/sent"; the returned object is passed on raw, for the caller to pick keys
// from.
QCoro::Task<QJsonObject> CanteenOrderRepository::callRider(qint64 orderId)
{
    const QJsonValue data = co_await m_api->postData(orderPath(orderId, QStringLiteral("/sent")));
    co_return objectOrEmpty(data, QStringLiteral("callRider"));
}
