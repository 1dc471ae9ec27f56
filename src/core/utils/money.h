#pragma once

#include <QString>
#include <QtGlobal>

// An amount in whole fen (1/100 yuan) with its two-decimal text form.
class Money
{
public:
    constexpr Money() = default;
    constexpr explicit Money(qint64 cents)
        : m_cents(cents)
    {
    }

    // From a yuan amount: yuan × 100 rounded to the nearest fen on the double product, halves
    // away from zero (0.125 gives 13 fen, 1.005 gives 100 because the product lies under 100.5).
    // A value that is not a finite amount of fen (NaN, infinities, beyond the range of qint64)
    // gives 0 rather than an undefined conversion.
    static Money parse(double yuan);

    constexpr qint64 cents() const { return m_cents; }

    // cents / 100 with exactly two decimals: 1250 fen is "12.50", -300 fen is "-3.00".
    QString yuan() const;

    constexpr Money operator-(Money other) const { return Money(m_cents - other.m_cents); }
    friend constexpr bool operator==(Money, Money) = default;

private:
    qint64 m_cents = 0;
};
