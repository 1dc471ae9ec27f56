#pragma once

#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>

#include <optional>

// The signed-in account's profile: names, current shop and sub-shop, business modules and role
// permissions. Read once from the profile answer and never written back.
struct AdminSession
{
    Q_GADGET
    Q_PROPERTY(QString nickname MEMBER nickname)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QString currentShopName MEMBER currentShopName)
    Q_PROPERTY(QStringList businessModules MEMBER businessModules)
    Q_PROPERTY(QString currentSubShopName MEMBER currentSubShopName)
    Q_PROPERTY(bool isSuperAdmin MEMBER isSuperAdmin)

public:
    QString nickname;
    QString name;
    std::optional<qint64> currentShopId;
    QString currentShopName;
    QStringList businessModules;
    // None means no sub-shop is chosen.
    std::optional<qint64> currentSubShopId;
    QString currentSubShopName;
    // None means the profile carries no permission list, which allows every key.
    std::optional<QStringList> permissions;
    bool isSuperAdmin = false;

    // Ids are read strictly: an id of another JSON kind than integer or null, or a "current_shop",
    // "current_sub_shop" or "role" that is neither an object nor null, throws ModelReadError.
    static AdminSession fromJson(const QJsonObject &json);

    // A super-admin may do everything; without a permission list every key is allowed; otherwise
    // only the keys listed (an empty list refuses all).
    Q_INVOKABLE bool hasPermission(const QString &key) const;
    Q_INVOKABLE bool hasCanteen() const;
    // The name when it is set, else the nickname.
    Q_INVOKABLE QString displayName() const;

    friend bool operator==(const AdminSession &, const AdminSession &) = default;

private:
    static std::optional<QStringList> _stringList(const QJsonValue &value);
};

// A shop the account may switch to.
struct ShopOption
{
    Q_GADGET
    Q_PROPERTY(qint64 id MEMBER id)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QStringList businessModules MEMBER businessModules)

public:
    qint64 id = 0;
    QString name;
    QStringList businessModules;

    static ShopOption fromJson(const QJsonObject &json);
    Q_INVOKABLE bool hasCanteen() const;

    friend bool operator==(const ShopOption &, const ShopOption &) = default;
};

// A sub-shop (outlet) of the current shop.
struct SubShopOption
{
    Q_GADGET
    Q_PROPERTY(qint64 id MEMBER id)
    Q_PROPERTY(QString name MEMBER name)

public:
    qint64 id = 0;
    QString name;

    static SubShopOption fromJson(const QJsonObject &json);

    friend bool operator==(const SubShopOption &, const SubShopOption &) = default;
};

// The sub-shop list with the server's current choice. A default-built selection is the empty one:
// no sub-shops and no current id.
struct SubShopSelection
{
    QList<SubShopOption> subShops;
    std::optional<qint64> currentSubShopId;

    static SubShopSelection empty() { return {}; }

    friend bool operator==(const SubShopSelection &, const SubShopSelection &) = default;
};

Q_DECLARE_METATYPE(AdminSession)
Q_DECLARE_METATYPE(ShopOption)
Q_DECLARE_METATYPE(SubShopOption)
