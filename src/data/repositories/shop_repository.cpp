/*
 * Reads the account's shops and sub-shops and posts a switch between them. The shop calls use the
 * common base path and the sub-shop calls the canteen one. subShops tolerates odd data by falling
 * back to empty parts, and the switches return nothing of the answer.
 */
#include "data/repositories/shop_repository.h"

#include "core/api/api_client.h"
#include "data/models/json_read.h"
#include "data/repositories/repository_support.h"

using namespace RepositorySupport;

ShopRepository::ShopRepository(ApiClient *api)
    : m_api(api ? api : ApiClient::instance())
{
}

QCoro::Task<QList<ShopOption>> ShopRepository::shops()
{
    const ApiList list = co_await m_api->getList(QLatin1String(kCommonBase) + QStringLiteral("/shops"));
    co_return JsonRead::toList<ShopOption>(list.data, QStringLiteral("shops"));
}

QCoro::Task<SubShopSelection> ShopRepository::subShops()
{
    const QJsonValue data = co_await m_api->getData(canteenPath(QStringLiteral("/sub_shops")));
    if (!data.isObject())
        co_return SubShopSelection::empty();
    const QJsonObject object = data.toObject();
    SubShopSelection selection;
    // The two keys are read independently: a "list" that is no array leaves the sub-shops at their
    // default, yet the current id is still taken.
    const QJsonValue list = object.value(QStringLiteral("list"));
    if (list.isArray())
        selection.subShops = JsonRead::toList<SubShopOption>(list, QStringLiteral("list"));
    selection.currentSubShopId = JsonRead::jsonInteger(object.value(QStringLiteral("current_sub_shop_id")));
    co_return selection;
}

QCoro::Task<> ShopRepository::switchSubShop(std::optional<qint64> subShopId)
{
    JsonBody body;
    // The key is written even without a value, unlike addSubShop, which omits it; here the null
    // itself is the choice.
    body.set(QStringLiteral("sub_shop_id"), BodyValue::optional(subShopId));
    co_await m_api->postData(canteenPath(QStringLiteral("/sub_shops/switch")), std::move(body));
}

QCoro::Task<> ShopRepository::switchShop(qint64 shopId)
{
    JsonBody body;
    body.set(QStringLiteral("shop_id"), shopId);
    co_await m_api->postData(QLatin1String(kCommonBase) + QStringLiteral("/sessions/switch_shop"), std::move(body));
}
