#pragma once

#include <QString>

#include <optional>

// Numbers written as text: stored values, build numbers, numbers the back-end sends as text.

// A whole decimal number: an optional leading "+" or "-" and ASCII digits only, nothing around
// them; none for anything else (empty, blanks, fractions, letters, full-width digits) and for a
// number beyond qint64.
std::optional<qint64> parseWholeNumber(const QString &text);
