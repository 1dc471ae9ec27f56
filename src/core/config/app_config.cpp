#include "core/config/app_config.h"

#include "build_config.h"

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
    // The host itself, not a text somewhere in the address: "localhost.example.com" and
    // "127.0.0.1.nip.io" are hosts on the internet.
    const QUrl parsed(url, QUrl::StrictMode);
    if (!parsed.isValid())
        return false;
    const QString host = parsed.host(QUrl::FullyDecoded).toLower();
    return host == QLatin1String("127.0.0.1") || host == QLatin1String("localhost") || host == QLatin1String("::1");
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
