#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

// A newer version that the back-end offers.
struct UpdateInfo
{
    QString versionName; // without the part after a "+"
    qint64 versionCode = 0;
    bool force = false;
    QString downloadUrl; // never empty
    QString changelog; // "" when none
    qint64 fileSize = 0; // bytes; 0 when not given
    QString md5; // lower-case hexadecimal, or ""
    QString sha256; // lower-case hexadecimal, or ""

    // "" when the size is not given, else megabytes with one decimal: "12.5MB".
    QString fileSizeLabel() const;

    bool operator==(const UpdateInfo &) const = default;
};

// What a version check found.
struct UpdateCheckResult
{
    std::optional<UpdateInfo> info; // none when nothing is offered
    bool failed = false; // the check itself failed
    QString currentName; // installed version name
    qint64 currentCode = 0; // installed build number, 0 when unreadable

    // "1.2.0", or "1.2.0(25)" when the build number is at least 1.
    QString currentLabel() const;
};

// The installed version's label: the name, followed by "(<build>)" when build ≥ 1.
QString versionLabel(const QString &name, qint64 build);

// Megabytes with one decimal followed by "MB" (1572864 -> "1.5MB").
QString megabytesText(qint64 bytes);

// The offer in a version-check answer, or none. The answer's "data" object carries the fields
// ("latest_version_name", "latest_version_code", "has_update", "download_url",
// "min_supported_version_code", "force_update", "changelog", "file_size", "md5", "sha256"); an
// older answer form puts "latest", "url" and "force_update" at the top level. Only a newer version
// is an offer (compareVersion, and a code above the installed one where both are known), whatever
// "has_update" says; "has_update" false suppresses even a newer one.
std::optional<UpdateInfo> parseUpdateResponse(const QJsonObject &body, qint64 currentCode, const QString &currentName);
