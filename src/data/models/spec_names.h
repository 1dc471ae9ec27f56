#pragma once

#include <QString>

// Specification value names as the back-end sends them, separated by commas ("大份, 少辣,"), written
// for a line of an order or of the kitchen board: pieces trimmed, empty ones dropped, joined with
// " · " ("大份 · 少辣").
QString specNamesText(const QString &commaSeparated);
