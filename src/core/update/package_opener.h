#pragma once

#include <QString>

#include <optional>

// Opens a downloaded installer package with the system's default handler, where the host offers
// no installer channel (the desktop builds). The implementation needs the GUI toolkit and lives
// with the views (ui/desktop_package_opener.h); the update service is given one.
class PackageOpener
{
public:
    virtual ~PackageOpener() = default;

    // Hands the file to the system. None on success, else the reason it failed, in words the
    // cashier can read.
    virtual std::optional<QString> open(const QString &path) = 0;
};
