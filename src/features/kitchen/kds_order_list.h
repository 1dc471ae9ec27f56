#pragma once

#include "ui/keyed_list_model.h"

#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

// The kitchen board's cards, keyed by order id: a re-read every 15 s changes the cards in place,
// so the list keeps its scroll position and the button under a finger. Each key of a row
// (KdsSheetModel::orderRow) is a role of the same name.
class KdsOrderList : public KeyedListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Part of the kitchen board sheet's model")

public:
    explicit KdsOrderList(QObject *parent = nullptr);

    KeyedRows<QVariantMap> rows;
};
