/*
 * Carries the desk's coupon, card, points, room and voucher requests to the back-end, one
 * coroutine for each request. They share one pattern: build a query or body, await the client,
 * then turn the answer into a typed record. How an answer without an object is taken is chosen per
 * request: objectOrEmpty lets the record's defaults stand, optionalObject gives the caller no
 * result, and requireObject insists on an object. Apart from the client pointer no state is kept
 * between calls, so looking something up does not prepare a later charge or redemption.
 */
#include "data/repositories/canteen_feature_repository.h"

#include "core/api/api_client.h"
#include "data/models/json_read.h"
#include "data/repositories/repository_support.h"

using namespace RepositorySupport;

// The client is stored as given, with no fallback to a shared instance. Every request goes through
// it, so it must not be null and must outlive the requests.
CanteenFeatureRepository::CanteenFeatureRepository(ApiClient *api, QObject *parent)
    : QObject(parent)
    , m_api(api)
{
}

QCoro::Task<ShopFeatures> CanteenFeatureRepository::shopFeatures()
{
    const QJsonValue data = co_await m_api->getData(canteenPath(QStringLiteral("/shop_features")));
    co_return ShopFeatures::fromJson(objectOrEmpty(data, QStringLiteral("shopFeatures")));
}

// Texts are taken by value here and in the other requests, so each coroutine holds its own copy
// while it is suspended and the caller's string may go away.
QCoro::Task<std::optional<CouponPreview>> CanteenFeatureRepository::verifyCoupon(QString couponCode, double orderAmount)
{
    JsonBody body;
    // Amounts go through BodyValue::money and not as bare doubles, here and in the card and room
    // charges, so all of them are written in the same form.
    body.set(QStringLiteral("coupon_code"), couponCode)
        .set(QStringLiteral("order_amount"), BodyValue::money(orderAmount));
    const QJsonValue data = co_await m_api->postData(canteenPath(QStringLiteral("/coupons/verify")), body);
    const auto object = optionalObject(data, QStringLiteral("verifyCoupon"));
    // No object means there is no preview to show. It is handed on as an empty optional, not as a
    // preview filled with defaults that could pass for a real coupon.
    if (!object)
        co_return std::nullopt;
    co_return CouponPreview::fromJson(*object);
}

// Takes the coupon's id, whereas verifyCoupon takes the code that was entered. The order is named
// in the path and only the coupon in the body.
QCoro::Task<CouponRedeemAnswer> CanteenFeatureRepository::redeemCoupon(qint64 orderId, qint64 couponId)
{
    JsonBody body;
    body.set(QStringLiteral("coupon_id"), couponId);
    const QJsonValue data = co_await m_api->postData(orderPath(orderId, QStringLiteral("/redeem_coupon")), body);
    co_return CouponRedeemAnswer::fromJson(objectOrEmpty(data, QStringLiteral("redeemCoupon")));
}

QCoro::Task<QList<CouponTemplate>> CanteenFeatureRepository::couponTemplates()
{
    ApiQuery query;
    // One request for the first page, with at most 50 templates; no further page is fetched here.
    query.add(QStringLiteral("page"), 1).add(QStringLiteral("size"), 50);
    const ApiList list = co_await m_api->getList(canteenPath(QStringLiteral("/coupon_templates")), query);
    co_return records<CouponTemplate>(list.data);
}

QCoro::Task<QString> CanteenFeatureRepository::batchSendCoupon(qint64 templateId, QList<qint64> memberIds)
{
    JsonBody body;
    body.set(QStringLiteral("user_weixin_ids"), integers(memberIds));
    // The template is part of the path and the members are in the body: template 7 posts to
    // "/coupon_templates/7/batch_send" below the canteen path.
    const QJsonValue data = co_await m_api->postData(
        canteenPath(QStringLiteral("/coupon_templates/") + QString::number(templateId) + QStringLiteral("/batch_send")),
        body);
    // Only the back-end's message is handed on, for the caller to show; it is not examined here.
    co_return JsonRead::toText(objectOrEmpty(data, QStringLiteral("batchSendCoupon")).value(u"msg"));
}

QCoro::Task<CardQueryResult> CanteenFeatureRepository::searchCardUsers(QString phone)
{
    ApiQuery query;
    query.add(QStringLiteral("phone"), phone);
    const QJsonValue data =
        co_await m_api->getData(canteenPath(QStringLiteral("/dish_orders/search_card_users")), query);
    // An object is required here: an empty result would look like a phone number without cards
    // when the answer was in fact malformed.
    co_return CardQueryResult::fromJson(requireObject(data, QStringLiteral("searchCardUsers")));
}

QCoro::Task<CardChargeAnswer> CanteenFeatureRepository::cardCharge(qint64 orderId, QString phone, qint64 userCardId,
                                                                   std::optional<double> amount)
{
    JsonBody body;
    body.set(QStringLiteral("phone"), phone).set(QStringLiteral("user_card_id"), userCardId);
    // The optional is tested, not its value, so an amount of 0 is still sent while no amount
    // leaves the key out altogether.
    if (amount)
        body.set(QStringLiteral("amount"), BodyValue::money(*amount));
    const QJsonValue data = co_await m_api->postData(orderPath(orderId, QStringLiteral("/card_charge")), body);
    co_return CardChargeAnswer::fromJson(objectOrEmpty(data, QStringLiteral("cardCharge")));
}

