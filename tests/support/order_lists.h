#pragma once

#include "data/repositories/canteen_order_repository.h"
#include "data/repositories/canteen_repository.h"

#include "fake_backend.h"
#include "pos_rig.h"
#include "repository_rig.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

// The takeout list and the order history against the fake back-end: both read pages of
// GET /dish_orders.
namespace OrderLists {

// A page of orders ids first, first+1, ... (count of them) with the list's total, as the back-end
// sends it; every order carries the extra fields.
inline FakeAnswer page(qint64 first, int count, qint64 total, const QJsonObject &extra = {})
{
    QJsonArray rows;
    for (int i = 0; i < count; ++i)
        rows.append(PosJson::order(first + i, extra));
    return FakeAnswer::json(QJsonObject{{"code", 0}, {"msg", "ok"}, {"data", rows}, {"total_count", total}});
}

// The ids of the orders, in order.
template<typename Orders> QList<qint64> ids(const Orders &orders)
{
    QList<qint64> out;
    for (const auto &order : orders)
        out.append(order.id);
    return out;
}

} // namespace OrderLists

// The repositories of both lists over the rig's client.
struct OrderListRig : RepositoryRig
{
    CanteenRepository catalog{&client};
    CanteenOrderRepository orders{&client};

    // The requests of GET /dish_orders, each as its raw query.
    QStringList pageQueries() const
    {
        QStringList out;
        for (const FakeRequest &r : backend.requests())
            if (r.method == "GET" && r.path == PosPaths::orders)
                out << QString::fromLatin1(r.rawQuery);
        return out;
    }
    // Every request as "METHOD path", the canteen base left out.
    QStringList log() const
    {
        QStringList out;
        for (const FakeRequest &r : backend.requests())
            out << QString::fromLatin1(r.method) + u' ' + r.path.mid(PosPaths::base.size());
        return out;
    }
};
