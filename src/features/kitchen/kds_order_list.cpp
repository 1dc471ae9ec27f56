#include "features/kitchen/kds_order_list.h"

namespace {

const QList<QByteArray> kRoles = {"orderId",     "urgentBorder", "showNumber",  "displayNo",
                                  "sourceLabel", "pickedUpPill", "elapsedText", "elapsedUrgent",
                                  "remarkText",  "lines",        "done",        "doneText",
                                  "expanded",    "expandText",   "pickUpLabel", "pickUpBusy"};

KeyedRows<QVariantMap>::Roles roles()
{
    KeyedRows<QVariantMap>::Roles list;
    for (int i = 0; i < kRoles.size(); ++i) {
        const QString key = QString::fromLatin1(kRoles.at(i));
        list.append(KeyedRole<QVariantMap>(Qt::UserRole + 1 + i, kRoles.at(i),
                                           [key](const QVariantMap &row) { return row.value(key); }));
    }
    return list;
}

} // namespace

KdsOrderList::KdsOrderList(QObject *parent)
    : KeyedListModel(parent)
    , rows(
          this, [](const QVariantMap &row) { return row.value(QStringLiteral("orderId")).toLongLong(); }, roles())
{
}
