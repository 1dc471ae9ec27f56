/*
 * Publishes the kitchen cards to QML. The constructor ties each role to its name and to the row
 * field behind it, and the list base serves them from there. Plain fields are read straight
 * through their member pointers, while the lines role goes through linesVariant, since QML cannot
 * read the fields of a plain struct inside a QList.
 */
#include "features/kitchen/kds_order_list.h"

#include <QVariantMap>

// orderId comes first as the key that tells rows apart, then again as an ordinary role. A new
// field of KdsOrderRow reaches QML only once it has an entry here.
KdsOrderList::KdsOrderList(QObject *parent)
    : KeyedListModel(parent)
    , rows(this, &KdsOrderRow::orderId,
           {{OrderIdRole, "orderId", &KdsOrderRow::orderId},
            {UrgentBorderRole, "urgentBorder", &KdsOrderRow::urgentBorder},
            {ShowNumberRole, "showNumber", &KdsOrderRow::showNumber},
            {DisplayNoRole, "displayNo", &KdsOrderRow::displayNo},
            {SourceLabelRole, "sourceLabel", &KdsOrderRow::sourceLabel},
            {PickedUpPillRole, "pickedUpPill", &KdsOrderRow::pickedUpPill},
            {ElapsedTextRole, "elapsedText", &KdsOrderRow::elapsedText},
            {ElapsedUrgentRole, "elapsedUrgent", &KdsOrderRow::elapsedUrgent},
            {RemarkTextRole, "remarkText", &KdsOrderRow::remarkText},
            {LinesRole, "lines", &KdsOrderRow::lines, &KdsOrderList::linesVariant},
            {DoneRole, "done", &KdsOrderRow::done},
            {DoneTextRole, "doneText", &KdsOrderRow::doneText},
            {ExpandedRole, "expanded", &KdsOrderRow::expanded},
            {ExpandTextRole, "expandText", &KdsOrderRow::expandText},
            {PickUpLabelRole, "pickUpLabel", &KdsOrderRow::pickUpLabel},
            {PickUpBusyRole, "pickUpBusy", &KdsOrderRow::pickUpBusy}})
{
}

// The keys are written by hand, so renaming a field does not rename what QML reads. Line order is
// kept, and no lines give an empty list.
QVariantList KdsOrderList::linesVariant(const QList<KdsLineRow> &lines)
{
    QVariantList out;
    out.reserve(lines.size());
    for (const KdsLineRow &line : lines)
        out.append(QVariantMap{
            {QStringLiteral("itemId"), line.itemId},
            {QStringLiteral("text"), line.text},
            {QStringLiteral("handedOut"), line.handedOut},
            {QStringLiteral("progressText"), line.progressText},
            {QStringLiteral("quantityText"), line.quantityText},
            {QStringLiteral("showIncrement"), line.showIncrement},
            {QStringLiteral("showPickUp"), line.showPickUp},
            {QStringLiteral("incrementLabel"), line.incrementLabel},
            {QStringLiteral("pickUpLabel"), line.pickUpLabel},
            {QStringLiteral("busy"), line.busy},
            {QStringLiteral("cooking"), line.cooking},
        });
    return out;
}
