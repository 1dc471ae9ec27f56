#pragma once

#include "data/models/admin_session.h"

#include <QList>

#include <QCoro/QCoroTask>

#include <optional>

class ApiClient;

// The shops and sub-shops the account may work in, and switching between them. A plain value that
// the session holder makes for each use. After a switch the profile names the new shop or
// sub-shop; that is how the caller learns the result.
class ShopRepository
{
public:
    // The process-wide client unless another is given (tests).
    explicit ShopRepository(ApiClient *api = nullptr);

    // Every shop of the account, in the back-end's order (no paging; non-object entries dropped).
    QCoro::Task<QList<ShopOption>> shops();

    // The sub-shops of the current shop with the server's current choice; data that is not an
    // object gives the empty selection, a "current_sub_shop_id" that is not a JSON integer none.
    QCoro::Task<SubShopSelection> subShops();

    // Chooses a sub-shop, or none (sent as JSON null) to leave the account without one.
    QCoro::Task<> switchSubShop(std::optional<qint64> subShopId);

    QCoro::Task<> switchShop(qint64 shopId);

private:
    ApiClient *m_api;
};
