#pragma once

#include "features/reports/settlement_summary_rows.h"
#include "ui/keyed_list_model.h"

#include <QtQml/qqmlregistration.h>

// The rows of one settlement summary as SettlementSummaryView draws them, kept by label so that a
// re-read of the same figures changes only the values that moved.
class SummaryRowsModel : public KeyedListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the report and shift sheets")
public:
    enum Role {
        LabelRole = Qt::UserRole + 1,
        ValueRole,
        ToneRole,
        EmphasisRole,
        HeadingRole,
    };

    explicit SummaryRowsModel(QObject *parent = nullptr)
        : KeyedListModel(parent)
        , rows(this, &SummaryRow::label,
               {{LabelRole, "label", &SummaryRow::label},
                {ValueRole, "value", &SummaryRow::value},
                {ToneRole, "tone", &SummaryRow::tone},
                {EmphasisRole, "emphasis", &SummaryRow::emphasis},
                {HeadingRole, "heading", &SummaryRow::heading}})
    {
    }

    KeyedRows<SummaryRow, QString> rows;
};

// One three-column row of the daily report (an order type or a shift): a label, a small grey middle
// text and a bold right text in its tone (Plain, Muted, Positive or Error).
struct ReportRow
{
    // The order type, or "#" and the shift id.
    QString key;
    QString label;
    QString middle;
    QString right;
    Tone::Value tone = Tone::Plain;
    friend bool operator==(const ReportRow &, const ReportRow &) = default;
};

class ReportRowsModel : public KeyedListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the daily report sheet")
public:
    enum Role {
        LabelRole = Qt::UserRole + 1,
        MiddleRole,
        RightRole,
        ToneRole,
    };

    explicit ReportRowsModel(QObject *parent = nullptr)
        : KeyedListModel(parent)
        , rows(this, &ReportRow::key,
               {{LabelRole, "label", &ReportRow::label},
                {MiddleRole, "middle", &ReportRow::middle},
                {RightRole, "rightText", &ReportRow::right},
                {ToneRole, "tone", &ReportRow::tone}})
    {
    }

    KeyedRows<ReportRow, QString> rows;
};
