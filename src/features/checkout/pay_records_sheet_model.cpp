/*
 * Lists one order's payment records and revokes a hand-recorded one after a confirmation. load()
 * replaces the records and the error through _setRecords(), and _rowsChanged() derives the visible
 * rows from the records, the permission and m_deleting. Whatever changes one of these three has to
 * call it, or the buttons keep an old state. A successful revoke loads the records again instead
 * of removing the row locally.
 */
#include "features/checkout/pay_records_sheet_model.h"

#include "core/async/guard.h"
#include "core/async/launch.h"
#include "core/utils/money.h"
#include "data/permission/permissions.h"
#include "data/permission/profile_source.h"
#include "data/repositories/canteen_order_repository.h"
#include "state/pos_notifier.h"
#include "state/pos_payments.h"
#include "state/repositories.h"
#include "state/request_serial.h"
#include "ui/confirm_dialog.h"
#include "ui/dialog_service.h"
#include "ui/refused_tap.h"

#include <cmath>

namespace {

// The sign is tested before the online flag, so a negative record is a refund even when it was
// paid online: -20 with online set gives "refund". An amount of 0 is decided by the flag.
QString kindOf(const DishOrderPayRecord &record)
{
    if (record.amount < 0)
        return QStringLiteral("refund");
    return record.online ? QStringLiteral("online") : QStringLiteral("manual");
}

} // namespace

PayRecordsSheetModel::PayRecordsSheetModel(PosNotifier *pos, CanteenOrderRepository *orders, ProfileSource *profiles,
                                           qint64 orderId, QString subtitle, QObject *parent)
    : KeyedListModel(parent)
    , m_pos(pos)
    , m_orders(orders)
    , m_profiles(profiles ? profiles : currentProfileSource())
    , m_orderId(orderId)
    , m_subtitle(std::move(subtitle))
    , m_rows(this, [](const Row &row) { return row.record.id; },
             {{AmountLineRole, "amountLine", [](const Row &row) { return amountLine(row.record); }},
              {TimeRole, "time", [](const Row &row) { return row.record.createdAt; }},
              {KindRole, "kind", [](const Row &row) { return kindOf(row.record); }},
              {RevokeEnabledRole, "revokeEnabled", &Row::revokeEnabled},
              {TooltipRole, "tooltip", &Row::tooltip},
              {RefusalRole, "refusal", &Row::refusal}})
{
    // Buttons and refusal texts depend on the permission, so a changed profile rebuilds the rows
    // while the sheet is open.
    if (m_profiles)
        connect(m_profiles, &ProfileSource::profileChanged, this, &PayRecordsSheetModel::_rowsChanged);
}

bool PayRecordsSheetModel::allowed() const
{
    return adminCan(m_profiles ? m_profiles->profile() : std::nullopt, kPermission);
}

QString PayRecordsSheetModel::amountLine(const DishOrderPayRecord &record)
{
    // std::abs of -0.0 is 0.0: a negative zero shows as 0.00.
    const QString amount = Money::text(std::abs(record.amount) + 0.0);
    return (record.amount < 0 ? QStringLiteral("-¥") : QStringLiteral("¥")) + amount + QStringLiteral(" · ")
           + record.methodZh();
}

void PayRecordsSheetModel::_rowsChanged()
{
    const bool allowed = this->allowed();
    QList<Row> rows;
    for (const DishOrderPayRecord &record : m_records.value_or(QList<DishOrderPayRecord>())) {
        // The button needs a manual record, the permission and no revoke under way. While a revoke
        // runs, a permitted manual row goes grey with both texts empty.
        Row row{record, kindOf(record) == QLatin1String("manual") && allowed && !m_deleting, QString(), QString()};
        // An online payment gets a tooltip but no refusal, because its lock does not come from the
        // account; a missing permission fills both.
        if (kindOf(record) == QLatin1String("online"))
            row.tooltip =
                QStringLiteral("线上扫码收款不能撤销（撤销只是账上少一笔，钱不会退回顾客）。请用「退款」原路退回。");
        else if (kindOf(record) == QLatin1String("manual") && !allowed)
            row.tooltip = row.refusal = permissionLockReason(kPermission);
        rows.append(std::move(row));
    }
    m_rows.set(std::move(rows));
}

