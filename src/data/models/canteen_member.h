#pragma once

#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QString>

#include <optional>

// A member of the canteen (the customer's WeChat account in the shop) with level, member discount
// and points.
struct CanteenMember
{
    Q_GADGET
    Q_PROPERTY(qint64 id MEMBER id)
    Q_PROPERTY(QString displayName MEMBER displayName)
    Q_PROPERTY(QString phone MEMBER phone)
    Q_PROPERTY(QString levelName MEMBER levelName)
    Q_PROPERTY(QString dishMemberDiscountType MEMBER dishMemberDiscountType)
    Q_PROPERTY(double dishMemberDiscountValue MEMBER dishMemberDiscountValue)
    Q_PROPERTY(qint64 memberPoint MEMBER memberPoint)

public:
    // Sent as "user_weixin_id".
    qint64 id = 0;
    QString displayName;
    QString phone;
    // Empty when the member has no member card.
    QString levelName;
    // "percent" (a rate) or "fixed" (an amount off).
    QString dishMemberDiscountType;
    // For "percent": the share of the full price paid, in percent (85 is 8.5 折); for "fixed": yuan off.
    double dishMemberDiscountValue = 0.0;
    qint64 memberPoint = 0;

    // A member answer: the name shown is "real_name", else "nickname" (both trimmed), else the phone.
    static CanteenMember fromJson(const QJsonObject &json);
    // The member block inside an order: "display_name" (trimmed), else the phone; "level_name"; no
    // discount.
    static CanteenMember fromOrderMemberBlock(const QJsonObject &json);

    Q_INVOKABLE bool hasLevel() const;
    // "未开卡", "金卡 · 8.5 折", "金卡 · 减 5 元" or the level alone.
    Q_INVOKABLE QString discountText() const;

    friend bool operator==(const CanteenMember &, const CanteenMember &) = default;
};

// A consumption-card product the shop can issue.
struct ConsumptionCard
{
    Q_GADGET
    Q_PROPERTY(qint64 id MEMBER id)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QString cardType MEMBER cardType)
    Q_PROPERTY(qint64 durationDays MEMBER durationDays)
    Q_PROPERTY(qint64 userCardsCount MEMBER userCardsCount)
    Q_PROPERTY(QString endAt MEMBER endAt)

public:
    // Sent as "card_id".
    qint64 id = 0;
    QString name;
    // "amount", "times" or "duration".
    QString cardType = QStringLiteral("amount");
    qint64 durationDays = 0;
    qint64 userCardsCount = 0;
    // Last day of validity, year-month-day.
    QString endAt;

    static ConsumptionCard fromJson(const QJsonObject &json);

    Q_INVOKABLE bool isTimes() const;
    Q_INVOKABLE bool isDuration() const;
    // Issuing needs an amount or a number of uses (every type but a duration card).
    Q_INVOKABLE bool needsQuantity() const;
    Q_INVOKABLE QString quantityLabel() const;
    Q_INVOKABLE QString issuedZh() const;
    Q_INVOKABLE QString validityZh() const;
    // "金额卡 · 长期有效 · 未发行"
    Q_INVOKABLE QString subtitle() const;

    friend bool operator==(const ConsumptionCard &, const ConsumptionCard &) = default;
};

// A card a holder owns, for charging an order.
struct UserCardOption
{
    Q_GADGET
    Q_PROPERTY(qint64 id MEMBER id)
    Q_PROPERTY(QString cardName MEMBER cardName)
    Q_PROPERTY(QString cardType MEMBER cardType)
    Q_PROPERTY(double bonus MEMBER bonus)
    Q_PROPERTY(double remaining MEMBER remaining)
    Q_PROPERTY(QString endAt MEMBER endAt)

public:
    // Sent as "user_card_id".
    qint64 id = 0;
    QString cardName;
    QString cardType;
    // Value on the card; an amount card's balance.
    double bonus = 0.0;
    // Uses left on a times card; above 0 while a duration card is unused.
    double remaining = 0.0;
    QString endAt;

    static UserCardOption fromJson(const QJsonObject &json);

    Q_INVOKABLE bool needsAmount() const;
    // "剩 3 次", "未使用"/"已使用", "余额 ¥50.00", or "".
    Q_INVOKABLE QString remainingZh() const;

    friend bool operator==(const UserCardOption &, const UserCardOption &) = default;
};

// A card holder found by phone, with the cards the holder owns.
struct CardQueryResult
{
    Q_GADGET
    Q_PROPERTY(QString userName MEMBER userName)
    Q_PROPERTY(QString phone MEMBER phone)
    Q_PROPERTY(qint64 userId MEMBER userId)

public:
    QString userName;
    QString phone;
    qint64 userId = 0;
    QList<UserCardOption> cards;

    static CardQueryResult fromJson(const QJsonObject &json);

