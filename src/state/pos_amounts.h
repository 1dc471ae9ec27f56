#pragma once

// Internal to the workbench's operation files: how the desk judges and writes amounts.

#include "data/models/json_read.h"

#include <QString>

#include <cmath>

namespace PosAmounts {

// Whether the amount comes to at least one fen once rounded to fen (halves away from zero), so a
// residue such as 1e-12 is no money; a figure that is not a number is none.
inline bool atLeastOneFen(double yuan)
{
    return yuan * 100.0 >= 0.5;
}

// Whether the amount, rounded to fen, is below zero; a figure that is not a number is not.
inline bool belowZero(double yuan)
{
    return yuan * 100.0 <= -0.5;
}

// An amount the cashier entered that can be sent: a finite number of at least one fen.
inline bool enteredAmountOk(double yuan)
{
    return std::isfinite(yuan) && atLeastOneFen(yuan);
}

} // namespace PosAmounts
