/*
 * Turns JSON for canteen members, consumption cards, coupons and voucher redemptions into value
 * structs, and words their fields as Chinese labels. Each fromJson() reads through the JsonRead
 * helpers, so the label methods work on typed fields and need no parsing of their own. Most labels
 * branch on a type string; a type that no branch knows falls through to a general label or an
 * empty text, not to an error.
 */
#include "data/models/canteen_member.h"

#include "core/utils/money.h"
#include "data/models/json_read.h"

#include <QStringList>

namespace {

// The first of the given texts that is not empty after trimming, trimmed; else `last` as it is.
QString firstFilled(std::initializer_list<QString> candidates, const QString &last)
{
    // The order of the candidates is their priority. A text of blanks counts as empty here, but
    // `last` is returned untrimmed and may itself be empty.
    for (const QString &candidate : candidates) {
        const QString trimmed = candidate.trimmed();
        if (!trimmed.isEmpty())
            return trimmed;
    }
    return last;
}

} // namespace

CanteenMember CanteenMember::fromJson(const QJsonObject &json)
{
    using namespace JsonRead;
    CanteenMember member;
    member.id = toInt(json.value(u"id"));
    member.phone = toText(json.value(u"phone"));
    // The real name wins over the nickname, and the phone stands in when both are blank: a
    // real_name of "  " with the nickname "Li" gives "Li".
    member.displayName = firstFilled({toText(json.value(u"real_name")), toText(json.value(u"nickname"))}, member.phone);
    member.levelName = toText(json.value(u"dish_member_level_name"));
    member.dishMemberDiscountType = toText(json.value(u"dish_member_discount_type"));
    member.dishMemberDiscountValue = toMoney(json.value(u"dish_member_discount_value"));
    member.memberPoint = toInt(json.value(u"member_point"));
    return member;
}

// Reads the member block of an order, whose keys differ from those in fromJson(): display_name and
// level_name instead of real_name, nickname and dish_member_level_name. The discount type and
// value are not read, so they keep the struct's defaults.
CanteenMember CanteenMember::fromOrderMemberBlock(const QJsonObject &json)
{
    using namespace JsonRead;
    CanteenMember member;
    member.id = toInt(json.value(u"id"));
    member.phone = toText(json.value(u"phone"));
    member.displayName = firstFilled({toText(json.value(u"display_name"))}, member.phone);
    member.levelName = toText(json.value(u"level_name"));
    member.memberPoint = toInt(json.value(u"member_point"));
    return member;
}

bool CanteenMember::hasLevel() const
{
    return !levelName.isEmpty();
}

QString CanteenMember::discountText() const
{
    // An empty level name means no membership card, the same test as hasLevel(). It comes first,
    // so a discount without a level is not shown.
    if (levelName.isEmpty())
        return QStringLiteral("未开卡");
    if (dishMemberDiscountType == QLatin1String("percent")) {
        // The value is the percentage of the price still paid, and 折 counts in tenths: 85 becomes
        // 8.5 折. Zero or a negative value gives a rate of 0.
        const double rate = dishMemberDiscountValue > 0 ? dishMemberDiscountValue / 10 : 0.0;
        return levelName + QStringLiteral(" · ") + JsonRead::trimDecimals(rate) + QStringLiteral(" 折");
    }
    if (dishMemberDiscountType == QLatin1String("fixed"))
        return levelName + QStringLiteral(" · 减 ") + JsonRead::trimDecimals(dishMemberDiscountValue)
               + QStringLiteral(" 元");
    return levelName;
}

ConsumptionCard ConsumptionCard::fromJson(const QJsonObject &json)
{
    using namespace JsonRead;
    ConsumptionCard card;
    card.id = toInt(json.value(u"id"));
    card.name = toText(json.value(u"name"));
    // With "amount" as the fallback, a card without a type asks for a sum of money in
    // needsQuantity() and quantityLabel().
    card.cardType = toText(json.value(u"card_type"), QStringLiteral("amount"));
    card.durationDays = toInt(json.value(u"duration_days"));
    card.userCardsCount = toInt(json.value(u"user_cards_count"));
    // The year-month-day of a time stamp.
    card.endAt = toText(json.value(u"end_at")).trimmed().left(10);
    return card;
}

bool ConsumptionCard::isTimes() const
{
    return cardType == QLatin1String("times");
}

bool ConsumptionCard::isDuration() const
{
    return cardType == QLatin1String("duration");
}

