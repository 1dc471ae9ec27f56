#include "core/utils/money.h"

#include <QtNumeric>

#include <cmath>
#include <cstdlib>

namespace {

// Whether yuan × 100 is a finite amount of fen that a qint64 holds. 2^63 is exactly representable;
// anything at or beyond it does not fit. NaN fails the comparison too.
bool fitsFen(double product)
{
    constexpr double limit = 9223372036854775808.0;
    return std::abs(product) < limit;
}

} // namespace

Money Money::parse(double yuan)
{
    const double product = yuan * 100.0;
    if (!fitsFen(product))
        return Money();
    return Money(static_cast<qint64>(std::llround(product)));
}

bool Money::holds(double yuan)
{
    constexpr double limit = 4611686018427387904.0; // 2^62 fen, exactly representable
    return std::abs(yuan * 100.0) < limit;
}

std::optional<Money> Money::minus(Money other) const
{
    qint64 difference = 0;
    if (qSubOverflow(m_cents, other.m_cents, &difference))
        return std::nullopt;
    return Money(difference);
}

QString Money::text(double yuan)
{
    if (!fitsFen(yuan * 100.0))
        return QString::number(yuan, 'f', 2);
    return parse(yuan).yuan();
}

QString Money::markedText(double yuan)
{
    return QStringLiteral("¥") + text(yuan);
}

QString Money::yuan() const
{
    // From the whole fen, so no double rounding creeps into the text (a double does not hold
    // every amount of fen exactly).
    const bool negative = m_cents < 0;
    const quint64 magnitude = negative ? quint64(0) - quint64(m_cents) : quint64(m_cents);
    // The fen's digits, at least three, with the point before the last two.
    QString text = QString::number(magnitude).rightJustified(3, QLatin1Char('0'));
    text.insert(text.size() - 2, QLatin1Char('.'));
    if (negative)
        text.prepend(QLatin1Char('-'));
    return text;
}
