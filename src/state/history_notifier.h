#pragma once

#include "data/models/dish_order.h"
#include "state/paged_load.h"
#include "state/state_holder.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <array>
#include <functional>
#include <optional>

class CanteenRepository;
class Clock;

// The status chips of the order history, in the order shown.
enum class HistoryStatus {
    all,
    open,
    settled,
    cancelled,
};

// The date-range chips of the order history, in the order shown.
enum class HistoryRange {
    all,
    today,
    yesterday,
    week,
    custom,
};

inline constexpr std::array<HistoryStatus, 4> kHistoryStatuses{HistoryStatus::all, HistoryStatus::open,
                                                               HistoryStatus::settled, HistoryStatus::cancelled};
inline constexpr std::array<HistoryRange, 5> kHistoryRanges{
    HistoryRange::all, HistoryRange::today, HistoryRange::yesterday, HistoryRange::week, HistoryRange::custom};

QString label(HistoryStatus status);
// The "status" sent with the page read; empty sends none.
QString apiValue(HistoryStatus status);
QString label(HistoryRange range);

// The days sent with a page read: the first day wanted and the first day after the range, each
// year-month-day, or none.
struct HistoryDates
{
    std::optional<QString> beginAt;
    std::optional<QString> endAt;

    friend bool operator==(const HistoryDates &, const HistoryDates &) = default;
};

// A calendar day as the back-end takes it: year (at least 4 digits), month and day, with "-".
QString historyDayText(const QDate &day);

// The days of a range chip at the moment `now`. A day is the calendar day of a moment in that
// moment's own time zone, and days are stepped by exactly 24 hours: "昨天" is the day of now − 24 h
// up to today, "近 7 天" starts on the day of now − 6 × 24 h with no end, and a custom range from
// `from` to `to` ends on the day of `to` + 24 h (the first day not wanted). A custom range
// without `from` has no dates.
HistoryDates historyDateRange(HistoryRange range, const QDateTime &now, const std::optional<QDateTime> &from = {},
                              const std::optional<QDateTime> &to = {});

struct HistoryState
{
    HistoryStatus status = HistoryStatus::all;
    HistoryRange range = HistoryRange::all;
    // As computed when a filter was last applied.
    std::optional<QString> beginAt;
    std::optional<QString> endAt;
    // The order number searched for, trimmed; "" for none.
    QString keyword;
    // The orders loaded so far, and where their reading stands.
    PagedList<DishOrder> orders;
    std::optional<QString> toast;

    bool hasMore() const { return orders.hasMore(); }
    bool isBlank() const { return orders.isBlank(); }

    friend bool operator==(const HistoryState &, const HistoryState &) = default;
};

// What a filter change sets; anything not given keeps its current value.
struct HistoryFilterChange
{
    std::optional<HistoryStatus> status;
    std::optional<HistoryRange> range;
    std::optional<QString> keyword;
    // The custom range's first and last days (the picker gives both).
    std::optional<QDateTime> from;
    std::optional<QDateTime> to;
    // The moment the range is computed for; the holder's clock's now when not given.
    std::optional<QDateTime> now;
};

// The owner of HistoryState: the shop's orders of every type, 20 a page, under a status, a date
// range and an order number. Pages are numbered (PagedLoad): a filter change or a refresh drops
// every answer asked for before it, and "加载更多" reads one page at a time. Session-scoped
// (historyProvider()); every page read waits through its ticket's guard, which holds while the
// holder lives.
class HistoryNotifier : public StateHolder<HistoryState>
{
    Q_OBJECT
public:
    // With clock null the range chips take their days from appClock().
    explicit HistoryNotifier(CanteenRepository *catalog, Clock *clock = nullptr, QObject *parent = nullptr);

    static constexpr int kPageSize = 20;

    // Applies the change in one step and reads page 1. A change of status or keyword while a
    // custom range is chosen keeps its dates.
    QCoro::Task<> applyFilter(HistoryFilterChange change);
    // Page 1 with the current filters and the dates as last computed.
    QCoro::Task<> refresh();
    // The next page, appended; nothing while a page is read or when none is left.
    QCoro::Task<> loadMore();

private:
    QCoro::Task<> _load(PageTicket ticket);

    CanteenRepository *m_catalog;
    Clock *m_clock;
    PagedLoad m_paging{kPageSize};
};

// Registry entry: one HistoryNotifier per signed-in session, over the repository entry.
HistoryNotifier *historyProvider();
