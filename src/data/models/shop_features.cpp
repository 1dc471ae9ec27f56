/*
 * Reads the shop's switches and payment settings from one JSON object into a fresh ShopFeatures.
 * Every field is assigned, so the fallbacks chosen here must agree with the member defaults in the
 * header for an empty answer to equal a default-built value.
 */
#include "data/models/shop_features.h"

#include "data/models/json_read.h"

ShopFeatures ShopFeatures::fromJson(const QJsonObject &json)
{
    using namespace JsonRead;
    ShopFeatures features;
    features.cardChargeEnabled = toFlag(json.value(u"card_charge_enabled"));
    features.roomChargeEnabled = toFlag(json.value(u"room_charge_enabled"));
    features.roomServiceEnabled = toFlag(json.value(u"room_service_enabled"));
    features.redemptionEnabled = toFlag(json.value(u"redemption_enabled"));
    features.pointsEnabled = toFlag(json.value(u"points_enabled"));
    features.posWxPayMode = wxPayModeFromWire(toText(json.value(u"pos_wx_pay_mode")));
    // The one switch that is on when the back-end says nothing; toFlag would hide manual payment
    // from such a shop.
    features.posManualPayEnabled = toFlagDefaultTrue(json.value(u"pos_manual_pay_enabled"));
    features.posAutoCheckout = toFlag(json.value(u"pos_auto_checkout"));
    features.posDefaultPaymentMethod = toText(json.value(u"pos_default_payment_method"), QStringLiteral("cash"));
    return features;
}

ShopFeatures::WxPayMode ShopFeatures::wxPayModeFromWire(const QString &wire)
{
    if (wire == QLatin1String("manual"))
        return WxPayMode::Manual;
    if (wire == QLatin1String("scan"))
        return WxPayMode::Scan;
    return WxPayMode::Qrcode;
}
