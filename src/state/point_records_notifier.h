#pragma once

#include "data/models/canteen_member.h"
#include "data/models/dish_point_record.h"

#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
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
    QList<DishPointRecord> items;
    // Records on the back-end for this filter and member.
    qint64 total = 0;
    // The last page loaded.
    int page = 1;
    // A first page loads.
    bool loading = false;
    // A further page loads.
    bool loadingMore = false;
    std::optional<QString> toast;

    bool hasMore() const { return items.size() < total; }

    friend bool operator==(const PointRecordsState &, const PointRecordsState &) = default;
};

Q_DECLARE_METATYPE(PointRecordsState)

// The only writer of PointRecordsState: loads the shop's points records 20 a page, filtered by kind
// and member, and appends a page on request. One further page loads at a time, and none once every
// record is in. Loads are numbered: a page asked for before a refresh or a change of filter or
// member writes nothing. Only ApiException is caught; other errors pass.
class PointRecordsNotifier : public QObject
{
    Q_OBJECT
public:
    explicit PointRecordsNotifier(CanteenFeatureRepository *features, QObject *parent = nullptr);
    ~PointRecordsNotifier() override;

    const PointRecordsState &state() const { return m_state; }

    // Page 1 again, replacing the list.
    QCoro::Task<> refresh();
    // The next page, appended; nothing while any page loads or when every record is in.
    QCoro::Task<> loadMore();
    QCoro::Task<> applyFilter(PointTypeFilter filter);
    QCoro::Task<> setMember(std::optional<CanteenMember> member);
    void clearToast();

signals:
    void stateChanged();
    void toastRaised(const QString &text);

private:
    using Change = std::function<void(PointRecordsState &)>;
    void _update(const Change &change, std::optional<QString> toast = std::nullopt);
    QCoro::Task<> _load(int page, bool append);

    CanteenFeatureRepository *m_features;
    PointRecordsState m_state;
    // Grows with every first-page load: a page of an earlier one is dropped.
    quint64 m_generation = 0;
};

// Registry entry: one holder per signed-in session, over the repository entry.
PointRecordsNotifier *pointRecordsProvider();
