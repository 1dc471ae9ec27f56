/*
 * Reads the profile answer and the shop and sub-shop options into value structs, and answers
 * permission and module questions from the stored fields. AdminSession::fromJson() checks the
 * nested objects first, so one of a wrong kind throws before a session is filled. The current shop
 * and sub-shop ids may be absent and stay optional, while the options carry plain ids.
 */
#include "data/models/admin_session.h"

#include "data/models/json_read.h"

namespace {

const QString kCanteenModule = QStringLiteral("canteen");

} // namespace

AdminSession AdminSession::fromJson(const QJsonObject &json)
{
    using namespace JsonRead;
    // The profile's own id and the role are not kept, but a wrong kind still marks a broken answer.
    toStrictOptionalInt(json.value(QLatin1String("id")), QStringLiteral("id"));
    requiredObject(json.value(QLatin1String("role")), QStringLiteral("role"));
    const QJsonObject shop = requiredObject(json.value(QLatin1String("current_shop")), QStringLiteral("current_shop"));
    const QJsonObject subShop =
        requiredObject(json.value(QLatin1String("current_sub_shop")), QStringLiteral("current_sub_shop"));

    AdminSession session;
    session.nickname = toText(json.value(QLatin1String("nickname")));
    session.name = toText(json.value(QLatin1String("name")));
    session.currentShopId = toStrictOptionalInt(shop.value(QLatin1String("id")), QStringLiteral("current_shop.id"));
    session.currentShopName = toText(shop.value(QLatin1String("name")));
    session.businessModules = toTextList(shop.value(QLatin1String("business_modules")));
    session.currentSubShopId =
        toStrictOptionalInt(subShop.value(QLatin1String("id")), QStringLiteral("current_sub_shop.id"));
    session.currentSubShopName = toText(subShop.value(QLatin1String("name")));
    session.permissions = _stringList(json.value(QLatin1String("permissions")));
    session.isSuperAdmin = toFlag(json.value(QLatin1String("is_super_admin")));
    return session;
}

// Keeps "no list" apart from "empty list", because hasPermission() treats them in opposite ways: a
// missing or null value gives none, which allows every key, while [] gives an empty list, which
// refuses every key to all but a super-admin.
std::optional<QStringList> AdminSession::_stringList(const QJsonValue &value)
{
    if (!value.isArray())
        return std::nullopt;
    return JsonRead::toTextList(value);
}

bool AdminSession::hasPermission(const QString &key) const
{
    // Tests whether the optional holds a list, not whether the list is empty. It has to come
    // before the dereference below, which needs a list to be there.
    if (isSuperAdmin || !permissions)
        return true;
    return permissions->contains(key);
}

bool AdminSession::hasCanteen() const
{
    return businessModules.contains(kCanteenModule);
}

// Only an empty name gives way to the nickname; the name is not trimmed here.
QString AdminSession::displayName() const
{
    return name.isEmpty() ? nickname : name;
}

ShopOption ShopOption::fromJson(const QJsonObject &json)
{
    using namespace JsonRead;
    ShopOption shop;
    shop.id = toInt(json.value(QLatin1String("id")));
    shop.name = toText(json.value(QLatin1String("name")));
    shop.businessModules = toTextList(json.value(QLatin1String("business_modules")));
    return shop;
}

bool ShopOption::hasCanteen() const
{
    return businessModules.contains(kCanteenModule);
}

SubShopOption SubShopOption::fromJson(const QJsonObject &json)
{
    using namespace JsonRead;
    SubShopOption subShop;
    subShop.id = toInt(json.value(QLatin1String("id")));
    subShop.name = toText(json.value(QLatin1String("name")));
    return subShop;
}
