/*
 * Opens the QML dialog with the sub-shops as id and name maps, and turns its untyped answer into
 * one of the offered ids or none.
 */
#include "features/pos/dialogs/pick_sub_shop_dialog.h"

#include "ui/dialog_service.h"

#include <QVariantList>
#include <QVariantMap>

QCoro::Task<std::optional<qint64>> showPickSubShopDialog(QList<SubShopOption> subShops)
{
    QVariantList list;
    for (const SubShopOption &option : subShops)
        list.append(QVariantMap{{QStringLiteral("id"), option.id}, {QStringLiteral("name"), option.name}});
    const QVariantMap properties{{QStringLiteral("subShops"), list}};
    const QString type = QStringLiteral("PickSubShopDialog");
    const std::optional<QVariant> answer = co_await DialogService::instance()->open(type, properties);
    bool ok = false;
    const qint64 chosen = answer ? answer->toLongLong(&ok) : 0;
    // ok stays false without an answer, so the 0 above never counts as an id and answer is not
    // dereferenced when empty.
    if (!ok || answer->isNull())
        co_return std::nullopt;
    // An id that was not among the offered ones counts as no choice.
    for (const SubShopOption &option : subShops)
        if (option.id == chosen)
            co_return option.id;
    co_return std::nullopt;
}
