#include "core/update/version_compare.h"

#include <QStringList>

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

QList<qint64> segments(const QString &name)
{
    QList<qint64> numbers;
    for (const QString &segment : name.trimmed().split(QLatin1Char('.')))
        numbers.append(firstNumber(segment).value_or(0));
    return numbers;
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
    const QList<qint64> left = segments(a);
    const QList<qint64> right = segments(b);
    const qsizetype count = std::max(left.size(), right.size());
    for (qsizetype i = 0; i < count; ++i) {
        const qint64 x = i < left.size() ? left.at(i) : 0;
        const qint64 y = i < right.size() ? right.at(i) : 0;
        if (x != y)
            return x > y ? 1 : -1;
    }
    return 0;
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
