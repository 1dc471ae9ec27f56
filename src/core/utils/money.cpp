#include "core/utils/money.h"

#include <cmath>
#include <cstdlib>

Money Money::parse(double yuan)
{
    const double product = yuan * 100.0;
    // 2^63 is exactly representable; anything at or beyond it does not fit a qint64.
    constexpr double limit = 9223372036854775808.0;
    if (!std::isfinite(product) || std::abs(product) >= limit)
        return Money();
    return Money(static_cast<qint64>(std::llround(product)));
}

QString Money::yuan() const
{
    // Integer arithmetic, so no double rounding creeps into the text.
    const bool negative = m_cents < 0;
    const quint64 magnitude = negative ? quint64(0) - quint64(m_cents) : quint64(m_cents);
    QString text = QString::number(magnitude / 100) + QLatin1Char('.')
                   + QStringLiteral("%1").arg(magnitude % 100, 2, 10, QLatin1Char('0'));
    return negative ? QLatin1Char('-') + text : text;
}
