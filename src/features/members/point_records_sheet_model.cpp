/*
 * Shows the records held by PointRecordsNotifier as rows and passes the sheet's actions back to
 * it. The actions are launched as tasks, and what they change comes back through stateChanged,
 * where _sync() rebuilds the rows and emits changed() for the properties. The notifier is held
 * weakly, so code that reads it checks it first.
 */
#include "features/members/point_records_sheet_model.h"

#include "core/async/launch.h"
#include "features/members/member_picker_model.h"
#include "state/pos_notifier.h"
#include "ui/dialog_service.h"
#include "ui/snack_bar_service.h"

#include <QVariantMap>

#include <algorithm>

PointRecordsSheetModel::PointRecordsSheetModel(PointRecordsNotifier *holder, PosNotifier *pos,
                                               SnackBarService *snackBar, QObject *parent)
    : KeyedListModel(parent)
    , m_holder(holder)
    , m_pos(pos)
    , m_snackBar(snackBar)
    , m_rows(this, &Row::at,
             {{NameRole, "name", [](const Row &row) { return nameOf(row.record); }},
              {AvatarRole, "avatar", [](const Row &row) { return nameOf(row.record).left(1); }},
              {PointsRole, "points", [](const Row &row) { return row.record.signedPoints(); }},
              {PointsToneRole, "pointsTone",
               [](const Row &row) { return row.record.points < 1 ? Tone::Error : Tone::Primary; }},
              {DetailRole, "detail",
               [](const Row &row) { return row.record.typeText() + QStringLiteral(" · ") + row.record.note; }},
              {CreatedAtRole, "createdAt", [](const Row &row) { return row.record.createdAt; }},
              {BalanceRole, "balance",
               [](const Row &row) { return QStringLiteral("余额 %1").arg(row.record.balanceAfter); }}})
{
    connect(holder, &PointRecordsNotifier::stateChanged, this, &PointRecordsSheetModel::_sync);
    (m_snackBar ? m_snackBar.data() : SnackBarService::instance())->follow(holder, this, SnackBarService::Turn::Queue);
    // Fills the rows from what the notifier already holds, before opened() asks for a refresh.
    _sync();
}

PointRecordsSheetModel::~PointRecordsSheetModel() = default;

QString PointRecordsSheetModel::nameOf(const DishPointRecord &record)
{
    return record.userNickname.isEmpty() ? QStringLiteral("会员") : record.userNickname;
}

// Compares the rows shown with the start of the new list. The size test has to come before
// std::equal, which is given no end for the new list and would read past a shorter one. With no
// rows shown the comparison holds, and nothing is cleared.
void PointRecordsSheetModel::_sync()
{
    if (!m_holder)
        return;
    const QList<DishPointRecord> &records = m_holder->state().records.items;
    QList<Row> rows;
    rows.reserve(records.size());
    for (qsizetype i = 0; i < records.size(); ++i)
        rows.append({i, records.at(i)});
    // A further page follows the rows shown; any other list (a refresh, another filter or member)
    // takes their place as a new list, which the view shows from its top.
    const bool follows = rows.size() >= m_rows.size()
                         && std::equal(m_rows.rows().cbegin(), m_rows.rows().cend(), rows.cbegin(),
                                       [](const Row &shown, const Row &read) { return shown.record == read.record; });
    // Keys are positions, so another member's records would carry the same keys 0, 1, 2 and pass
    // for the old rows with new data; clearing first makes them new rows. Shown A, B and read A,
    // B, C keeps two rows and adds one; read N, A, B differs at position 0 and starts anew.
    if (!follows)
        m_rows.clear();
    m_rows.set(std::move(rows));
    emit changed();
}

QString PointRecordsSheetModel::badge() const
{
    if (!hasMember())
        return QStringLiteral("全店最近流水");
    // hasMember() has checked both the notifier and the optional, which is what allows the two
    // dereferences here.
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
    return m_holder && m_holder->state().records.loading;
}

// The labels, filterIndex() and applyFilter() all go by the order of PointTypeFilters::all(), so a
// chip's index is the filter's index in that list.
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
    // A tap during a load is dropped, not queued; the marked chip stays right because
    // filterIndex() reads the notifier's state.
    if (m_holder && !loading() && index >= 0 && index < filters.size())
        launchTask(m_holder->applyFilter(filters.at(index)), QStringLiteral("points records filter"));
}

void PointRecordsSheetModel::pickMember()
{
    launchTask(runPickMember(), QStringLiteral("points records member"));
}

QCoro::Task<> PointRecordsSheetModel::runPickMember()
{
    const Guard run(this);
    const std::optional<std::optional<CanteenMember>> member = co_await run(showMemberPicker(m_pos));
    // Two optionals are nested: the outer comes from the guard, the inner is empty when the picker
    // closed without a member. The order of the tests matters, as m_holder belongs to this object
    // and may be read only once the guard's optional has a value.
    if (!member || !*member || !m_holder)
        co_return;
    // Awaited without the guard, as nothing of this object is read afterwards.
    co_await m_holder->setMember(*member);
}

void PointRecordsSheetModel::clearMember()
{
    if (m_holder && !loading())
        launchTask(m_holder->setMember(std::nullopt), QStringLiteral("points records member"));
}

void PointRecordsSheetModel::scrolled(qreal position, qreal extent)
{
    // With an extent of 1000 px this asks from position 960 on; a list too short to scroll, 0 of
    // 0, asks as well. The call repeats for each scroll step in that zone, and whether there is a
    // page to read is left to loadMore().
    if (m_holder && position >= extent - kNearEndPx)
        launchTask(m_holder->loadMore(), QStringLiteral("points records page"));
}

QCoro::Task<> showPointRecordsSheet(PointRecordsNotifier *holder, PosNotifier *pos)
{
    auto *model = new PointRecordsSheetModel(holder, pos);
    co_await DialogService::instance()->openSheet<bool>(model);
}
