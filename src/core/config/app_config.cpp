#include "core/config/app_config.h"

#include "build_config.h"

namespace AppConfig {

QString baseUrl()
{
    return QStringLiteral(CANTEEN_BASE_URL);
}

bool isLocal()
{
    const QString url = baseUrl();
    return url.contains(QLatin1String("127.0.0.1")) || url.contains(QLatin1String("localhost"));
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
