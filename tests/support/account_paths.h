#pragma once

// The back-end paths of sign-in and the shop context, written out as the back-end expects them
// (tests compare the requests against these, not against the repositories' own texts).

#include <QString>

namespace AccountPaths {
inline const QString kSessions = QStringLiteral("/api/merchant/v1/sessions");
inline const QString kLogout = QStringLiteral("/api/merchant/v1/sessions/logout");
inline const QString kProfile = QStringLiteral("/api/merchant/common/v1/admins/info");
inline const QString kShops = QStringLiteral("/api/merchant/common/v1/shops");
inline const QString kSubShops = QStringLiteral("/api/merchant/canteen/v1/sub_shops");
inline const QString kSwitchSubShop = QStringLiteral("/api/merchant/canteen/v1/sub_shops/switch");
inline const QString kSwitchShop = QStringLiteral("/api/merchant/common/v1/sessions/switch_shop");
} // namespace AccountPaths
