#pragma once

#include <QString>

// Build-time configuration of the desk. The values come from CMake settings
// (CANTEEN_BASE_URL, CANTEEN_VERSION_NAME, CANTEEN_BUILD_NUMBER).
namespace AppConfig {

// Server base address of the merchant back-end; request paths are appended to it as text.
QString baseUrl();

// True when the base address points at this machine (isLocalAddress): the HTTP client then
// writes its request log to the developer log.
bool isLocal();

// Whether url's host is this machine: 127.0.0.1, localhost or ::1 (any scheme, port or path).
bool isLocalAddress(const QString &url);

// The installed version name and build number (version code).
QString versionName();
int buildNumber();

} // namespace AppConfig
