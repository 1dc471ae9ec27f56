/*
 * Hands an existing file to the desktop and returns an error text to show, or nothing once the
 * desktop accepts it.
 */
#include "ui/desktop_package_opener.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

std::optional<QString> DesktopPackageOpener::open(const QString &path)
{
    if (!QFileInfo::exists(path))
        return QStringLiteral("安装包不存在");
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
        return QStringLiteral("系统没有可以打开安装包的程序");
    return std::nullopt;
}
