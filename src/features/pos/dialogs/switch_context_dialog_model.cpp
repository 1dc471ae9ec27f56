/*
 * Holds the shops and sub-shops that can be switched to and builds the dialog's rows from them.
 * setOptions() replaces the whole state and emits changed(); the getters then build new lists on
 * each call. A tap ends in chooseShop() or chooseSubShop(), which finish the request with a
 * SwitchContextChoice, and showSwitchContextDialog() returns that to its caller. shopsShown() and
 * subShopsShown() decide whether a section gets rows.
 */
#include "features/pos/dialogs/switch_context_dialog_model.h"

#include "ui/dialog_request.h"
#include "ui/dialog_service.h"

#include <QVariantMap>

namespace {

// A missing id becomes an invalid QVariant, which QML sees as undefined, so it cannot be mistaken
// for the id 0.
QVariant valueOf(const std::optional<qint64> &id)
{
    return id ? QVariant(*id) : QVariant();
}

QVariantMap row(qint64 id, const QString &name, bool selected)
{
    return {{QStringLiteral("id"), id}, {QStringLiteral("name"), name}, {QStringLiteral("selected"), selected}};
}

QList<ShopOption> canteenOnly(const QList<ShopOption> &shops)
{
    QList<ShopOption> kept;
    for (const ShopOption &shop : shops)
        if (shop.hasCanteen())
            kept.append(shop);
    return kept;
}

} // namespace

void SwitchContextDialogModel::setOptions(std::optional<qint64> currentShopId, std::optional<qint64> currentSubShopId,
                                          QList<ShopOption> shops, QList<SubShopOption> subShops)
{
    m_currentShopId = currentShopId;
    m_currentSubShopId = currentSubShopId;
    // The current shop may be among those dropped here, and then no shop row is marked as
    // selected. Sub-shops are taken over unfiltered.
    m_shops = canteenOnly(shops);
    m_subShops = std::move(subShops);
    emit changed();
}

QVariantList SwitchContextDialogModel::shopsValue() const
{
    QVariantList list;
    for (const ShopOption &shop : m_shops)
        list.append(QVariant::fromValue(shop));
    return list;
}

QVariantList SwitchContextDialogModel::subShopsValue() const
{
    QVariantList list;
    for (const SubShopOption &subShop : m_subShops)
        list.append(QVariant::fromValue(subShop));
    return list;
}

QVariant SwitchContextDialogModel::currentShopIdValue() const
{
    return valueOf(m_currentShopId);
}

QVariant SwitchContextDialogModel::currentSubShopIdValue() const
{
    return valueOf(m_currentSubShopId);
}

QVariantList SwitchContextDialogModel::shopRows() const
{
    QVariantList rows;
    if (!shopsShown())
        return rows;
    // Comparing an empty optional with an id is false, so without a current shop no row is
    // selected.
    for (const ShopOption &shop : m_shops)
        rows.append(row(shop.id, shop.name, m_currentShopId == shop.id));
    return rows;
}

QVariantList SwitchContextDialogModel::subShopRows() const
{
    QVariantList rows;
    if (!subShopsShown())
        return rows;
    for (const SubShopOption &subShop : m_subShops)
        rows.append(row(subShop.id, subShop.name, m_currentSubShopId == subShop.id));
    return rows;
}

QString SwitchContextDialogModel::emptyText() const
{
    // Asks for the sub-shop list itself, not subShopsShown(). The text needs both conditions: no
    // shop section and no sub-shop at all, so a single sub-shop is enough to suppress it.
    if (shopsShown() || !m_subShops.isEmpty())
        return QString();
    return QStringLiteral("本账号只有一个开通餐饮的店铺，且该店铺没有分门店，无需切换。");
}

void SwitchContextDialogModel::chooseShop(DialogRequest *request, qint64 shopId) const
{
    // isShop tells the caller which id to read: shop 7 gives isShop true, shopId 7 and no
    // subShopId.
    if (request)
        request->finish(
            QVariant::fromValue(SwitchContextChoice{.isShop = true, .shopId = shopId, .subShopId = std::nullopt}));
}

void SwitchContextDialogModel::chooseSubShop(DialogRequest *request, qint64 subShopId) const
{
    // The reverse of chooseShop(): sub-shop 5 gives isShop false, subShopId 5 and no shopId.
    if (request)
        request->finish(
            QVariant::fromValue(SwitchContextChoice{.isShop = false, .shopId = std::nullopt, .subShopId = subShopId}));
}

QCoro::Task<std::optional<SwitchContextChoice>> showSwitchContextDialog(std::optional<qint64> currentShopId,
                                                                        std::optional<qint64> currentSubShopId,
                                                                        QList<ShopOption> shops,
                                                                        QList<SubShopOption> subShops)
{
    auto *model = new SwitchContextDialogModel;
    // Filled before the sheet opens, so its first reading of the properties finds the complete
    // lists.
    model->setOptions(currentShopId, currentSubShopId, shops, subShops);
    co_return co_await DialogService::instance()->openSheet<SwitchContextChoice>(model);
}
