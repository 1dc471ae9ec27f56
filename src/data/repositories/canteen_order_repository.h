#pragma once

#include "data/models/canteen_member.h"
#include "data/models/dish_combo.h"
#include "data/models/dish_order.h"
#include "data/models/dish_order_item.h"
#include "data/models/kds_board.h"
#include "data/models/member_attach_result.h"
#include "data/models/payment_results.h"

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

class ApiClient;

// Every write on orders and order lines, plus the reads that belong to those flows (payment
// records, payment status, the kitchen board) and the member search. Each method is one request
// through the client; writes are sent once. Business codes (2: the table already has an order,
// 3: a stale lock version) reach the caller as ApiException; the caller decides what they mean.
// A method whose result is a record needs an object in "data": anything else is a
// ModelReadError.
class CanteenOrderRepository : public QObject
{
    Q_OBJECT
public:
    explicit CanteenOrderRepository(ApiClient *api, QObject *parent = nullptr);

    ApiClient *api() const { return m_api; }

    // Orders and lines.

    // Opens an order on a table. Carries the table's lock version, or "force_new" (and no lock
    // version) to open a further order on a table in use. The remark goes out unchanged.
    QCoro::Task<DishOrder> openTable(qint64 tableId, int peopleCount, QString remark, qint64 lockVersion,
                                     bool forceNew = false);
    // Opens a takeaway (pickup) order; a blank remark is left out.
    QCoro::Task<DishOrder> openPickup(QString remark);
    // Adds a line. Empty option values and set-meal choices are left out.
    QCoro::Task<> addItem(qint64 orderId, std::optional<qint64> tableId, qint64 dishId,
                          QList<qint64> attributeValueIds = {}, QList<ComboSelection> comboSelections = {},
                          std::optional<qint64> lockVersion = std::nullopt, int quantity = 1);
    QCoro::Task<> removeItem(qint64 itemId);
    // The answer's "data" object (empty when there is none).
    QCoro::Task<QJsonObject> cancelItem(qint64 itemId);
    QCoro::Task<> returnItem(qint64 itemId);
    QCoro::Task<> reprintKitchenItem(qint64 itemId);
    // Diner count and remark (unchanged, also when empty), with the order's lock version.
    QCoro::Task<> updateOrder(qint64 orderId, int peopleCount, QString remark, qint64 lockVersion);
    QCoro::Task<> confirm(qint64 orderId);
    QCoro::Task<> voidOrder(qint64 orderId);
    QCoro::Task<> checkout(qint64 orderId);
    QCoro::Task<> returnToOrder(qint64 orderId);
    QCoro::Task<> switchTable(qint64 orderId, qint64 newTableId);
    QCoro::Task<MemberAttachResult> attachMember(qint64 orderId, qint64 memberId);
    QCoro::Task<> detachMember(qint64 orderId);
    QCoro::Task<> printOrder(qint64 orderId);
    QCoro::Task<> printLabel(qint64 orderId);
    // Whether the dish is sold out now: true only for an object "data" whose "sold_out" is true.
    QCoro::Task<bool> toggleDishSoldOut(qint64 dishId);

    // Payments and amounts.

    // A manual payment; methodKey is one of "cash", "abpay", "wxpay", "alipay", "bankpay",
    // "card", "coupon".
    QCoro::Task<> pay(qint64 orderId, QString methodKey, double amount);
    // The order's payment records (first 50); entries that are not objects are skipped.
    QCoro::Task<QList<DishOrderPayRecord>> payRecords(qint64 orderId);
    QCoro::Task<> deletePayRecord(qint64 recordId);
    // WeChat payment by the customer's payment code, sent exactly as given.
    QCoro::Task<ScanPayResult> scanPay(qint64 orderId, QString authCode, double amount);
    QCoro::Task<ScanPayResult> scanPayStatus(qint64 orderId, qint64 payRecordId);
    QCoro::Task<ScanPayResult> cancelScanPay(qint64 orderId, qint64 payRecordId);
    // WeChat payment by a QR code that the desk shows, and its status.
    QCoro::Task<WechatScanPay> startWechatScanPay(qint64 orderId, double amount);
    QCoro::Task<WechatScanPayStatus> wechatScanPayStatus(qint64 orderId, qint64 payRecordId);
    // Whole-order discount: kind "amount" or "percent" with its value; none for both removes it.
    QCoro::Task<> setOrderDiscount(qint64 orderId, std::optional<QString> kind, std::optional<double> value);
    // Round-off: mode "yuan" or "jiao"; none removes it.
    QCoro::Task<> setRoundOff(qint64 orderId, std::optional<QString> mode);

    // Members, kitchen board and takeout.

    // Members matching keyword (trimmed; blank means all), first 20; object entries only.
    QCoro::Task<QList<CanteenMember>> searchMembers(QString keyword);
    // The kitchen board of scope "todo" or "done".
    QCoro::Task<KdsBoard> kdsBoard(QString scope);
    // One more portion of the line done, or the whole line handed out.
    QCoro::Task<KdsItemOutcome> incrementItem(qint64 itemId);
    QCoro::Task<KdsItemOutcome> pickUpItem(qint64 itemId);
    // The portions handed out and the pickup number; null data reads as neither.
    QCoro::Task<KdsOrderOutcome> pickUpOrder(qint64 orderId);
    QCoro::Task<> acceptOrder(qint64 orderId);
    // The "data" object (empty when there is none).
    QCoro::Task<QJsonObject> callRider(qint64 orderId);

private:
    ApiClient *m_api;
};
