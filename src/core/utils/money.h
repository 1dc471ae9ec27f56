#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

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

    // Whether a yuan amount lies within what the desk holds: under 2^62 fen (about 4.6e16 yuan)
    // either way, so that the sum or the difference of any two such amounts still fits in fen.
    // NaN and infinities are not held.
    static bool holds(double yuan);

    constexpr qint64 cents() const { return m_cents; }

    // cents / 100 with exactly two decimals: 1250 fen is "12.50", -300 fen is "-3.00".
    QString yuan() const;

    // The desk's text for a yuan amount as the records hold it (a double): rounded to fen as parse
    // does, then written as yuan() writes it (0.125 gives "0.13", 1.005 gives "1.00", 0.015 gives
    // "0.02" as the order pane's totals round it, where formatting the binary value would show
    // 0.01). An amount that is not finite or is past what fen can hold (2^63 fen) is written as it
    // is ("nan", "inf", "100000000000000000.00") rather than passing for 0.00 as parse would make it.
    static QString text(double yuan);
    // The same text after the yuan mark: 12.5 gives "¥12.50"; a negative amount keeps its sign after
    // the mark ("¥-3.00").
    static QString markedText(double yuan);

    // The difference in fen, checked: none when it leaves what a qint64 holds, never a wrapped or
    // undefined result.
    std::optional<Money> minus(Money other) const;
    friend constexpr bool operator==(Money, Money) = default;

private:
    qint64 m_cents = 0;
};
