#include "features/checkout/pay_records_sheet_model.h"

#include "core/api/api_exception.h"
#include "core/async/launch.h"
#include "core/permission/permissions.h"
#include "core/permission/profile_source.h"
#include "data/models/json_read.h"
#include "data/repositories/canteen_order_repository.h"
#include "state/pos_notifier.h"
#include "state/repositories.h"
#include "ui/confirm_dialog.h"
#include "ui/dialog_service.h"
#include "ui/snack_bar_service.h"

#include <cmath>

namespace {

QString kindOf(const DishOrderPayRecord &record)
{
    if (record.amount < 0)
        return QStringLiteral("refund");
    return record.online ? QStringLiteral("online") : QStringLiteral("manual");
}

} // namespace

PayRecordsSheetModel::PayRecordsSheetModel(PosNotifier *pos, CanteenOrderRepository *orders, ProfileSource *profiles,
                                           qint64 orderId, QString subtitle, QObject *parent)
    : QAbstractListModel(parent)
    , m_pos(pos)
    , m_orders(orders)
    , m_profiles(profiles ? profiles : currentProfileSource())
    , m_orderId(orderId)
    , m_subtitle(std::move(subtitle))
{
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
    const QString amount = JsonRead::twoDecimals(std::abs(record.amount) + 0.0);
    return (record.amount < 0 ? QStringLiteral("-¥") : QStringLiteral("¥")) + amount + QStringLiteral(" · ")
           + record.methodZh();
}

int PayRecordsSheetModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() || !m_records ? 0 : int(m_records->size());
}

QVariant PayRecordsSheetModel::data(const QModelIndex &index, int role) const
{
    if (!m_records || !index.isValid() || index.row() >= m_records->size())
        return {};
    const DishOrderPayRecord &record = m_records->at(index.row());
    switch (role) {
    case AmountLineRole: return amountLine(record);
    case TimeRole: return record.createdAt;
    case KindRole: return kindOf(record);
    case RevokeEnabledRole: return kindOf(record) == QLatin1String("manual") && allowed() && !m_deleting;
    case TooltipRole:
        if (kindOf(record) == QLatin1String("online"))
            return QStringLiteral("线上扫码收款不能撤销（撤销只是账上少一笔，钱不会退回顾客）。请用「退款」原路退回。");
        if (kindOf(record) == QLatin1String("manual") && !allowed())
            return permissionLockReason(kPermission);
        return QString();
    default: return {};
    }
}

QHash<int, QByteArray> PayRecordsSheetModel::roleNames() const
{
    return {{AmountLineRole, "amountLine"},
            {TimeRole, "time"},
            {KindRole, "kind"},
            {RevokeEnabledRole, "revokeEnabled"},
            {TooltipRole, "tooltip"}};
}

void PayRecordsSheetModel::_rowsChanged()
{
    if (rowCount() > 0)
        emit dataChanged(index(0), index(rowCount() - 1), {RevokeEnabledRole, TooltipRole});
}

void PayRecordsSheetModel::_setRecords(QList<DishOrderPayRecord> records, std::optional<QString> error)
{
    beginResetModel();
    m_records = std::move(records);
    m_error = std::move(error);
    endResetModel();
    emit changed();
}

void PayRecordsSheetModel::reload()
{
    launchTask(load(), QStringLiteral("payment records"));
}

QCoro::Task<> PayRecordsSheetModel::load()
{
    QPointer<PayRecordsSheetModel> self(this);
    QList<DishOrderPayRecord> records;
    std::optional<QString> error;
    try {
        records = co_await m_orders->payRecords(m_orderId);
    } catch (const ApiException &e) {
        error = e.message();
    }
    if (self)
        _setRecords(std::move(records), std::move(error));
}

void PayRecordsSheetModel::revoke(int row)
{
    if (m_records && row >= 0 && row < m_records->size())
        launchTask(revokeRecord(m_records->at(row)), QStringLiteral("payment record revoke"));
}

QCoro::Task<> PayRecordsSheetModel::revokeRecord(DishOrderPayRecord record)
{
    if (m_deleting || kindOf(record) != QLatin1String("manual") || !m_pos)
        co_return;
    if (!allowed()) {
        const QString reason = permissionLockReason(kPermission);
        SnackBarService::instance()->show(reason);
        emit refused(reason);
        co_return;
    }
    QPointer<PayRecordsSheetModel> self(this);
    const QString message = QStringLiteral("将删除 ¥%1（%2）这笔收款记录，本单已收金额会相应减少。")
                                .arg(JsonRead::twoDecimals(record.amount), record.methodZh());
    ConfirmOptions options;
    options.confirmText = QStringLiteral("撤销");
    options.danger = true;
    const QString title = QStringLiteral("撤销这笔收款");
    const bool yes = co_await showConfirmDialog(title, message, options);
    if (!self || !yes || !m_pos || m_deleting)
        co_return;
    m_deleting = true;
    emit changed();
    _rowsChanged();
    bool revoked = false;
    try {
        revoked = co_await m_pos->deletePayRecord(m_orderId, record.id);
    } catch (...) {
        revoked = false;
    }
    if (!self)
        co_return;
    m_deleting = false;
    emit changed();
    _rowsChanged();
    if (revoked)
        co_await load();
}

QString PayRecordsSheetModel::subtitleFor(const DishOrder &order)
{
    const QString place = order.diningTableName.isEmpty() ? QStringLiteral("订单") : order.diningTableName;
    return place + QStringLiteral(" · 已收 ¥") + JsonRead::twoDecimals(order.paidAmount);
}

QCoro::Task<> showPayRecordsSheet(PosNotifier *pos, qint64 orderId, QString subtitle, CanteenOrderRepository *orders)
{
    auto *model = new PayRecordsSheetModel(pos, orders ? orders : canteenOrderRepositoryProvider(), nullptr, orderId,
                                           std::move(subtitle));
    model->reload();
    const QString type = QStringLiteral("PayRecordsSheet");
    co_await DialogService::instance()->openSheet<bool>(type, model);
}
