#pragma once

#include "ui/keyed_list_model.h"

#include <QList>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// One line of a kitchen board card (KdsSheetModel::lineRow). QML reads a card's lines as a list of
// maps with these names as keys.
struct KdsLineRow
{
    qint64 itemId = 0;
    // The dish, and " · " and its options when it has any.
    QString text;
    bool handedOut = false;
    // "1/3 杯" for two cups or more on the todo tab, else "".
    QString progressText;
    QString quantityText;
    bool showIncrement = false;
    bool showPickUp = false;
    QString incrementLabel;
    QString pickUpLabel;
    // Its per-cup action is in flight.
    bool busy = false;
    bool cooking = false;

    friend bool operator==(const KdsLineRow &, const KdsLineRow &) = default;
};

// One card of the kitchen board (KdsSheetModel::orderRow); each field is a role of the same name.
struct KdsOrderRow
{
    qint64 orderId = 0;
    bool urgentBorder = false;
    bool showNumber = false;
    QString displayNo;
    QString sourceLabel;
    // "12:05 已出餐" on the done tab, else "".
    QString pickedUpPill;
    QString elapsedText;
    bool elapsedUrgent = false;
    QString remarkText;
    QList<KdsLineRow> lines;
    bool done = false;
    QString doneText;
    bool expanded = false;
    QString expandText;
    QString pickUpLabel;
    bool pickUpBusy = false;

    friend bool operator==(const KdsOrderRow &, const KdsOrderRow &) = default;
};

// The kitchen board's cards, keyed by order id: a re-read every 15 s changes the cards in place,
// so the list keeps its scroll position and the button under a finger.
class KdsOrderList : public KeyedListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Part of the kitchen board sheet's model")

public:
    enum Role {
        OrderIdRole = Qt::UserRole + 1,
        UrgentBorderRole,
        ShowNumberRole,
        DisplayNoRole,
        SourceLabelRole,
        PickedUpPillRole,
        ElapsedTextRole,
        ElapsedUrgentRole,
        RemarkTextRole,
        LinesRole,
        DoneRole,
        DoneTextRole,
        ExpandedRole,
        ExpandTextRole,
        PickUpLabelRole,
        PickUpBusyRole,
    };

    explicit KdsOrderList(QObject *parent = nullptr);

    // A card's lines as the lines role shows them: a map per line, keyed by the field names.
    static QVariantList linesVariant(const QList<KdsLineRow> &lines);

    KeyedRows<KdsOrderRow> rows;
};
