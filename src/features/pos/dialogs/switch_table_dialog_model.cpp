/*
 * Lets the user pick another table from a sheet and gives back the whole record of the chosen one.
 * The model is filled before the dialog service opens it, and the sheet answers with just an id.
 * The offer() filter both builds the rows and checks that id afterwards, so the two uses must get
 * the same tables and current id.
 */
#include "features/pos/dialogs/switch_table_dialog_model.h"

#include "ui/dialog_service.h"

#include <QVariantMap>

QCoro::Task<std::optional<DiningTable>> showSwitchTableDialog(std::optional<qint64> currentTableId,
                                                              QList<DiningTable> tables)
{
    auto *model = new SwitchTableDialogModel;
    model->setTables(tables, currentTableId);
    const std::optional<qint64> chosen = co_await DialogService::instance()->openSheet<qint64>(model);
    if (!chosen)
        co_return std::nullopt;
    // Only a table that was offered.
    for (const DiningTable &table : SwitchTableDialogModel::offer(tables, currentTableId))
        if (table.id == *chosen)
            co_return table;
    // An id that matches nothing in the offer ends like a dismissal.
    co_return std::nullopt;
}

QVariantList SwitchTableDialogModel::tablesValue() const
{
    QVariantList list;
    for (const DiningTable &table : m_tables)
        list.append(QVariant::fromValue(table));
    return list;
}

QVariant SwitchTableDialogModel::currentTableIdValue() const
{
    return m_currentTableId ? QVariant(*m_currentTableId) : QVariant();
}

void SwitchTableDialogModel::setTables(QList<DiningTable> tables, std::optional<qint64> currentTableId)
{
    m_tables = std::move(tables);
    m_currentTableId = currentTableId;
    emit changed();
}

// Without a current id the status alone decides. With tables 4 and 7 enabled and 4 current, just 7
// remains.
QList<DiningTable> SwitchTableDialogModel::offer(const QList<DiningTable> &tables, std::optional<qint64> currentTableId)
{
    QList<DiningTable> offered;
    for (const DiningTable &table : tables)
        if (table.status == QLatin1String("enable") && (!currentTableId || table.id != *currentTableId))
            offered.append(table);
    return offered;
}

QVariantList SwitchTableDialogModel::offeredValue() const
{
    QVariantList list;
    for (const DiningTable &table : offer(m_tables, m_currentTableId))
        list.append(QVariantMap{{QStringLiteral("id"), table.id}, {QStringLiteral("name"), table.name}});
    return list;
}
