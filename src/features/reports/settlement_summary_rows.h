#pragma once

#include "data/models/settlement_summary.h"
#include "ui/tone.h"

#include <QList>
#include <QString>

// One line of a settlement summary as the report and shift sheets show it: a label at the left and
// a value at the right, or a section heading (drawn with a gap above it).
struct SummaryRow
{
    QString label;
    QString value;
    // The value's colour: Plain, Muted, Positive or Error.
    Tone::Value tone = Tone::Plain;
    // Larger, bold value.
    bool emphasis = false;
    // A section heading: only the label, small, bold and grey.
    bool heading = false;

    friend bool operator==(const SummaryRow &, const SummaryRow &) = default;
};

// The rows of a day's or a shift's figures, in the order the cashier reads them: the four totals,
// then refunds, room charges, returns and reductions when there were any, the amount per payment
// method, and with showCash the cash drawer (only when the back-end sent an expected cash figure).
QList<SummaryRow> summaryRows(const SettlementSummary &summary, bool showCash);
