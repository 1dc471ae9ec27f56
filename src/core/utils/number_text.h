#pragma once

#include <QString>

#include <optional>

// Numbers written as text: stored values, build numbers, numbers the back-end sends as text.

// A whole decimal number: an optional leading "+" or "-" and ASCII digits only, nothing around
// them; none for anything else (empty, blanks, fractions, letters, full-width digits) and for a
// number beyond qint64.
std::optional<qint64> parseWholeNumber(const QString &text);

// A JSON number as text: a whole number below 9e15 in plain decimal ("12", "-3"), any other in
// the shortest form that reads back as the same double ("12.5", "1e+16").
QString numberText(double number);