// Only duration cards go without a quantity; a card of an unknown type needs one too, and
// quantityLabel() then words it as money.
bool ConsumptionCard::needsQuantity() const
{
    return !isDuration();
}

QString ConsumptionCard::quantityLabel() const
{
    return isTimes() ? QStringLiteral("充值次数") : QStringLiteral("充值金额（元）");
}

QString ConsumptionCard::issuedZh() const
{
    if (userCardsCount > 0)
        return QStringLiteral("已发行 %1 张").arg(userCardsCount);
    return QStringLiteral("未发行");
}

// For a duration card the number of days wins over an end date: 30 days gives "30 天有效" even when
// endAt is set. Without a positive day count it falls back to the end date like the other kinds,
// and without an end date it reads as valid for good.
QString ConsumptionCard::validityZh() const
{
    if (isDuration() && durationDays > 0)
        return QStringLiteral("%1 天有效").arg(durationDays);
    if (!endAt.isEmpty())
        return QStringLiteral("有效期至 %1").arg(endAt);
    return QStringLiteral("长期有效");
}

QString ConsumptionCard::subtitle() const
{
    // This general label stays for a card type that none of the branches below knows.
    QString typeLabel = QStringLiteral("消费卡");
    if (cardType == QLatin1String("amount"))
        typeLabel = QStringLiteral("金额卡");
    else if (isTimes())
        typeLabel = QStringLiteral("次卡");
    else if (isDuration())
        typeLabel = QStringLiteral("时长卡");
    QStringList parts{typeLabel, validityZh(), issuedZh()};
    parts.removeAll(QString());
    return parts.join(QStringLiteral(" · "));
}

UserCardOption UserCardOption::fromJson(const QJsonObject &json)
{
    using namespace JsonRead;
    UserCardOption card;
    card.id = toInt(json.value(u"id"));
    card.cardName = toText(json.value(u"card_name"));
    card.cardType = toText(json.value(u"card_type"));
    card.bonus = toMoney(json.value(u"bonus"));
    card.remaining = toMoney(json.value(u"remaining"));
    card.endAt = toText(json.value(u"end_at"));
    return card;
}

bool UserCardOption::needsAmount() const
{
    return cardType == QLatin1String("amount");
}

QString UserCardOption::remainingZh() const
{
    // The count is held as a money value, so it is wrapped in a QJsonValue to go through the same
    // integer reading as the JSON fields: 2.9 left shows as 2.
    if (cardType == QLatin1String("times")) {
        // Whole uses only, truncated toward zero.
        return QStringLiteral("剩 %1 次").arg(JsonRead::toInt(QJsonValue(remaining)));
    }
    // A duration card has no balance to show; its remaining value only tells unused (above zero)
    // from used.
    if (cardType == QLatin1String("duration"))
        return remaining > 0 ? QStringLiteral("未使用") : QStringLiteral("已使用");
    if (needsAmount())
        return QStringLiteral("余额 ¥") + Money::text(bonus);
    // An unknown card type gives an empty text, so the caller has nothing to show for it.
    return QString();
}

CardQueryResult CardQueryResult::fromJson(const QJsonObject &json)
{
    using namespace JsonRead;
    CardQueryResult result;
    result.userName = toText(json.value(u"user_name"));
    result.phone = toText(json.value(u"phone"));
    result.userId = toInt(json.value(u"user_id"));
    result.cards = toList<UserCardOption>(json.value(u"cards"), QStringLiteral("cards"));
    return result;
}

CouponPreview CouponPreview::fromJson(const QJsonObject &json)
{
    using namespace JsonRead;
    CouponPreview coupon;
    coupon.couponId = toInt(json.value(u"coupon_id"));
    coupon.name = toText(json.value(u"name"));
    coupon.threshold = toMoney(json.value(u"threshold"));
    coupon.discount = toMoney(json.value(u"discount"));
    coupon.expiresAt = toText(json.value(u"expires_at"));
    coupon.scope = toText(json.value(u"scope"));
    return coupon;
}

QString CouponPreview::summary() const
{
    return QStringLiteral("满 ¥") + Money::text(threshold) + QStringLiteral(" 减 ¥") + Money::text(discount);
}

