#pragma once

#include "data/models/canteen_member.h"
#include "data/models/dish_order_item.h"

#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QString>

#include <optional>

// One order of the canteen (dine-in, takeaway or pickup, takeout delivery or room service) as the
// back-end last sent it. Never changed locally: after every write the order is read again. List
// rows (order lists, held orders, history, takeout) use the same record and may come without lines.
struct DishOrder
{
    Q_GADGET
    Q_PROPERTY(qint64 id MEMBER id)
    Q_PROPERTY(QString status MEMBER status)
    Q_PROPERTY(qint64 lockVersion MEMBER lockVersion)
    Q_PROPERTY(QString tradeNo MEMBER tradeNo)
    Q_PROPERTY(QString pickupNo MEMBER pickupNo)
    Q_PROPERTY(QString orderType MEMBER orderType)
    Q_PROPERTY(double totalFee MEMBER totalFee)
    Q_PROPERTY(double originTotalFee MEMBER originTotalFee)
    Q_PROPERTY(double memberDiscountFee MEMBER memberDiscountFee)
    Q_PROPERTY(double orderDiscountFee MEMBER orderDiscountFee)
    Q_PROPERTY(double roundOffFee MEMBER roundOffFee)
    Q_PROPERTY(double paidAmount MEMBER paidAmount)
    Q_PROPERTY(double notPay MEMBER notPay)
    Q_PROPERTY(double wechatRefundable MEMBER wechatRefundable)
    Q_PROPERTY(QString roomName MEMBER roomName)
    Q_PROPERTY(QString remark MEMBER remark)
    Q_PROPERTY(qint64 peopleCount MEMBER peopleCount)
    Q_PROPERTY(QString diningTableName MEMBER diningTableName)
    Q_PROPERTY(QString dishNames MEMBER dishNames)
    Q_PROPERTY(qint64 dishItemCount MEMBER dishItemCount)
    Q_PROPERTY(QString createdAt MEMBER createdAt)
    Q_PROPERTY(bool chargeToRoom MEMBER chargeToRoom)
    Q_PROPERTY(QString deliveryStatus MEMBER deliveryStatus)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QString phone MEMBER phone)
    Q_PROPERTY(QString deliveryAddress MEMBER deliveryAddress)
    Q_PROPERTY(QString riderName MEMBER riderName)
    Q_PROPERTY(QString deliveryTaskStatus MEMBER deliveryTaskStatus)

public:
    qint64 id = 0;
    QString status = QStringLiteral("pending");
    // Sent back with writes that can collide with another terminal.
    qint64 lockVersion = 0;
    QString tradeNo;
    QString pickupNo;
    QString orderType = QStringLiteral("hall_food");
    // Receivable after all discounts.
    double totalFee = 0.0;
    // Before any discount; 0 when the back-end does not send it.
    double originTotalFee = 0.0;
    double memberDiscountFee = 0.0;
    double orderDiscountFee = 0.0;
    double roundOffFee = 0.0;
    // "amount" or "percent"; none when no whole-order discount is set.
    std::optional<QString> orderDiscountType;
    std::optional<double> orderDiscountValue;
    // "yuan" or "jiao"; none when no round-off is set.
    std::optional<QString> roundOffMode;
    double paidAmount = 0.0;
    double notPay = 0.0;
    // Part of the collected amount that can go back through WeChat Pay.
    double wechatRefundable = 0.0;
    QString roomName;
    QString remark;
    qint64 peopleCount = 0;
    std::optional<qint64> diningTableId;
    QString diningTableName;
    QString dishNames;
    qint64 dishItemCount = 0;
    std::optional<CanteenMember> member;
    // Cancelled lines included.
    QList<DishOrderItem> dishOrderItems;
    QList<DishOrderPayRecord> payRecords;
    // "yyyy-MM-dd HH:mm:ss" as the back-end writes it.
    QString createdAt;
    bool chargeToRoom = false;
    // Shop-side delivery status of a takeout order.
    QString deliveryStatus;
    // Customer of a takeout order.
    QString name;
    QString phone;
    QString deliveryAddress;
    QString riderName;
    // Empty when there is no rider task.
    QString deliveryTaskStatus;

    static DishOrder fromJson(const QJsonObject &json);

    Q_INVOKABLE bool isPending() const;
    Q_INVOKABLE bool isConfirmed() const;
    Q_INVOKABLE bool isCheckouted() const;
    Q_INVOKABLE bool isCompleted() const;
    Q_INVOKABLE bool isCancelled() const;
    // Cancelled, refunding or refunded.
    Q_INVOKABLE bool isClosedStatus() const;
    Q_INVOKABLE bool canEditDishes() const;
    // Gate of the whole-order discount and of collecting money.
    Q_INVOKABLE bool canManualDiscount() const;
    // Card, coupon and points actions need an order sent to the kitchen.
    Q_INVOKABLE bool canChargeCard() const;
    Q_INVOKABLE bool canRefund() const;
    Q_INVOKABLE bool canRoomCharge() const;
    // A discount type or a round-off mode is present, even an empty one.
    Q_INVOKABLE bool hasManualDiscount() const;
    Q_INVOKABLE bool needsDiningTable() const;
    Q_INVOKABLE bool isTakeout() const;
    Q_INVOKABLE bool isRoomService() const;
    Q_INVOKABLE bool hasPickupNo() const;
    Q_INVOKABLE bool hasRiderTask() const;
    Q_INVOKABLE bool acceptedByShop() const;
    Q_INVOKABLE bool canAcceptOrder() const;
    // Only while no rider task exists at all; a cancelled task also blocks a new call.
    Q_INVOKABLE bool canCallRider() const;

    // The lines not cancelled, in order.
    QList<DishOrderItem> activeItems() const;
    // Portions of the active lines; for a list row without lines, the back-end's count.
    Q_INVOKABLE qint64 dishQuantity() const;
    // The amount before any discount.
    Q_INVOKABLE double originTotal() const;
    // The part of a refund of `amount` that cannot go back through WeChat Pay.
    Q_INVOKABLE double offlineRefundPart(double amount) const;

    Q_INVOKABLE QString statusZh() const;
    // The table, else the room, else the order type's label.
    Q_INVOKABLE QString tableLabel() const;
    Q_INVOKABLE QString deliveryStatusZh() const;
    Q_INVOKABLE QString deliveryTaskStatusZh() const;

    // Why the order may not be voided; none when it may.
    std::optional<QString> voidLockReason() const;
    Q_INVOKABLE bool canVoid() const;
    // Why no member may be attached; none when one may.
    std::optional<QString> memberLockReason() const;

    friend bool operator==(const DishOrder &, const DishOrder &) = default;

private:
    static QString _textWithFallbackKey(const QJsonObject &json, QStringView flatKey, QStringView objectKey,
                                        QStringView innerKey);
};

Q_DECLARE_METATYPE(DishOrder)
