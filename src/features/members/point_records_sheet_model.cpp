#include "features/members/point_records_sheet_model.h"

#include "core/async/launch.h"
#include "features/members/member_picker_model.h"
#include "state/pos_notifier.h"
#include "ui/dialog_service.h"
#include "ui/snack_bar_service.h"

#include <QVariantMap>

PointRecordsSheetModel::PointRecordsSheetModel(PointRecordsNotifier *holder, PosNotifier *pos,
                                               SnackBarService *snackBar, QObject *parent)
    : QAbstractListModel(parent)
    , m_holder(holder)
    , m_pos(pos)
    , m_snackBar(snackBar)
{
    connect(holder, &PointRecordsNotifier::stateChanged, this, &PointRecordsSheetModel::_sync);
    connect(holder, &PointRecordsNotifier::toastRaised, this, &PointRecordsSheetModel::_onToast);
    _sync();
}

PointRecordsSheetModel::~PointRecordsSheetModel() = default;

int PointRecordsSheetModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QString PointRecordsSheetModel::nameOf(const DishPointRecord &record)
{
    return record.userNickname.isEmpty() ? QStringLiteral("会员") : record.userNickname;
}

QVariant PointRecordsSheetModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const DishPointRecord &record = m_rows.at(index.row());
    switch (role) {
    case NameRole: return nameOf(record);
    case AvatarRole: return nameOf(record).left(1);
    case PointsRole: return record.signedPoints();
    case PointsToneRole: return record.points < 1 ? QStringLiteral("red") : QStringLiteral("teal");
    case DetailRole: return record.typeText() + QStringLiteral(" · ") + record.note;
    case CreatedAtRole: return record.createdAt;
    case BalanceRole: return QStringLiteral("余额 %1").arg(record.balanceAfter);
    default: return {};
    }
}

QHash<int, QByteArray> PointRecordsSheetModel::roleNames() const
{
    return {
        {NameRole, "name"},     {AvatarRole, "avatar"},       {PointsRole, "points"},  {PointsToneRole, "pointsTone"},
        {DetailRole, "detail"}, {CreatedAtRole, "createdAt"}, {BalanceRole, "balance"}};
}

void PointRecordsSheetModel::_sync()
{
    if (!m_holder)
        return;
    const QList<DishPointRecord> &fresh = m_holder->state().items;
    if (fresh != m_rows) {
        // A further page: the rows shown stay, the new ones are appended.
        const bool appended = fresh.size() > m_rows.size() && fresh.mid(0, m_rows.size()) == m_rows;
        if (appended) {
            beginInsertRows({}, int(m_rows.size()), int(fresh.size()) - 1);
            m_rows = fresh;
            endInsertRows();
        } else {
            if (!m_rows.isEmpty()) {
                beginRemoveRows({}, 0, int(m_rows.size()) - 1);
                m_rows.clear();
                endRemoveRows();
            }
            if (!fresh.isEmpty()) {
                beginInsertRows({}, 0, int(fresh.size()) - 1);
                m_rows = fresh;
                endInsertRows();
            }
        }
    }
    emit changed();
}

void PointRecordsSheetModel::_onToast(const QString &text)
{
    (m_snackBar ? m_snackBar.data() : SnackBarService::instance())->enqueue(text);
    if (m_holder)
        m_holder->clearToast();
}

QString PointRecordsSheetModel::badge() const
{
    if (!hasMember())
        return QStringLiteral("全店最近流水");
    const CanteenMember &member = *m_holder->state().member;
    return member.displayName + QStringLiteral(" · ") + QString::number(member.memberPoint) + QStringLiteral(" 分");
}

bool PointRecordsSheetModel::hasMember() const
{
    return m_holder && m_holder->state().member.has_value();
}

QString PointRecordsSheetModel::memberName() const
{
    return hasMember() ? m_holder->state().member->displayName : QString();
}

bool PointRecordsSheetModel::loading() const
{
    return m_holder && m_holder->state().loading;
}

QStringList PointRecordsSheetModel::filterLabels() const
{
    QStringList labels;
    for (PointTypeFilter filter : PointTypeFilters::all())
        labels << PointTypeFilters::label(filter);
    return labels;
}

int PointRecordsSheetModel::filterIndex() const
{
    return m_holder ? int(PointTypeFilters::all().indexOf(m_holder->state().filter)) : 0;
}

void PointRecordsSheetModel::opened()
{
    if (m_holder)
        launchTask(m_holder->refresh(), QStringLiteral("points records"));
}

void PointRecordsSheetModel::applyFilter(int index)
{
    const QList<PointTypeFilter> filters = PointTypeFilters::all();
    if (m_holder && !loading() && index >= 0 && index < filters.size())
        launchTask(m_holder->applyFilter(filters.at(index)), QStringLiteral("points records filter"));
}

void PointRecordsSheetModel::pickMember()
{
    launchTask(runPickMember(), QStringLiteral("points records member"));
}

QCoro::Task<> PointRecordsSheetModel::runPickMember()
{
    const QPointer<PointRecordsSheetModel> self(this);
    const std::optional<CanteenMember> member = co_await showMemberPicker(m_pos);
    if (!self || !member || !m_holder)
        co_return;
    co_await m_holder->setMember(member);
}

void PointRecordsSheetModel::clearMember()
{
    if (m_holder && !loading())
        launchTask(m_holder->setMember(std::nullopt), QStringLiteral("points records member"));
}

void PointRecordsSheetModel::scrolled(qreal position, qreal extent)
{
    if (m_holder && position >= extent - kNearEndPx)
        launchTask(m_holder->loadMore(), QStringLiteral("points records page"));
}

QCoro::Task<> showPointRecordsSheet(PointRecordsNotifier *holder, PosNotifier *pos)
{
    auto *model = new PointRecordsSheetModel(holder, pos);
    co_await DialogService::instance()->openSheet<bool>(QStringLiteral("PointRecordsSheet"), model);
}
