#pragma once

// The demo shop of the dev back-end: catalogue, tables, members and marketing data seeded from the
// "shop" part of the seed file, and the orders that the cashier creates, all in memory. The back-end
// decides here what the real one decides: totals, statuses, lock versions and what may be done.

#include "dev_server.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>

#include <functional>
#include <optional>

// Amounts are kept in fen and written as yuan numbers.
using Fen = qint64;
// The most one amount of a request may be, in fen (¥100 000 000.00): far below what a Fen holds,
// so an order's sums of such amounts cannot overflow.
inline constexpr Fen kMaxFen = 10'000'000'000;
double yuan(Fen fen);
Fen toFen(double yuan);
// A JSON number or numeric text (blanks around it ignored), finite; none for anything else.
std::optional<double> numberOf(const QJsonValue &value);
// numberOf in yuan, as fen.
std::optional<Fen> fenOf(const QJsonValue &value);
// A request's amount in yuan named key, as fen; none when it is missing or null. Refuses anything
// that is not a number and any amount beyond kMaxFen either way.
std::optional<Fen> requestFen(const QJsonValue &value, const QString &key);
QString yuanText(Fen fen);
// The label of a payment method key, or fallback for a key the shop does not know.
QString paymentMethodLabel(const QString &method, const QString &fallback = QString());

inline QString canteenPath(const QString &tail)
{
    return QStringLiteral("/api/merchant/canteen/v1") + tail;
}
// A time as the back-end writes it ("2026-12-15 08:05:00"), and read back from such a text
// (surrounding blanks ignored); an invalid time for anything else.
QString stamp(const QDateTime &time);
QDateTime timeOf(const QJsonValue &value);

// A refusal raised by a handler: answered as the envelope {"code": code, "msg": message}.
struct DevRefusal
{
    int code;
    QString message;
};
[[noreturn]] void refuse(const QString &message, int code = 1);

// Business codes the client acts on.
inline constexpr int kCodeTableInUse = 2;
inline constexpr int kCodeStaleLock = 3;

// One call of a shop route: the request, the signed-in account and readers of its query and body.
class DevCall
{
public:
    DevCall(const DevRequest &request, QString account);

    const DevRequest &request;
    const QString account;

    qint64 pathId(const QString &name = QStringLiteral("id")) const;

    QString query(const QString &key) const;
    std::optional<qint64> queryInt(const QString &key) const;
    int page() const;
    int perPage(const QString &key, int fallback) const;

    bool has(const QString &key) const;
    QJsonValue value(const QString &key) const;
    std::optional<qint64> bodyInt(const QString &key) const;
    qint64 requireInt(const QString &key) const;
    std::optional<Fen> bodyMoney(const QString &key) const;
    Fen requireMoney(const QString &key) const;
    QString bodyText(const QString &key) const;
    QList<qint64> bodyIds(const QString &key) const;
};

struct DevLine
{
    qint64 id = 0;
    qint64 dishId = 0;
    QString dishName;
    Fen price = 0; // unit price, option and set-meal surcharges included
    int quantity = 0;
    QString status = QStringLiteral("pending");
    QList<qint64> attributeValueIds;
    QString attributeValueNames;
    QString dishType = QStringLiteral("single");
    Fen comboExtraFee = 0;
    QJsonArray comboItems;
    int completedQuantity = 0;
    bool stockTaken = false;
    bool returnedAfterPay = false;

    bool active() const { return status != QLatin1String("cancel"); }
    bool inKitchen() const { return status == QLatin1String("cooking"); }
};

struct DevPay
{
    qint64 id = 0;
    Fen amount = 0; // negative for a refund
    QString method;
    QString methodZh;
    bool online = false;
    QString kind; // manual, scan, qrcode, card, room, voucher, refund
    QString status = QStringLiteral("success"); // pending, user_paying, success, failed, closed
    QString outTradeNo;
    QString transactionId;
    QString message;
    int polls = 0;
    QDateTime createdAt;

    bool counts() const { return status == QLatin1String("success"); }
};

struct DevOrder
{
    qint64 id = 0;
    QString status = QStringLiteral("pending");
    int lockVersion = 1;
    QString tradeNo;
    QString pickupNo;
    QString orderType = QStringLiteral("hall_food");
    std::optional<qint64> tableId;
    QString tableName;
    QString roomName;
    std::optional<qint64> bookingRoomId;
    QString remark;
    int peopleCount = 0;
    std::optional<qint64> memberId;
    std::optional<qint64> subShopId;
    QString discountType; // "", amount, percent
    double discountValue = 0;
    QString roundOffMode; // "", yuan, jiao
    int discountOperations = 0;
    std::optional<qint64> couponId;
    Fen couponFee = 0;
    int pointsDeducted = 0;
    bool chargeToRoom = false;
    QDateTime createdAt;
    QDateTime confirmedAt;
    QDateTime pickedUpAt;
    QDateTime settledAt; // paid in full, or checked out
    QString deliveryStatus;
    QString customerName;
    QString customerPhone;
    QString deliveryAddress;
    QString riderName;
    QString deliveryTaskStatus;
    QList<DevLine> lines;
    QList<DevPay> pays;

