/*
 * Drives a voucher redemption in two steps: check() turns the typed code and source into a
 * preview, and send() redeems that preview, with the picked table when it needs one. Changing the
 * source or starting a lookup drops the preview, and without it canConfirm() is false. _sync()
 * rebuilds the table rows and emits changed(), so picks and workbench state changes reach the
 * sheet by the same path.
 */
#include "features/checkout/voucher_sheet_model.h"

#include "core/async/launch.h"
#include "core/utils/money.h"
#include "state/pos_notifier.h"
#include "state/pos_rooms.h"
#include "ui/dialog_service.h"
#include "ui/sheet_write.h"

#include <QVariantMap>

VoucherSheetModel::VoucherSheetModel(PosNotifier *pos, QObject *parent)
    : KeyedListModel(parent)
    , m_pos(pos)
    , m_rows(this, [](const Row &row) { return row.table.id; },
             {{TableIdRole, "tableId", [](const Row &row) { return row.table.id; }},
              {NameRole, "name", [](const Row &row) { return row.table.name; }},
              {PickedRole, "picked", &Row::picked}})
{
    if (pos)
        connect(pos, &PosNotifier::stateChanged, this, &VoucherSheetModel::_sync);
    _sync();
}

QVariantList VoucherSheetModel::sources()
{
    return {QVariantMap{{QStringLiteral("key"), QStringLiteral("internal")},
                        {QStringLiteral("label"), QStringLiteral("自有券")}},
            QVariantMap{{QStringLiteral("key"), QStringLiteral("meituan")},
                        {QStringLiteral("label"), QStringLiteral("美团")}},
            QVariantMap{{QStringLiteral("key"), QStringLiteral("douyin")},
                        {QStringLiteral("label"), QStringLiteral("抖音")}}};
}

QString VoucherSheetModel::itemLine(const RedemptionItem &item)
{
    return item.name + QStringLiteral(" × ") + QString::number(item.quantity) + QStringLiteral("  ¥")
           + Money::text(item.price);
}

void VoucherSheetModel::setSource(const QString &key)
{
    // Only a key that sources() offers is taken, so check() cannot be given a source without a
    // chip.
    bool known = false;
    for (const QVariant &entry : sources())
        known = known || entry.toMap().value(QStringLiteral("key")).toString() == key;
    if (!known || key == m_source)
        return;
    m_source = key;
    // The preview was for the other source; a later answer for it is not shown either.
    m_lookups.drop();
    m_preview.reset();
    _sync();
}

void VoucherSheetModel::setCodeText(const QString &text)
{
    if (SheetWrite::setText(m_codeText, text))
        emit changed();
}

bool VoucherSheetModel::busy() const
{
    return m_pos && m_pos->busy();
}

QString VoucherSheetModel::previewName() const
{
    if (!m_preview)
        return QString();
    return m_preview->templateName.isEmpty() ? QStringLiteral("券码") : m_preview->templateName;
}

QString VoucherSheetModel::previewTotal() const
{
    return m_preview ? QStringLiteral("订单金额 ¥") + Money::text(m_preview->totalFee) : QString();
}

QStringList VoucherSheetModel::itemLines() const
{
    QStringList lines;
    if (m_preview)
        for (const RedemptionItem &item : m_preview->items)
            lines << itemLine(item);
    return lines;
}

bool VoucherSheetModel::canConfirm() const
{
    // A dine-in voucher also needs a picked table. For other vouchers a pick left from before does
    // not matter, as send() leaves it out.
    return m_preview && !busy() && !m_submitting && !m_lost.blocksConfirm()
           && (!m_preview->needDiningTable || m_tableId);
}

void VoucherSheetModel::lookUp()
{
    launchTask(check(), QStringLiteral("voucher lookup"));
}

void VoucherSheetModel::pickTable(qint64 tableId)
{
    if (!m_pos)
        return;
    for (const DiningTable &table : m_pos->state().tables) {
        // The id must belong to a table the workbench holds now and that is not disabled; any
        // other id leaves the earlier pick as it was.
        if (table.id == tableId && table.status != QLatin1String("disable")) {
            m_tableId = tableId;
            _sync();
            return;
        }
    }
}

void VoucherSheetModel::confirm()
{
    if (canConfirm())
        launchTask(send(), QStringLiteral("voucher redemption"));
}

QCoro::Task<> VoucherSheetModel::check()
{
    if (!m_pos)
        co_return;
    PosNotifier *const pos = m_pos;
    // Taking a new number retires the earlier lookups: with A and then B started, A's answer fails
    // the check below and only B's becomes the preview.
    const Guard run = Guard(this).follow(m_lookups.next());
    // Cleared before the request goes out, so nothing can be confirmed until this lookup has
    // brought its own preview.
    m_preview.reset();
    m_tableId.reset();
    m_lost.clear();
    _sync();
    const QString code = m_codeText;
    const QString source = m_source;
    std::optional<std::optional<RedemptionPreview>> answer = co_await run(pos->rooms().lookupVoucher(code, source));
    if (!answer)
        co_return;
    // A lookup that found nothing leaves the preview empty, and the sheet goes on asking for a
    // lookup.
    m_preview = std::move(*answer);
    _sync();
}

QCoro::Task<> VoucherSheetModel::send()
{
    if (!m_pos || !canConfirm())
        co_return;
    QPointer<PosNotifier> pos = m_pos;
    // Copies, because a lookup can start during the write, and it resets both m_preview and
    // m_tableId.
    const RedemptionPreview preview = *m_preview;
    const std::optional<qint64> tableId = m_preview->needDiningTable ? m_tableId : std::nullopt;
    QCoro::Task<bool> write = pos->rooms().redeemVoucher(preview, tableId);
    co_await SheetWrite::run(this, &VoucherSheetModel::m_submitting, std::move(write), pos.data());
}

QCoro::Task<> VoucherSheetModel::recheck()
{
    // No read is made here. The blocked state lasts until check() clears m_lost at the next
    // lookup.
    m_lost.unreadable();
    emit changed();
    co_return;
}

void VoucherSheetModel::_sync()
{
    QList<Row> rows;
    if (m_pos)
        for (const DiningTable &table : m_pos->state().tables)
            if (table.status != QLatin1String("disable"))
                rows.append(Row{table, m_tableId == table.id});
    m_rows.set(rows);
    emit changed();
}

QCoro::Task<std::optional<bool>> showVoucherSheet(PosNotifier *pos)
{
    auto *model = new VoucherSheetModel(pos);
    co_return co_await DialogService::instance()->openSheet<bool>(model);
}
