#include "switch_context_dialog_model.h"

#include "ui/dialog_request.h"
#include "ui/dialog_service.h"

#include <QVariantMap>

namespace {

std::optional<qint64> idOf(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    bool ok = false;
    const qint64 id = value.toLongLong(&ok);
    return ok ? std::optional<qint64>(id) : std::nullopt;
}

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

void SwitchContextDialogModel::setShopsValue(const QVariantList &shops)
{
    QList<ShopOption> list;
    for (const QVariant &shop : shops)
        list.append(shop.value<ShopOption>());
    m_shops = canteenOnly(list);
    emit changed();
}

QVariantList SwitchContextDialogModel::subShopsValue() const
{
    QVariantList list;
    for (const SubShopOption &subShop : m_subShops)
        list.append(QVariant::fromValue(subShop));
    return list;
}

void SwitchContextDialogModel::setSubShopsValue(const QVariantList &subShops)
{
    m_subShops.clear();
    for (const QVariant &subShop : subShops)
        m_subShops.append(subShop.value<SubShopOption>());
    emit changed();
}

QVariant SwitchContextDialogModel::currentShopIdValue() const
{
    return valueOf(m_currentShopId);
}

void SwitchContextDialogModel::setCurrentShopIdValue(const QVariant &id)
{
    m_currentShopId = idOf(id);
    emit changed();
}

QVariant SwitchContextDialogModel::currentSubShopIdValue() const
{
    return valueOf(m_currentSubShopId);
}

void SwitchContextDialogModel::setCurrentSubShopIdValue(const QVariant &id)
{
    m_currentSubShopId = idOf(id);
    emit changed();
}

QVariantList SwitchContextDialogModel::shopRows() const
{
    QVariantList rows;
    if (!shopsShown())
        return rows;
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
    if (shopsShown() || !m_subShops.isEmpty())
        return QString();
    return QStringLiteral("本账号只有一个开通餐饮的店铺，且该店铺没有分门店，无需切换。");
}

void SwitchContextDialogModel::chooseShop(DialogRequest *request, qint64 shopId) const
{
    if (request)
        request->finish(
            QVariant::fromValue(SwitchContextChoice{.isShop = true, .shopId = shopId, .subShopId = std::nullopt}));
}

void SwitchContextDialogModel::chooseSubShop(DialogRequest *request, qint64 subShopId) const
{
    if (request)
        request->finish(
            QVariant::fromValue(SwitchContextChoice{.isShop = false, .shopId = std::nullopt, .subShopId = subShopId}));
}

QCoro::Task<std::optional<SwitchContextChoice>> showSwitchContextDialog(std::optional<qint64> currentShopId,
                                                                        std::optional<qint64> currentSubShopId,
                                                                        QList<ShopOption> shops,
                                                                        QList<SubShopOption> subShops)
{
    SwitchContextDialogModel options;
    options.setOptions(currentShopId, currentSubShopId, shops, subShops);
    const QVariantMap properties{{QStringLiteral("shops"), options.shopsValue()},
                                 {QStringLiteral("subShops"), options.subShopsValue()},
                                 {QStringLiteral("currentShopId"), valueOf(currentShopId)},
                                 {QStringLiteral("currentSubShopId"), valueOf(currentSubShopId)}};
    const std::optional<QVariant> answer =
        co_await DialogService::instance()->open(QStringLiteral("SwitchContextDialog"), properties);
    if (!answer || !answer->canConvert<SwitchContextChoice>())
        co_return std::nullopt;
    co_return answer->value<SwitchContextChoice>();
}
