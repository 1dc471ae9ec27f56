/*
 * Hands out the values fixed at build time and decides which addresses count as this machine, and
 * so which may be used over plain http.
 */
#include "core/config/app_config.h"

#include "build_config.h"

#include <QHostAddress>
#include <QUrl>

namespace AppConfig {

QString baseUrl()
{
    return QStringLiteral(CANTEEN_BASE_URL);
}

bool isLocal()
{
    return isLocalAddress(baseUrl());
}

bool isLocalAddress(const QString &url)
{
    // Strict parsing makes a malformed address invalid, and so not local, where tolerant parsing
    // would try to repair it.
    return isLocalAddress(QUrl(url, QUrl::StrictMode));
}

bool isLocalAddress(const QUrl &url)
{
    // The host itself, not a text somewhere in the address: "localhost.example.com" and
    // "127.0.0.1.nip.io" are hosts on the internet.
    if (!url.isValid())
        return false;
    const QString host = url.host(QUrl::FullyDecoded).toLower();
    if (host == QLatin1String("localhost"))
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

bool isSafeAddress(const QUrl &url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("https") || (scheme == QLatin1String("http") && isLocalAddress(url));
}

QString versionName()
{
    return QStringLiteral(CANTEEN_VERSION_NAME);
}

int buildNumber()
{
    return QStringLiteral(CANTEEN_BUILD_NUMBER).toInt();
}

} // namespace AppConfig
