#pragma once

#include <QString>

#include <utility>

// Version names and codes as the back-end and the build write them ("1.4.0+27").

// The name before a "+" (trimmed) and the build number after it: the first run of decimal digits
// in the part after the "+", 0 when there is no such part, no digit in it, or the number is too
// long. "" gives ("", 0).
std::pair<QString, qint64> splitVersion(const QString &text);

// Compares dotted names segment by segment as QVersionNumber does (each segment counts as its
// first run of decimal digits, 0 when it has none or it is beyond the int range; a missing segment
// counts 0): 1 when a is newer, -1 when older, 0 when equal. "1.2" and "1.2.0" are equal; "1.2.10"
// is newer than "1.2.9".
int compareSemver(const QString &a, const QString &b);

// The names decide; with equal names the codes decide, but only when both are at least 1:
// otherwise (or with equal codes) 0.
int compareVersion(qint64 latestCode, const QString &latestName, qint64 currentCode, const QString &currentName);
