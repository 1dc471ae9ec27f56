#pragma once

#include <QString>

#include <QtGlobal>

#include <optional>

// An amount or a rate as the cashier typed it. Every money field of the desk reads its text
// through here, so "12.5", " 12.5 ", "1e1" and "-3" read alike everywhere.
struct TypedAmount
{
    // The trimmed text as a finite decimal number (sign, decimal point and exponent allowed);
    // none for empty, unparsable or non-finite text ("NaN", "Infinity", "1e999").
    std::optional<double> value;
    // The text reads as an infinite number ("Infinity", "1e999"): no amount, but one that is
    // certainly over any limit.
    bool infinite = false;

    static TypedAmount read(const QString &text);

    // The trimmed text as a whole number of at least 0 ("3", "3.0", "1e2"); none for empty text,
    // a fraction, a negative number, one past 2^53 or anything read() finds no value in.
    static std::optional<qint64> count(const QString &text);

    // The value, or 0 for text that is no amount.
    double valueOrZero() const { return value.value_or(0.0); }
    // A value that comes to at least one fen once rounded to fen: the least the desk sends as a
    // charge (0.001 is no money).
    bool atLeastOneFen() const { return value && *value * 100.0 >= 0.5; }
    // Greater than limit by more than the 0.001 yuan the fields allow for typing.
    bool exceeds(double limit) const;
};
