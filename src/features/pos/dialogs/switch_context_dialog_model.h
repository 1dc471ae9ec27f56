#pragma once

#include "data/models/admin_session.h"

#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <optional>

#include "ui/dialog_request.h"
#include "ui/sheet_type.h"

// What the cashier chose in the shop and sub-shop switch: a shop (isShop, shopId) or a sub-shop
// (subShopId).
struct SwitchContextChoice
{
    bool isShop = false;
    std::optional<qint64> shopId;
    std::optional<qint64> subShopId;

    friend bool operator==(const SwitchContextChoice &, const SwitchContextChoice &) = default;
};

// The sections of the switch dialog (SwitchContextDialog.qml): the canteen shops when there are two
// or more, the sub-shops when there are two or more, each row marked when it is the current one,
// and the note when there is nothing to switch between at all.
class SwitchContextDialogModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by showSwitchContextDialog")
    CANTEEN_SHEET("SwitchContextDialog")
    // The ShopOption / SubShopOption values offered; the current ids (or undefined).
    Q_PROPERTY(QVariantList shops READ shopsValue NOTIFY changed)
    Q_PROPERTY(QVariantList subShops READ subShopsValue NOTIFY changed)
    Q_PROPERTY(QVariant currentShopId READ currentShopIdValue NOTIFY changed)
    Q_PROPERTY(QVariant currentSubShopId READ currentSubShopIdValue NOTIFY changed)

    Q_PROPERTY(bool shopsShown READ shopsShown NOTIFY changed)
    Q_PROPERTY(bool subShopsShown READ subShopsShown NOTIFY changed)
    // {id, name, selected} per option, in list order.
    Q_PROPERTY(QVariantList shopRows READ shopRows NOTIFY changed)
    Q_PROPERTY(QVariantList subShopRows READ subShopRows NOTIFY changed)
    // "" unless there is neither a second canteen shop nor any sub-shop.
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY changed)

public:
    using QObject::QObject;

    void setOptions(std::optional<qint64> currentShopId, std::optional<qint64> currentSubShopId,
                    QList<ShopOption> shops, QList<SubShopOption> subShops);

    QVariantList shopsValue() const;
    QVariantList subShopsValue() const;
    QVariant currentShopIdValue() const;
    QVariant currentSubShopIdValue() const;

    // Only the shops with the canteen module are offered, in their order.
    const QList<ShopOption> &shops() const { return m_shops; }
    bool shopsShown() const { return m_shops.size() >= 2; }
    bool subShopsShown() const { return m_subShops.size() >= 2; }
    QVariantList shopRows() const;
    QVariantList subShopRows() const;
    QString emptyText() const;

    // Close the dialog's request with that choice (the current one included).
    Q_INVOKABLE void chooseShop(DialogRequest *request, qint64 shopId) const;
    Q_INVOKABLE void chooseSubShop(DialogRequest *request, qint64 subShopId) const;

signals:
    void changed();

private:
    QList<ShopOption> m_shops;
    QList<SubShopOption> m_subShops;
    std::optional<qint64> m_currentShopId;
    std::optional<qint64> m_currentSubShopId;
};

// Opens "切换店铺 / 门店"; shops without the canteen module are left out. None when it was closed
// with "取消" or any other way than a tap on an option.
QCoro::Task<std::optional<SwitchContextChoice>> showSwitchContextDialog(std::optional<qint64> currentShopId,
                                                                        std::optional<qint64> currentSubShopId,
                                                                        QList<ShopOption> shops,
                                                                        QList<SubShopOption> subShops);

Q_DECLARE_METATYPE(SwitchContextChoice)
