#pragma once

#include "data/repositories/canteen_feature_repository.h"
#include "data/repositories/canteen_order_repository.h"
#include "data/repositories/canteen_repository.h"
#include "data/repositories/canteen_settlement_repository.h"
#include "state/pos_notifier.h"
#include "state/pos_tables.h"

#include "repository_rig.h"
#include "task_wait.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

#include <QCoro/QCoroTask>

#include <memory>

// Paths of the back-end as the workbench uses them.
namespace PosPaths {
inline const QString base = QStringLiteral("/api/merchant/canteen/v1");
inline const QString tableCategories = base + QStringLiteral("/dining_table_categories");
inline const QString dishCategories = base + QStringLiteral("/dish_categories");
inline const QString tables = base + QStringLiteral("/dining_tables");
inline const QString dishes = base + QStringLiteral("/dishes");
inline const QString features = base + QStringLiteral("/shop_features");
// GET: held orders and a table's active order; POST: opening an order.
inline const QString orders = base + QStringLiteral("/dish_orders");
inline const QString items = base + QStringLiteral("/dish_order_items");
inline const QString payRecords = base + QStringLiteral("/dish_order_pay_records");
inline const QString currentShift = base + QStringLiteral("/shift_records/current");
inline const QString shiftRecords = base + QStringLiteral("/shift_records");
inline const QString dailyReport = base + QStringLiteral("/reports/daily");
inline QString order(qint64 id, const QString &tail = QString())
{
    return orders + u'/' + QString::number(id) + tail;
}
inline QString item(qint64 id, const QString &tail = QString())
{
    return items + u'/' + QString::number(id) + tail;
}
} // namespace PosPaths

// JSON records as the back-end sends them.
namespace PosJson {
inline QJsonObject table(qint64 id, const QString &name, const QString &status = QStringLiteral("enable"),
                         qint64 lockVersion = 1)
{
    return {{"id", id}, {"name", name}, {"status", status}, {"lock_version", lockVersion}};
}
// The record with the extra fields set over its own.
inline QJsonObject with(QJsonObject record, const QJsonObject &extra)
{
    for (auto it = extra.begin(); it != extra.end(); ++it)
        record.insert(it.key(), it.value());
    return record;
}
inline QJsonObject order(qint64 id, const QJsonObject &extra = {})
{
    return with({{"id", id},
                 {"status", "pending"},
                 {"order_type", "hall_food"},
                 {"lock_version", 5},
                 {"dining_table_id", 3},
                 {"dining_table_name", "A1"}},
                extra);
}
// count pending lines of one each: line ids 100, 101, ..., dishes 1, 2, ... named nameStem
// with the dish's number, at 11, 12, ... yuan.
inline QJsonArray pendingLines(int count, const QString &nameStem)
{
    QJsonArray items;
    for (int i = 0; i < count; ++i)
        items.append(QJsonObject{{"id", 100 + i},
                                 {"dish_id", 1 + i},
                                 {"dish_name", nameStem + QString::number(1 + i)},
                                 {"price", 11 + i},
                                 {"quantity", 1},
                                 {"status", "pending"}});
    return items;
}
inline QJsonObject dish(qint64 id, const QString &name, qint64 categoryId = 1)
{
    return {{"id", id}, {"name", name}, {"dish_category_id", categoryId}};
}
} // namespace PosJson

// A workbench over the rig's own client against a fresh fake back-end (no network monitor: online).
struct PosRig : RepositoryRig
{
    CanteenRepository catalog{&client};
    CanteenOrderRepository orders{&client};
    CanteenFeatureRepository features{&client};
    CanteenSettlementRepository settlement{&client};
    std::unique_ptr<PosNotifier> pos;

    PosRepositories repositories()
    {
        return PosRepositories{&catalog, &orders, &settlement, &features, nullptr, &session};
    }

    // Answers for one start-up load (empty lists and default features unless given).
    void queueBoot(const QJsonArray &tables = {}, const QJsonArray &dishes = {}, const QJsonArray &holds = {},
                   const FakeAnswer &features = FakeAnswer::ok(QJsonObject{}))
    {
        backend.enqueue("GET", PosPaths::tableCategories, FakeAnswer::ok(QJsonArray{}));
        backend.enqueue("GET", PosPaths::dishCategories, FakeAnswer::ok(QJsonArray{}));
        backend.enqueue("GET", PosPaths::tables, FakeAnswer::ok(tables));
        backend.enqueue("GET", PosPaths::dishes, FakeAnswer::ok(dishes));
        backend.enqueue("GET", PosPaths::features, features);
        backend.enqueue("GET", PosPaths::orders, FakeAnswer::ok(holds));
    }

    // Builds the holder (which starts its own load) and waits until the load has finished.
    PosNotifier &start()
    {
        pos = std::make_unique<PosNotifier>(repositories());
        waitBooted();
        return *pos;
    }
    // Builds the holder over the default answers, then forgets the start-up requests.
    PosNotifier &started(const QJsonArray &tables = {}, const QJsonArray &dishes = {})
    {
        queueBoot(tables, dishes);
        start();
        backend.clear();
        return *pos;
    }
    void waitBooted() { QTRY_VERIFY_WITH_TIMEOUT(!pos->state().booting && !pos->state().busy, 5000); }
    // Makes an order current as a table tap would.
    void adopt(const QJsonObject &order) { pos->tables().adoptTableOrder(DishOrder::fromJson(order)); }

    // Requests of the log as "METHOD path" lines, in order.
    QStringList log() const
    {
        QStringList out;
        for (const FakeRequest &r : backend.requests())
            out << QString::fromLatin1(r.method) + u' ' + r.path.mid(PosPaths::base.size());
        return out;
    }
};

// Runs a task of the workbench to its end (an exception fails the test).
template<typename T> T finish(QCoro::Task<T> &&task)
{
    return QCoro::waitFor(std::move(task));
}
inline void finish(QCoro::Task<> &&task)
{
    QCoro::waitFor(std::move(task));
}