void PayRecordsSheetModel::_setRecords(QList<DishOrderPayRecord> records, std::optional<QString> error)
{
    m_records = std::move(records);
    m_error = std::move(error);
    // The rows are set before changed() goes out, so a listener that reads loading or empty finds
    // the list already in step.
    _rowsChanged();
    emit changed();
}

void PayRecordsSheetModel::reload()
{
    launchTask(load(), QStringLiteral("payment records"));
}

QCoro::Task<> PayRecordsSheetModel::load()
{
    // A refusal or an unreadable answer is shown in place of the records.
    const ReadAnswer<QList<DishOrderPayRecord>> answer =
        co_await awaitRead(Guard(this), m_orders->payRecords(m_orderId));
    if (answer.dropped())
        co_return;
    answer.rethrow();
    // Without a value the records become an empty list rather than staying unset. That ends the
    // loading state, and an error set with it keeps empty() false, so a failed read does not look
    // like an order without payments.
    _setRecords(answer.value.value_or(QList<DishOrderPayRecord>()), answer.toast());
}

void PayRecordsSheetModel::revoke(int row)
{
    // The index comes from QML and may be out of date, hence the range check. The record is passed
    // by value because a reload can replace the rows while the revoke waits.
    if (row >= 0 && row < m_rows.size())
        launchTask(revokeRecord(m_rows.at(row).record), QStringLiteral("payment record revoke"));
}

QCoro::Task<> PayRecordsSheetModel::revokeRecord(DishOrderPayRecord record)
{
    if (m_deleting || kindOf(record) != QLatin1String("manual") || !m_pos)
        co_return;
    if (!allowed()) {
        const QString reason = permissionLockReason(kPermission);
        RefusedTap::instance()->say(reason);
        emit refused(reason);
        co_return;
    }
    const Guard run(this);
    const QString message = QStringLiteral("将删除 ¥%1（%2）这笔收款记录，本单已收金额会相应减少。")
                                .arg(Money::text(record.amount), record.methodZh());
    ConfirmOptions options;
    options.confirmText = QStringLiteral("撤销");
    options.danger = true;
    const QString title = QStringLiteral("撤销这笔收款");
    const std::optional<bool> yes = co_await run(showConfirmDialog(title, message, options));
    // Tested again because the dialog may have been open for long. m_deleting is set after the
    // confirmation, so two open dialogs could otherwise both send a revoke.
    if (!yes || !*yes || !m_pos || m_deleting)
        co_return;
    m_deleting = true;
    emit changed();
    _rowsChanged();
    bool revoked = false;
    try {
        const std::optional<bool> answer = co_await run(m_pos->payments().deletePayRecord(m_orderId, record.id));
        // An empty answer leaves at once without touching a member; a false one goes on and
        // releases the buttons.
        if (!answer)
            co_return;
        revoked = *answer;
    } catch (...) {
        // Not revoked: the records stay as they are, on a sheet still there.
        if (!run.holds())
            co_return;
    }
    // Reached after success, a false answer and a caught exception alike; otherwise the revoke
    // buttons would stay grey as long as the sheet is open.
    m_deleting = false;
    emit changed();
    _rowsChanged();
    if (revoked)
        co_await load();
}

QString PayRecordsSheetModel::subtitleFor(const DishOrder &order)
{
    const QString place = order.diningTableName.isEmpty() ? QStringLiteral("订单") : order.diningTableName;
    return place + QStringLiteral(" · 已收 ¥") + Money::text(order.paidAmount);
}

QCoro::Task<> showPayRecordsSheet(PosNotifier *pos, qint64 orderId, QString subtitle, CanteenOrderRepository *orders)
{
    auto *model = new PayRecordsSheetModel(pos, orders ? orders : canteenOrderRepositoryProvider(), nullptr, orderId,
                                           std::move(subtitle));
    // Launched, not awaited, so the sheet can open and show its loading state meanwhile.
    model->reload();
    co_await DialogService::instance()->openSheet<bool>(model);
}
