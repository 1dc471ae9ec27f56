#pragma once

#include "data/models/canteen_member.h"
#include "data/models/charge_answers.h"
#include "data/models/payment_results.h"
#include "data/models/point_record_page.h"
#include "data/models/room_option.h"
#include "data/models/room_service_result.h"
#include "data/models/shop_features.h"

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

class ApiClient;

// The shop's optional features: feature switches, coupons, consumption-card charges, member
// points, hotel rooms and room-service orders, vouchers. Each method is one request through the
// client; the two look-ups that only preview (verifyCoupon, lookupVoucher) are posted and so never
// retried. Map results are the answer's "data" object, empty when there is none.
class CanteenFeatureRepository : public QObject
{
    Q_OBJECT
public:
    explicit CanteenFeatureRepository(ApiClient *api, QObject *parent = nullptr);

    ApiClient *api() const { return m_api; }

    // The defaults when "data" is none.
    QCoro::Task<ShopFeatures> shopFeatures();

    // Coupons. verifyCoupon gives none when "data" is none.
    QCoro::Task<std::optional<CouponPreview>> verifyCoupon(QString couponCode, double orderAmount);
    QCoro::Task<CouponRedeemAnswer> redeemCoupon(qint64 orderId, qint64 couponId);
    QCoro::Task<QList<CouponTemplate>> couponTemplates();
    // The back-end's words on the grant ("" when it sends none).
    QCoro::Task<QString> batchSendCoupon(qint64 templateId, QList<qint64> memberIds);

    // Consumption cards. The phone goes out unchanged.
    QCoro::Task<CardQueryResult> searchCardUsers(QString phone);
    // Charges a member's card for the order, the amount only when given.
    QCoro::Task<CardChargeAnswer> cardCharge(qint64 orderId, QString phone, qint64 userCardId,
                                             std::optional<double> amount = std::nullopt);

    // Member points: records of one member (none for all) and change type ("" for all types).
    QCoro::Task<PointRecordPage> dishPointRecords(std::optional<qint64> memberId, QString changeType, int page);
    // Points to deduct on the order; 0 cancels the deduction. The defaults when "data" is none.
    QCoro::Task<PointsDeductionResult> deductPoints(qint64 orderId, qint64 points);

    // Hotel rooms: the bookings an order can go to (empty unless "data" is a list).
    QCoro::Task<QList<RoomOption>> searchRooms();
    QCoro::Task<RoomChargeAnswer> roomCharge(qint64 orderId, qint64 bookingRoomOrderId, double amount);
    // Opens (or reuses) the room's room-service order; a blank remark is left out.
    QCoro::Task<RoomServiceResult> createRoomServiceOrder(qint64 bookingRoomOrderId, QString remark);

    // Vouchers of source "internal", "meituan" or "douyin". lookupVoucher gives none when "data"
    // is none.
    QCoro::Task<std::optional<RedemptionPreview>> lookupVoucher(QString voucherCode, QString source);
    QCoro::Task<VoucherRedeemAnswer> redeemVoucher(QString voucherCode, qint64 templateId, QString source,
                                                   std::optional<qint64> tableId = std::nullopt);

private:
    ApiClient *m_api;
};
