#include "core/update/update_info.h"

#include "core/update/version_compare.h"
#include "core/utils/number_text.h"

#include <QJsonValue>

#include <cmath>
#include <limits>

namespace {

// A value's text with surrounding blanks removed; none when missing, null or blank.
std::optional<QString> textOf(const QJsonValue &value)
{
    QString text;
    switch (value.type()) {
    case QJsonValue::String: text = value.toString(); break;
    case QJsonValue::Double: text = numberText(value.toDouble()); break;
    case QJsonValue::Bool: text = value.toBool() ? QStringLiteral("true") : QStringLiteral("false"); break;
    default: return std::nullopt;
    }
    text = text.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

// An integer: a JSON number (truncated), or a trimmed text of a whole decimal number; none
// otherwise.
std::optional<qint64> integerOf(const QJsonValue &value)
{
    if (value.isDouble()) {
        const double number = std::trunc(value.toDouble());
        if (!std::isfinite(number) || number < double(std::numeric_limits<qint64>::min())
            || number >= double(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return qint64(number);
    }
    if (value.isString())
        return parseWholeNumber(value.toString().trimmed());
    return std::nullopt;
}

} // namespace

QString megabytesText(qint64 bytes)
{
    return QString::number(double(bytes) / 1024.0 / 1024.0, 'f', 1) + QStringLiteral("MB");
}

QString UpdateInfo::fileSizeLabel() const
{
    return fileSize < 1 ? QString() : megabytesText(fileSize);
}

QString versionLabel(const QString &name, qint64 build)
{
    return build >= 1 ? QStringLiteral("%1(%2)").arg(name).arg(build) : name;
}

QString UpdateCheckResult::currentLabel() const
{
    return versionLabel(currentName, currentCode);
}

std::optional<UpdateInfo> parseUpdateResponse(const QJsonObject &body, qint64 currentCode, const QString &currentName)
{
    const QJsonObject data = body.value(QLatin1String("data")).toObject();

    const QString latest = textOf(data.value(QLatin1String("latest_version_name")))
                               .value_or(textOf(body.value(QLatin1String("latest"))).value_or(QString()));
    if (latest.isEmpty())
        return std::nullopt;
    const auto [name, build] = splitVersion(latest);
    if (name.isEmpty())
        return std::nullopt;
    const qint64 code = integerOf(data.value(QLatin1String("latest_version_code"))).value_or(build);

    // "has_update" false keeps even a newer version back; true never makes an offer of the same or
    // an older one (a forced one would hold the counter for nothing): the offer must be newer, and
    // where both codes are known, its code above the installed one.
    const QJsonValue hasUpdate = data.value(QLatin1String("has_update"));
    if (hasUpdate.isBool() && !hasUpdate.toBool())
        return std::nullopt;
    if (compareVersion(code, name, currentCode, currentName) <= 0)
        return std::nullopt;
    if (code >= 1 && currentCode >= 1 && code <= currentCode)
        return std::nullopt;

    const QString url = textOf(data.value(QLatin1String("download_url")))
                            .value_or(textOf(body.value(QLatin1String("url"))).value_or(QString()));
    if (url.isEmpty())
        return std::nullopt;

    const qint64 minimum = integerOf(data.value(QLatin1String("min_supported_version_code"))).value_or(0);
    const bool force = data.value(QLatin1String("force_update")) == QJsonValue(true)
                       || body.value(QLatin1String("force_update")) == QJsonValue(true)
                       || (minimum > 0 && currentCode > 0 && currentCode < minimum);

    UpdateInfo info;
    info.versionName = name;
    info.versionCode = code;
    info.force = force;
    info.downloadUrl = url;
    info.changelog = textOf(data.value(QLatin1String("changelog"))).value_or(QString());
    info.fileSize = integerOf(data.value(QLatin1String("file_size"))).value_or(0);
    info.md5 = textOf(data.value(QLatin1String("md5"))).value_or(QString()).toLower();
    info.sha256 = textOf(data.value(QLatin1String("sha256"))).value_or(QString()).toLower();
    return info;
}
