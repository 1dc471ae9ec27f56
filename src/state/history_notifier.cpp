/*
 * Keeps the order history in step with its filters: a filter change becomes a pair of day texts
 * plus a status value, and each page read is built from what the state then holds. applyFilter()
 * must write the state before it calls refresh(), since _load() takes no filter arguments of its
 * own. refresh() and loadMore() differ only in the ticket they pass to _load(), and that ticket
 * decides whether the rows are replaced or extended.
 */
#include "state/history_notifier.h"

#include "core/platform/app_clock.h"
#include "core/platform/clock.h"
#include "core/registry/registry.h"
#include "data/repositories/canteen_repository.h"
#include "state/repositories.h"

namespace {

constexpr qint64 kDaySeconds = 24 * 60 * 60;

QString dayOf(const QDateTime &moment)
{
    return historyDayText(moment.date());
}

} // namespace

QString label(HistoryStatus status)
{
    switch (status) {
    case HistoryStatus::all: break;
    case HistoryStatus::open: return QStringLiteral("未结账");
    case HistoryStatus::settled: return QStringLiteral("已结账");
    case HistoryStatus::cancelled: return QStringLiteral("已取消");
    }
    return QStringLiteral("全部");
}

QString apiValue(HistoryStatus status)
{
    switch (status) {
    case HistoryStatus::all: break;
    case HistoryStatus::open: return QStringLiteral("pending,confirmed");
    case HistoryStatus::settled: return QStringLiteral("checkouted,completed");
    case HistoryStatus::cancelled: return QStringLiteral("cancel");
    }
    return QString();
}

QString label(HistoryRange range)
{
    switch (range) {
    case HistoryRange::all: break;
    case HistoryRange::today: return QStringLiteral("今天");
    case HistoryRange::yesterday: return QStringLiteral("昨天");
    case HistoryRange::week: return QStringLiteral("近 7 天");
    case HistoryRange::custom: return QStringLiteral("自定义");
    }
    return QStringLiteral("全部");
}

QString historyDayText(const QDate &day)
{
    // Zero padding keeps the width fixed: month 3 and day 7 become "03" and "07".
    return QStringLiteral("%1-%2-%3")
        .arg(day.year(), 4, 10, QLatin1Char('0'))
        .arg(day.month(), 2, 10, QLatin1Char('0'))
        .arg(day.day(), 2, 10, QLatin1Char('0'));
}

HistoryDates historyDateRange(HistoryRange range, const QDateTime &now, const std::optional<QDateTime> &from,
                              const std::optional<QDateTime> &to)
{
    switch (range) {
    case HistoryRange::all: return {};
    case HistoryRange::today: return {dayOf(now), std::nullopt};
    case HistoryRange::yesterday: return {dayOf(now.addSecs(-kDaySeconds)), dayOf(now)};
    // Six days back, not seven, because today counts: on the 10th the range starts on the 4th.
    case HistoryRange::week: return {dayOf(now.addSecs(-6 * kDaySeconds)), std::nullopt};
    case HistoryRange::custom:
        if (!from)
            return {};
        // Without `to` the range is the single day of `from`: the 10th alone gives the 10th to the
        // 11th.
        return {dayOf(*from), dayOf(to.value_or(*from).addSecs(kDaySeconds))};
    }
    return {};
}

HistoryNotifier::HistoryNotifier(CanteenRepository *catalog, Clock *clock, QObject *parent)
    : StateHolder(HistoryState(), parent)
    , m_catalog(catalog)
    , m_clock(clock ? clock : appClock())
{
}

QCoro::Task<> HistoryNotifier::applyFilter(HistoryFilterChange change)
{
    const HistoryRange range = change.range.value_or(m_state.range);
    const QDateTime now = change.now ? *change.now : m_clock->now();
    HistoryDates dates = historyDateRange(range, now, change.from, change.to);
    // Also reached when custom is chosen before any day is picked: the dates of the previous chip
    // then stay in force.
    if (range == HistoryRange::custom && !change.from)
        dates = HistoryDates{m_state.beginAt, m_state.endAt};
    _update([&](HistoryState &s) {
        s.status = change.status.value_or(s.status);
        s.range = range;
        // A given but empty keyword clears the search; only an absent one keeps it.
        s.keyword = change.keyword ? change.keyword->trimmed() : s.keyword;
        s.beginAt = dates.beginAt;
        s.endAt = dates.endAt;
        // Blocks loadMore() until a first page is read successfully; if that read fails, the block
        // stays until a later refresh() succeeds.
        s.orders.restart();
    });
    co_await refresh();
}

QCoro::Task<> HistoryNotifier::refresh()
{
    co_await _load(m_paging.first());
}

QCoro::Task<> HistoryNotifier::loadMore()
{
    // With 20 of 45 rows loaded from page 1 this asks for page 2; at 45 rows it gives nothing.
    const std::optional<PageTicket> ticket = m_paging.next(m_state.orders);
    if (!ticket)
        co_return;
    co_await _load(*ticket);
}

QCoro::Task<> HistoryNotifier::_load(PageTicket ticket)
{
    const HistoryState &s = m_state;
    QCoro::Task<OrderPage> read =
        m_catalog->orderPage(apiValue(s.status), ticket.per(), ticket.page(), QString(), s.keyword,
                             s.beginAt.value_or(QString()), s.endAt.value_or(QString()));
    return _readPage(ticket, &HistoryState::orders, std::move(read));
}

HistoryNotifier *historyProvider()
{
    return Registry::instance().get<HistoryNotifier>(QStringLiteral("historyProvider"), Registry::Scope::Session,
                                                     [] { return new HistoryNotifier(canteenRepositoryProvider()); });
}
