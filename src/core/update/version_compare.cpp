#include "core/update/version_compare.h"

#include <QStringList>
#include <QVersionNumber>

#include <limits>
#include <optional>

namespace {

bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// The first run of ASCII digits in text as a number; none when there is no digit or the run does
// not fit.
std::optional<qint64> firstNumber(const QString &text)
{
    qsizetype start = 0;
    while (start < text.size() && !isAsciiDigit(text.at(start)))
        ++start;
    if (start == text.size())
        return std::nullopt;
    qsizetype end = start;
    while (end < text.size() && isAsciiDigit(text.at(end)))
        ++end;
    bool ok = false;
    const qint64 value = text.mid(start, end - start).toLongLong(&ok, 10);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

// The name's segments as a version number, its trailing zeros dropped, so that "1.2" and "1.2.0"
// compare equal. A segment too long for a version number's segment counts 0, as one without a
// digit does.
QVersionNumber versionOf(const QString &name)
{
    QList<int> numbers;
    for (const QString &segment : name.trimmed().split(QLatin1Char('.'))) {
        const std::optional<qint64> number = firstNumber(segment);
        numbers.append(number && *number <= std::numeric_limits<int>::max() ? int(*number) : 0);
    }
    return QVersionNumber(std::move(numbers)).normalized();
}

} // namespace

std::pair<QString, qint64> splitVersion(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return {QString(), 0};
    const QStringList parts = trimmed.split(QLatin1Char('+'));
    const QString name = parts.at(0).trimmed();
    const qint64 build = parts.size() > 1 ? firstNumber(parts.at(1)).value_or(0) : 0;
    return {name, build};
}

int compareSemver(const QString &a, const QString &b)
{
    const int order = QVersionNumber::compare(versionOf(a), versionOf(b));
    return order > 0 ? 1 : (order < 0 ? -1 : 0);
}

int compareVersion(qint64 latestCode, const QString &latestName, qint64 currentCode, const QString &currentName)
{
    const int byName = compareSemver(latestName, currentName);
    if (byName != 0)
        return byName;
    if (latestCode < 1 || currentCode < 1 || latestCode == currentCode)
        return 0;
    return latestCode > currentCode ? 1 : -1;
}
