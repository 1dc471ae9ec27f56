#pragma once

// The demo shop's seed as one end-to-end run wants it, written where its canteen-devserver reads it:
//
//   QJsonObject seed = DevSeed::demo();          // CANTEEN_DEVSERVER_SEED
//   DevSeed::grantCashier(seed, {"dish_order.refund"});
//   DevSeed::noNewerVersion(seed);
//   QVERIFY(DevSeed::write(path, seed));         // then CANTEEN_DEVSERVER_SEED=path

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace DevSeed {

// The seed the tests name; an empty object when it cannot be read.
inline QJsonObject demo()
{
    QFile source(qEnvironmentVariable("CANTEEN_DEVSERVER_SEED"));
    if (!source.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(source.readAll()).object();
}

// The demo cashier (the first role) may use these keys as well.
inline void grantCashier(QJsonObject &seed, const QStringList &keys)
{
    QJsonArray roles = seed.value("roles").toArray();
    QJsonObject cashier = roles.at(0).toObject();
    QJsonArray permissions = cashier.value("permissions").toArray();
    for (const QString &key : keys)
        permissions.append(key);
    cashier.insert("permissions", permissions);
    roles.replace(0, cashier);
    seed.insert("roles", roles);
}

// The shop's feature switches given set over its own.
inline void setFeatures(QJsonObject &seed, const QJsonObject &switches)
{
    QJsonObject shop = seed.value("shop").toObject();
    QJsonObject features = shop.value("features").toObject();
    for (auto it = switches.begin(); it != switches.end(); ++it)
        features.insert(it.key(), it.value());
    shop.insert("features", features);
    seed.insert("shop", shop);
}

// No newer version of the desk on offer: its prompt would cover the sheets once the clock runs.
inline void noNewerVersion(QJsonObject &seed)
{
    QJsonObject version = seed.value("app_version").toObject();
    version.insert("latest_version_name", "1.0.0+1");
    version.insert("latest_version_code", 1);
    seed.insert("app_version", version);
}

inline bool write(const QString &path, const QJsonObject &seed)
{
    QFile file(path);
    return !seed.isEmpty() && file.open(QIODevice::WriteOnly) && file.write(QJsonDocument(seed).toJson()) > 0;
}

} // namespace DevSeed
