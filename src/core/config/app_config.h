#pragma once

#include <QString>

class QUrl;

// Build-time configuration of the desk. The values come from CMake settings
// (CANTEEN_BASE_URL, CANTEEN_VERSION_NAME, CANTEEN_BUILD_NUMBER).
namespace AppConfig {

// Server base address of the merchant back-end; request paths are appended to it as text.
QString baseUrl();

// True when the base address points at this machine (isLocalAddress): the HTTP client then
// writes its request log to the developer log.
bool isLocal();

// Whether url's host is this machine: the loopback addresses 127.0.0.0/8 and ::1, or localhost
// (any scheme, port or path).
bool isLocalAddress(const QString &url);
bool isLocalAddress(const QUrl &url);

// Whether a request may go to url: https anywhere, plain http only to this machine. Over plain
// http to another machine the password, the token and the payment codes would travel in clear.
bool isSafeAddress(const QUrl &url);

// The installed version name and build number (version code).
QString versionName();
int buildNumber();

} // namespace AppConfig
