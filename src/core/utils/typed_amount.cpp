#include "core/utils/typed_amount.h"

#include <cmath>

namespace {

// "Infinity" and "inf" with an optional sign: Qt reads "inf" but not the long form.
bool namesInfinity(QString text)
{
    if (text.startsWith(QLatin1Char('+')) || text.startsWith(QLatin1Char('-')))
        text.remove(0, 1);
    return text.compare(QLatin1String("infinity"), Qt::CaseInsensitive) == 0
           || text.compare(QLatin1String("inf"), Qt::CaseInsensitive) == 0;
}

} // namespace

TypedAmount TypedAmount::read(const QString &text)
{
    TypedAmount amount;
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return amount;
    // QString::toDouble reads the C form only: a decimal point and no group separators.
    bool ok = false;
    const double number = trimmed.toDouble(&ok);
    if (ok && std::isfinite(number))
        amount.value = number;
    else
        // An out-of-range literal ("1e999") is not ok but comes back infinite.
        amount.infinite = std::isinf(number) || namesInfinity(trimmed);
    return amount;
}

bool TypedAmount::exceeds(double limit) const
{
    if (infinite)
        return true;
    return value && *value > limit + 0.001;
}

std::optional<qint64> TypedAmount::count(const QString &text)
{
    // Beyond 2^53 a double no longer holds every whole number.
    constexpr double kLargestWhole = 9007199254740992.0;
    const TypedAmount amount = read(text);
    if (!amount.value)
        return std::nullopt;
    const double number = *amount.value;
    if (number < 0 || number > kLargestWhole || std::floor(number) != number)
        return std::nullopt;
    return static_cast<qint64>(number);
}
