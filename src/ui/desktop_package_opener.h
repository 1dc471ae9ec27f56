#pragma once

#include "core/update/package_opener.h"

// Opens an installer package with the desktop's default handler (QDesktopServices).
class DesktopPackageOpener : public PackageOpener
{
public:
    std::optional<QString> open(const QString &path) override;
};