QCoro::Task<PointRecordPage> CanteenFeatureRepository::dishPointRecords(std::optional<qint64> memberId,
                                                                        QString changeType, int page)
{
    ApiQuery query;
    // Each filter is sent only when it is set: no member or an empty change type leaves its key
    // out, so the query does not narrow by it.
    if (memberId)
        query.add(QStringLiteral("user_weixin_id"), *memberId);
    if (!changeType.isEmpty())
        query.add(QStringLiteral("change_type"), changeType);
    // The page size is fixed at 20, so callers that work out the number of pages must count with
    // 20 as well.
    query.add(QStringLiteral("page"), page).add(QStringLiteral("size"), 20);
    const ApiList list = co_await m_api->getList(canteenPath(QStringLiteral("/dish_point_records")), query);
    PointRecordPage result;
    result.items = records<DishPointRecord>(list.data);
    // The total comes from the list answer, not from the number of items read, which covers this
    // page only.
    result.total = list.total;
    co_return result;
}

QCoro::Task<PointsDeductionResult> CanteenFeatureRepository::deductPoints(qint64 orderId, qint64 points)
{
    JsonBody body;
    // Points are a whole number and are sent as such, unlike the amounts of the card and room
    // charges.
    body.set(QStringLiteral("points"), points);
    const QJsonValue data = co_await m_api->postData(orderPath(orderId, QStringLiteral("/deduct_points")), body);
    co_return PointsDeductionResult::fromJson(objectOrEmpty(data, QStringLiteral("deductPoints")));
}

QCoro::Task<QList<RoomOption>> CanteenFeatureRepository::searchRooms()
{
    const QJsonValue data = co_await m_api->getData(canteenPath(QStringLiteral("/dish_orders/search_rooms")));
    // Data that is not an array becomes an empty array, so the caller gets an empty list of rooms
    // and no error.
    co_return records<RoomOption>(data.toArray());
}

// The amount is required here, unlike in cardCharge, so the caller must always decide how much
// goes to the room.
QCoro::Task<RoomChargeAnswer> CanteenFeatureRepository::roomCharge(qint64 orderId, qint64 bookingRoomOrderId,
                                                                   double amount)
{
    JsonBody body;
    body.set(QStringLiteral("booking_room_order_id"), bookingRoomOrderId)
        .set(QStringLiteral("amount"), BodyValue::money(amount));
    const QJsonValue data = co_await m_api->postData(orderPath(orderId, QStringLiteral("/room_charge")), body);
    co_return RoomChargeAnswer::fromJson(objectOrEmpty(data, QStringLiteral("roomCharge")));
}

QCoro::Task<RoomServiceResult> CanteenFeatureRepository::createRoomServiceOrder(qint64 bookingRoomOrderId,
                                                                                QString remark)
{
    // Unlike the other ways of opening an order, this one carries no sub-shop.
    JsonBody body;
    body.set(QStringLiteral("order_type"), "room_service")
        .set(QStringLiteral("booking_room_order_id"), bookingRoomOrderId);
    // The key is left out when trimmedText finds nothing to send; otherwise the trimmed text is
    // sent, not the remark as typed.
    if (const auto text = trimmedText(remark))
        body.set(QStringLiteral("remark"), *text);
    const QJsonValue data = co_await m_api->postData(canteenPath(QStringLiteral("/dish_orders")), body);
    // An object is required because the caller goes on working with this order; falling back to an
    // empty one would give it an order made of defaults.
    const QJsonObject object = requireObject(data, QStringLiteral("createRoomServiceOrder"));
    RoomServiceResult result;
    result.order = DishOrder::fromJson(object);
    // The flag lies beside the order's own fields in the same object, so it is read here and not
    // by DishOrder::fromJson.
    result.reused = JsonRead::toFlag(object.value(u"reused"));
    co_return result;
}

// Only looks the voucher up; redeemVoucher is a separate request that must be given the code and
// the source again, together with a template id.
QCoro::Task<std::optional<RedemptionPreview>> CanteenFeatureRepository::lookupVoucher(QString voucherCode,
                                                                                      QString source)
{
    JsonBody body;
    body.set(QStringLiteral("voucher_code"), voucherCode).set(QStringLiteral("source"), source);
    const QJsonValue data = co_await m_api->postData(canteenPath(QStringLiteral("/redemption_records/lookup")), body);
    const auto object = optionalObject(data, QStringLiteral("lookupVoucher"));
    if (!object)
        co_return std::nullopt;
    co_return RedemptionPreview::fromJson(*object);
}

QCoro::Task<VoucherRedeemAnswer> CanteenFeatureRepository::redeemVoucher(QString voucherCode, qint64 templateId,
                                                                         QString source, std::optional<qint64> tableId)
{
    JsonBody body;
    body.set(QStringLiteral("voucher_code"), voucherCode)
        .set(QStringLiteral("redemption_template_id"), templateId)
        .set(QStringLiteral("source"), source);
    // The table is optional: without one the key is left out, so no placeholder id such as 0
    // reaches the back-end.
    if (tableId)
        body.set(QStringLiteral("dining_table_id"), *tableId);
    const QJsonValue data = co_await m_api->postData(canteenPath(QStringLiteral("/redemption_records")), body);
    co_return VoucherRedeemAnswer::fromJson(objectOrEmpty(data, QStringLiteral("redeemVoucher")));
}
