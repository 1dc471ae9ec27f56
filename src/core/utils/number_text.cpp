/*
 * Reads strict whole numbers from text and writes doubles as short, faithful text, both
 * independent of the locale.
 */
#include "core/utils/number_text.h"

#include <QLocale>

#include <cmath>

std::optional<qint64> parseWholeNumber(const QString &text)
{
    const qsizetype start = (text.startsWith(QLatin1Char('-')) || text.startsWith(QLatin1Char('+'))) ? 1 : 0;
    if (start == text.size())
        return std::nullopt;
    for (qsizetype i = start; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    }
    // With the form already checked, only a number beyond qint64 can still fail here, such as
    // "9223372036854775808".
    bool ok = false;
    const qint64 value = text.toLongLong(&ok, 10);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

QString numberText(double number)
{
    // The bound keeps the cast well within qint64; 1e16 is whole too but takes the other path.
    if (std::isfinite(number) && number == std::trunc(number) && std::abs(number) < 9.0e15)
        return QString::number(static_cast<qint64>(number));
    return QString::number(number, 'g', QLocale::FloatingPointShortest);
}
