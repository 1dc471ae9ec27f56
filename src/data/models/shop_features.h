#pragma once

#include <QJsonObject>
#include <QMetaType>
#include <QString>

// The shop's feature switches and payment settings. A default-built value is what the desk assumes
// before the first read (and what an empty answer gives).
struct ShopFeatures
{
    Q_GADGET

public:
    // How the shop takes WeChat payments. The pay sheet relies on this order.
    enum class WxPayMode {
        // The cashier records a WeChat payment made elsewhere as a manual payment.
        Manual,
        // The desk shows a QR code that the customer scans.
        Qrcode,
        // The cashier scans the customer's payment code.
        Scan,
    };
    Q_ENUM(WxPayMode)

    Q_PROPERTY(bool cardChargeEnabled MEMBER cardChargeEnabled)
    Q_PROPERTY(bool roomChargeEnabled MEMBER roomChargeEnabled)
    Q_PROPERTY(bool roomServiceEnabled MEMBER roomServiceEnabled)
    Q_PROPERTY(bool redemptionEnabled MEMBER redemptionEnabled)
    Q_PROPERTY(bool pointsEnabled MEMBER pointsEnabled)
    Q_PROPERTY(WxPayMode posWxPayMode MEMBER posWxPayMode)
    Q_PROPERTY(bool posManualPayEnabled MEMBER posManualPayEnabled)
    Q_PROPERTY(bool posAutoCheckout MEMBER posAutoCheckout)
    Q_PROPERTY(QString posDefaultPaymentMethod MEMBER posDefaultPaymentMethod)

    bool cardChargeEnabled = false;
    bool roomChargeEnabled = false;
    bool roomServiceEnabled = false;
    bool redemptionEnabled = false;
    bool pointsEnabled = false;
    WxPayMode posWxPayMode = WxPayMode::Qrcode;
    // Manual payment methods are offered unless the shop switched them off.
    bool posManualPayEnabled = true;
    // An order is checked out by itself once fully paid.
    bool posAutoCheckout = false;
    // Payment method key preselected in the pay sheet.
    QString posDefaultPaymentMethod = QStringLiteral("cash");

    static ShopFeatures fromJson(const QJsonObject &json);
    // "manual" and "scan" exactly; every other value, or none, is the QR code.
    static WxPayMode wxPayModeFromWire(const QString &wire);

    friend bool operator==(const ShopFeatures &, const ShopFeatures &) = default;
};

using WxPayMode = ShopFeatures::WxPayMode;

Q_DECLARE_METATYPE(ShopFeatures)
