#pragma once

#include "data/models/canteen_member.h"
#include "data/models/dish_point_record.h"
#include "state/paged_load.h"
#include "state/state_holder.h"

#include <QList>
#include <QMetaType>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

class CanteenFeatureRepository;

// The kinds of points change the records sheet filters by, in chip order.
enum class PointTypeFilter {
    all,
    earn,
    spend,
    refund,
    adjust,
};

namespace PointTypeFilters {
// Every value in chip order.
QList<PointTypeFilter> all();
// "全部", "获得", "抵扣", "返还", "调整".
QString label(PointTypeFilter filter);
// The change type sent; "" (for all) leaves the query key out.
QString apiValue(PointTypeFilter filter);
} // namespace PointTypeFilters

// What the points records sheet shows: the records loaded so far for one filter and member.
struct PointRecordsState
{
    PointTypeFilter filter = PointTypeFilter::all;
    // None: the whole shop.
    std::optional<CanteenMember> member;
    // The records of this filter and member loaded so far, and where their reading stands.
    PagedList<DishPointRecord> records;
    std::optional<QString> toast;

    bool hasMore() const { return records.hasMore(); }

    friend bool operator==(const PointRecordsState &, const PointRecordsState &) = default;
};

Q_DECLARE_METATYPE(PointRecordsState)

// The only writer of PointRecordsState: loads the shop's points records 20 a page, filtered by kind
// and member, and appends a page on request. Pages are numbered (PagedLoad): a page asked for
// before a refresh or a change of filter or member writes nothing, and one further page loads at a
// time, none once every record is in. Only ApiException is caught; other errors pass.
class PointRecordsNotifier : public StateHolder<PointRecordsState>
{
    Q_OBJECT
public:
    explicit PointRecordsNotifier(CanteenFeatureRepository *features, QObject *parent = nullptr);
    ~PointRecordsNotifier() override;

    // Page 1 again, replacing the list.
    QCoro::Task<> refresh();
    // The next page, appended; nothing while any page loads or when every record is in.
    QCoro::Task<> loadMore();
    QCoro::Task<> applyFilter(PointTypeFilter filter);
    QCoro::Task<> setMember(std::optional<CanteenMember> member);

private:
    QCoro::Task<> _load(PageTicket ticket);

    CanteenFeatureRepository *m_features;
    // The back-end sends 20 records a page.
    PagedLoad m_paging{20};
};

// Registry entry: one holder per signed-in session, over the repository entry.
PointRecordsNotifier *pointRecordsProvider();