    friend bool operator==(const CardQueryResult &, const CardQueryResult &) = default;
};

// A coupon checked against an order before it is used.
struct CouponPreview
{
    Q_GADGET
    Q_PROPERTY(qint64 couponId MEMBER couponId)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(double threshold MEMBER threshold)
    Q_PROPERTY(double discount MEMBER discount)
    Q_PROPERTY(QString expiresAt MEMBER expiresAt)
    Q_PROPERTY(QString scope MEMBER scope)

public:
    qint64 couponId = 0;
    QString name;
    double threshold = 0.0;
    double discount = 0.0;
    QString expiresAt;
    QString scope;

    static CouponPreview fromJson(const QJsonObject &json);

    // "满 ¥50.00 减 ¥5.00"
    Q_INVOKABLE QString summary() const;

    friend bool operator==(const CouponPreview &, const CouponPreview &) = default;
};

// A coupon kind that can be granted to members.
struct CouponTemplate
{
    Q_GADGET
    Q_PROPERTY(qint64 id MEMBER id)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QString couponType MEMBER couponType)
    Q_PROPERTY(double threshold MEMBER threshold)
    Q_PROPERTY(double reduceAmount MEMBER reduceAmount)
    Q_PROPERTY(double discount MEMBER discount)
    Q_PROPERTY(qint64 totalQty MEMBER totalQty)
    Q_PROPERTY(qint64 sentCount MEMBER sentCount)
    Q_PROPERTY(qint64 validDays MEMBER validDays)
    Q_PROPERTY(QString status MEMBER status)

public:
    qint64 id = 0;
    QString name;
    // "discount" for a rate coupon; anything else is an amount coupon.
    QString couponType;
    double threshold = 0.0;
    double reduceAmount = 0.0;
    // Rate of a rate coupon in 折 (8.5 is 85 % of the price).
    double discount = 0.0;
    // 0 or less means unlimited.
    qint64 totalQty = 0;
    qint64 sentCount = 0;
    qint64 validDays = 0;
    QString status;

    static CouponTemplate fromJson(const QJsonObject &json);

    // None for an unlimited template; else what is left, between 0 and totalQty.
    std::optional<qint64> remainingQty() const;
    Q_INVOKABLE bool soldOut() const;
    Q_INVOKABLE QString qtyText() const;
    Q_INVOKABLE bool enabled() const;
    // "8.8 折", "满 50 元 减 5 元", "代金券", ...
    Q_INVOKABLE QString summary() const;

    friend bool operator==(const CouponTemplate &, const CouponTemplate &) = default;
};

// One thing a voucher contains.
struct RedemptionItem
{
    Q_GADGET
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(qint64 quantity MEMBER quantity)
    Q_PROPERTY(double price MEMBER price)

public:
    QString name;
    qint64 quantity = 0;
    double price = 0.0;

    static RedemptionItem fromJson(const QJsonObject &json);

    friend bool operator==(const RedemptionItem &, const RedemptionItem &) = default;
};

// A voucher looked up before it is redeemed.
struct RedemptionPreview
{
    Q_GADGET
    Q_PROPERTY(QString voucherCode MEMBER voucherCode)
    Q_PROPERTY(QString source MEMBER source)
    Q_PROPERTY(qint64 templateId MEMBER templateId)
    Q_PROPERTY(QString templateName MEMBER templateName)
    Q_PROPERTY(QString orderType MEMBER orderType)
    Q_PROPERTY(double totalFee MEMBER totalFee)
    Q_PROPERTY(bool needDiningTable MEMBER needDiningTable)

public:
    QString voucherCode;
    // "internal", "meituan" or "douyin".
    QString source = QStringLiteral("internal");
    // Sent as "redemption_template_id".
    qint64 templateId = 0;
    QString templateName;
    // "DishOrder" when redeeming creates an order.
    QString orderType;
    double totalFee = 0.0;
    bool needDiningTable = false;
    QList<RedemptionItem> items;

    // "template" and "preview" must each be an object or null; anything else throws ModelReadError.
    static RedemptionPreview fromJson(const QJsonObject &json);

    // Redeeming the code opens an order of its own.
    Q_INVOKABLE bool createsOrder() const { return orderType == QLatin1String("DishOrder"); }

    friend bool operator==(const RedemptionPreview &, const RedemptionPreview &) = default;
};

Q_DECLARE_METATYPE(CanteenMember)
Q_DECLARE_METATYPE(ConsumptionCard)
Q_DECLARE_METATYPE(UserCardOption)
Q_DECLARE_METATYPE(CardQueryResult)
Q_DECLARE_METATYPE(CouponPreview)
Q_DECLARE_METATYPE(CouponTemplate)
Q_DECLARE_METATYPE(RedemptionItem)
Q_DECLARE_METATYPE(RedemptionPreview)
