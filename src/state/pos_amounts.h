#pragma once

// Internal to the workbench's operation files: how the desk judges and writes amounts.

#include "data/models/json_read.h"

#include <QJsonValue>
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

// An amount as an answer map gives it, with two decimals: a number as it is, else the number its
// text gives; a text that is no number (or not a finite one) counts as 0.
inline QString answerYuan(const QJsonValue &value)
{
    const double amount = JsonRead::toMoney(value);
    return JsonRead::twoDecimals(std::isfinite(amount) ? amount : 0.0);
}

} // namespace PosAmounts
