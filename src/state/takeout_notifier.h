#pragma once

#include "data/models/dish_order.h"
#include "state/paged_load.h"
#include "state/request_serial.h"
#include "state/state_holder.h"

#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <array>
#include <optional>

class CanteenOrderRepository;
class CanteenRepository;

// The status chips of the takeout list, in the order shown.
enum class TakeoutFilter {
    active,
    waiting,
    delivering,
    all,
};

inline constexpr std::array<TakeoutFilter, 4> kTakeoutFilters{TakeoutFilter::active, TakeoutFilter::waiting,
                                                              TakeoutFilter::delivering, TakeoutFilter::all};

// The chip's text.
QString label(TakeoutFilter filter);
// The "status" sent with the page read; empty sends none.
QString apiValue(TakeoutFilter filter);

struct TakeoutState
{
    TakeoutFilter filter = TakeoutFilter::active;
    // The delivery orders of the filter loaded so far, and where their reading stands.
    PagedList<DishOrder> orders;
    // The order whose "接单" or "呼叫骑手" is being sent; one at a time across the list.
    std::optional<qint64> busyOrderId;
    // Paid takeout orders not yet shipped: the top bar's badge.
    qint64 waitingCount = 0;
    // The one-shot message for the sheet.
    std::optional<QString> toast;

    bool hasMore() const { return orders.hasMore(); }
    bool isBlank() const { return orders.isBlank(); }

    friend bool operator==(const TakeoutState &, const TakeoutState &) = default;
};

// The owner of TakeoutState: the shop's delivery orders page by page under a status filter, the
// shop's accept and rider call, and the count of paid orders waiting to be shipped.
//
// - Pages are numbered (PagedLoad): a refresh or a filter change drops every answer asked for
//   before it; "加载更多" reads one page at a time. Badge reads are numbered the same way.
// - One action at a time across all orders: a tap while one is sent is ignored.
// - The holder belongs to one signed-in session (takeoutProvider() is session-scoped); every
//   coroutine waits through a guard that holds while it lives (its run's, or the read's ticket).
class TakeoutNotifier : public StateHolder<TakeoutState>
{
    Q_OBJECT
public:
    TakeoutNotifier(CanteenRepository *catalog, CanteenOrderRepository *orders, QObject *parent = nullptr);

    // Orders a page.
    static constexpr int kPageSize = 20;

    // Page 1 of the current filter, then the badge.
    QCoro::Task<> refresh();
    // The number of paid takeout orders waiting to be shipped; a failure is silent.
    QCoro::Task<> refreshBadge();
    // The next page, appended; nothing while a page is read or when none is left.
    QCoro::Task<> loadMore();
    // Selects the filter (the current one too) and refreshes.
    QCoro::Task<> applyFilter(TakeoutFilter filter);
    // The shop accepts the order; re-reads the list and the badge on success.
    QCoro::Task<> accept(DishOrder order);
    // Asks for a rider for the order; re-reads the list and the badge on success.
    QCoro::Task<> callRider(DishOrder order);

private:
    enum class Action {
        accept,
        callRider,
    };
    QCoro::Task<> _load(PageTicket ticket);
    QCoro::Task<> _act(DishOrder order, Action action, QString done);
    QCoro::Task<> _send(Action action, qint64 orderId);

    CanteenRepository *m_catalog;
    CanteenOrderRepository *m_orders;
    PagedLoad m_paging{kPageSize};
    // Numbers the badge reads: only the latest one's answer is written.
    RequestSerial m_badgeReads;
};

// Registry entry: one TakeoutNotifier per signed-in session, over the repository entries.
TakeoutNotifier *takeoutProvider();