CouponTemplate CouponTemplate::fromJson(const QJsonObject &json)
{
    using namespace JsonRead;
    CouponTemplate coupon;
    coupon.id = toInt(json.value(u"id"));
    coupon.name = toText(json.value(u"name"));
    coupon.couponType = toText(json.value(u"coupon_type"));
    coupon.threshold = toMoney(json.value(u"threshold"));
    coupon.reduceAmount = toMoney(json.value(u"reduce_amount"));
    coupon.discount = toMoney(json.value(u"discount"));
    coupon.totalQty = toInt(json.value(u"total_qty"));
    coupon.sentCount = toInt(json.value(u"sent_count"));
    coupon.validDays = toInt(json.value(u"valid_days"));
    coupon.status = toText(json.value(u"status"));
    return coupon;
}

// None means unlimited, which a total of zero or less stands for. With a total of 100, 30 sent
// leaves 70, 120 sent leaves 0 and a count of -5 leaves 100.
std::optional<qint64> CouponTemplate::remainingQty() const
{
    if (totalQty <= 0)
        return std::nullopt;
    // Kept between 0 and totalQty without overflowing on odd counts.
    if (sentCount >= totalQty)
        return 0;
    if (sentCount <= 0)
        return totalQty;
    return totalQty - sentCount;
}

bool CouponTemplate::soldOut() const
{
    // Comparing with an optional holding 0 keeps the unlimited case apart: none is not equal to 0,
    // so an unlimited coupon is not sold out.
    return remainingQty() == std::optional<qint64>(0);
}

QString CouponTemplate::qtyText() const
{
    // The same test for unlimited as in remainingQty(); the two have to change together, or the
    // text and soldOut() would disagree.
    if (totalQty <= 0)
        return QStringLiteral("不限量 · 已发 %1 张").arg(sentCount);
    // Each arg() fills the lowest-numbered marker left, so the sent count has to come before the
    // total.
    return QStringLiteral("已发 %1 / %2 张").arg(sentCount).arg(totalQty);
}

bool CouponTemplate::enabled() const
{
    // Anything but "disabled" counts as enabled, an empty or unknown status included.
    return status != QLatin1String("disabled");
}

QString CouponTemplate::summary() const
{
    using JsonRead::trimDecimals;
    // The discount is printed as it is, without the division by ten that
    // CanteenMember::discountText() makes for its percentage: 8.5 reads "8.5 折". Without a
    // positive value only the kind of coupon is named.
    if (couponType == QLatin1String("discount"))
        return discount > 0 ? trimDecimals(discount) + QStringLiteral(" 折") : QStringLiteral("折扣券");
    // Every other coupon type is worded from its amounts, each part left out when it is not above
    // zero. A threshold of 50 with 10 off gives "满 50 元 减 10 元", 10 off alone gives "减 10 元", and
    // neither gives the general name.
    QStringList parts;
    if (threshold > 0)
        parts.append(QStringLiteral("满 ") + trimDecimals(threshold) + QStringLiteral(" 元"));
    if (reduceAmount > 0)
        parts.append(QStringLiteral("减 ") + trimDecimals(reduceAmount) + QStringLiteral(" 元"));
    if (parts.isEmpty())
        return QStringLiteral("代金券");
    return parts.join(u' ');
}

RedemptionItem RedemptionItem::fromJson(const QJsonObject &json)
{
    using namespace JsonRead;
    RedemptionItem item;
    item.name = toText(json.value(u"name"));
    item.quantity = toInt(json.value(u"quantity"));
    item.price = toMoney(json.value(u"price"));
    return item;
}

RedemptionPreview RedemptionPreview::fromJson(const QJsonObject &json)
{
    using namespace JsonRead;
    // Both nested objects are read before anything is filled in, so a "template" or "preview" of a
    // wrong kind fails the whole reading instead of leaving a half-filled preview.
    const QJsonObject voucherTemplate = requiredObject(json.value(u"template"), QStringLiteral("template"));
    const QJsonObject preview = requiredObject(json.value(u"preview"), QStringLiteral("preview"));
    RedemptionPreview redemption;
    redemption.voucherCode = toText(json.value(u"voucher_code"));
    redemption.source = toText(json.value(u"source"), QStringLiteral("internal"));
    redemption.templateId = toInt(voucherTemplate.value(u"id"));
    redemption.templateName = toText(voucherTemplate.value(u"name"));
    redemption.orderType = toText(preview.value(u"order_type"));
    redemption.totalFee = toMoney(preview.value(u"total_fee"));
    redemption.needDiningTable = toFlag(preview.value(u"need_dining_table"));
    redemption.items = toList<RedemptionItem>(preview.value(u"items"), QStringLiteral("preview.items"));
    return redemption;
}
