#pragma once

#include "data/models/shop_features.h"

#include <QMetaType>
#include <QString>

// What the cashier chose in the pay sheet: how much of the order to collect now and how.
struct PayInput
{
    Q_GADGET
    Q_PROPERTY(double amount MEMBER amount)
    Q_PROPERTY(QString method MEMBER method)
    Q_PROPERTY(WxPayMode wxMode MEMBER wxMode)

public:
    // Yuan, as read from the amount field (not rounded).
    double amount = 0.0;
    // One of the payment-method keys of the pay sheet ("cash", "wxpay", ...).
    QString method;
    // How a WeChat payment is taken; meaningful only for "wxpay".
    WxPayMode wxMode = WxPayMode::Manual;

    // The way the money is taken: the WeChat mode for "wxpay", manual for every other method.
    WxPayMode route() const { return method == QLatin1String("wxpay") ? wxMode : WxPayMode::Manual; }

    friend bool operator==(const PayInput &, const PayInput &) = default;
};

Q_DECLARE_METATYPE(PayInput)