    bool isActive() const;
    bool canEditDishes() const;
};

struct DevTotals
{
    Fen origin = 0;
    Fen memberDiscount = 0;
    Fen orderDiscount = 0;
    Fen coupon = 0;
    Fen points = 0;
    Fen roundOff = 0;
    Fen total = 0;
    Fen paidGross = 0; // collected, refunds not subtracted
    Fen paidNet = 0;
    Fen notPay = 0;
    Fen wechatRefundable = 0;
};

class DevShop : public QObject
{
    Q_OBJECT
public:
    // The shop of this server, seeded from seed()["shop"] on first use.
    static DevShop &of(DevServer &server);

    DevShop(DevServer &server, const QJsonObject &seed);

    DevServer &server;

    QJsonObject features;
    QJsonArray tableCategories;
    QJsonArray dishCategories;
    QMap<qint64, QJsonObject> tables;
    QMap<qint64, QJsonObject> dishes;
    QMap<qint64, QJsonObject> members;
    QMap<qint64, QJsonObject> cardProducts;
    QMap<qint64, QJsonObject> userCards;
    QMap<qint64, QJsonObject> couponTemplates;
    QMap<qint64, QJsonObject> coupons;
    QMap<qint64, QJsonObject> voucherTemplates;
    QMap<qint64, QJsonObject> vouchers;
    QMap<qint64, QJsonObject> rooms;
    QMap<qint64, QJsonObject> seckillEvents;
    QList<QJsonObject> pointRecords; // newest last
    QList<QJsonObject> shifts; // the shop's cash-drawer shifts, newest last
    QMap<QString, QJsonObject> pastReports; // seeded daily reports by date
    QMap<qint64, DevOrder> orders;
    int pointsPerYuan = 100;
    int nextPickupNo = 101;

    QDateTime now() const { return QDateTime::currentDateTime(); }
    qint64 nextId() { return server.nextId(); }

    // Look-ups that refuse with the shop's own words when the record is missing.
    QJsonObject &table(qint64 id);
    QJsonObject &dish(qint64 id);
    QJsonObject &member(qint64 id);
    DevOrder &order(qint64 id);
    // The order that holds the line or payment record; refuses when there is none.
    DevOrder &orderOfLine(qint64 lineId, DevLine **line);
    DevOrder &orderOfPay(qint64 payId, DevPay **pay);

    // Orders.
    DevOrder &newOrder(const QString &orderType);
    DevTotals totals(const DevOrder &order) const;
    // Settles statuses after money changed: paid in full moves a pending or confirmed order to
    // "checkouted"; a revoked payment moves it back.
    void settle(DevOrder &order);
    // Sends the order's pending lines to the kitchen and takes their stock.
    void sendToKitchen(DevOrder &order);
    void touch(DevOrder &order);
    void touchTable(std::optional<qint64> tableId);
    std::optional<qint64> activeOrderOfTable(qint64 tableId) const;
    QString tableStatus(const QJsonObject &table) const;
    void earnPoints(DevOrder &order);
    // Puts a line's portions back into the dish's stock when the line had taken them.
    void returnStock(const DevLine &line);
    // Appends a successful payment record of the kind to the order.
    DevPay &addPay(DevOrder &order, Fen amount, const QString &method, const QString &kind);
    void addPointRecord(qint64 memberId, const QString &changeType, int points, const QString &note);

    // Orders of the past days for the order history (the seed's "history_orders" and
    // "history_filler").
    void seedHistory(const QJsonObject &seed, const QDateTime &start);

    // Wire forms.
    QJsonObject orderJson(const DevOrder &order, bool full = true) const;
    QJsonObject lineJson(const DevLine &line) const;
    QJsonObject payJson(const DevPay &pay) const;
    QJsonObject tableJson(const QJsonObject &table) const;
    QJsonObject dishJson(const QJsonObject &dish) const;
    QJsonObject memberJson(const QJsonObject &member) const;
    // The member's real name, else the nickname (trimmed); empty when it has neither.
    static QString memberName(const QJsonObject &member);

    // Checks and prices one order line from the dish and the chosen values and set-meal picks.
    DevLine priceLine(const QJsonObject &dish, const QList<qint64> &valueIds, const QJsonArray &comboSelections) const;
    QString comboUnsellableReason(const QJsonObject &dish) const;
};

using ShopHandler = std::function<DevResponse(DevShop &, const DevCall &)>;

// Registers a route that needs a signed-in token: without one it answers HTTP 401 in the envelope;
// a DevRefusal thrown by the handler becomes a business error.
void shopRoute(DevServer &server, const QByteArray &method, const QString &path, ShopHandler handler);

// A page of rows and the total count.
DevResponse pageOf(const QList<QJsonObject> &rows, int page, int per);
