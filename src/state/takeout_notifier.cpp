/*
 * Reads the shop's takeout orders page by page, counts those waiting to ship, and sends the accept
 * and rider calls. A filter change or a successful action ends in refresh(), which loads page 1
 * and then the badge count. List reads are numbered by m_paging and badge reads by m_badgeReads,
 * so a late answer cannot overwrite a newer one of its kind.
 */
#include "state/takeout_notifier.h"

#include "core/api/api_exception.h"
#include "core/registry/registry.h"
#include "data/repositories/canteen_order_repository.h"
#include "data/repositories/canteen_repository.h"
#include "state/repositories.h"

namespace {

const QString kTakeoutType = QStringLiteral("takeout");
// Paid and not yet shipped: what the badge counts.
const QString kWaitingStatus = QStringLiteral("checkouted");

} // namespace

QString label(TakeoutFilter filter)
{
    switch (filter) {
    case TakeoutFilter::active: return QStringLiteral("进行中");
    case TakeoutFilter::waiting: return QStringLiteral("待发货");
    case TakeoutFilter::delivering: return QStringLiteral("配送中");
    case TakeoutFilter::all: break;
    }
    return QStringLiteral("全部");
}

// The active filter joins two statuses with a comma, so one page read covers both.
QString apiValue(TakeoutFilter filter)
{
    switch (filter) {
    case TakeoutFilter::active: return QStringLiteral("checkouted,delivery");
    case TakeoutFilter::waiting: return kWaitingStatus;
    case TakeoutFilter::delivering: return QStringLiteral("delivery");
    case TakeoutFilter::all: break;
    }
    return QString();
}

TakeoutNotifier::TakeoutNotifier(CanteenRepository *catalog, CanteenOrderRepository *orders, QObject *parent)
    : StateHolder(TakeoutState(), parent)
    , m_catalog(catalog)
    , m_orders(orders)
{
}

QCoro::Task<> TakeoutNotifier::refresh()
{
    const Run run(this);
    // A refusal by the back-end has already become a toast inside _load(), so the badge is still
    // read after it; false means the holder is gone and no member may be touched.
    if (!co_await run.lives(_load(m_paging.first())))
        co_return;
    co_await refreshBadge();
}

QCoro::Task<> TakeoutNotifier::loadMore()
{
    const std::optional<PageTicket> ticket = m_paging.next(m_state.orders);
    if (!ticket)
        co_return;
    co_await _load(*ticket);
}

QCoro::Task<> TakeoutNotifier::applyFilter(TakeoutFilter filter)
{
    // The filter must be in the state before refresh(), because _load() takes it from there.
    _update([filter](TakeoutState &s) {
        s.filter = filter;
        s.orders.restart();
    });
    co_await refresh();
}

QCoro::Task<> TakeoutNotifier::_load(PageTicket ticket)
{
    QCoro::Task<OrderPage> read =
        m_catalog->orderPage(apiValue(m_state.filter), ticket.per(), ticket.page(), kTakeoutType);
    return _readPage(ticket, &TakeoutState::orders, std::move(read));
}

QCoro::Task<> TakeoutNotifier::refreshBadge()
{
    const Guard run = Guard(this).follow(m_badgeReads.next());
    std::optional<OrderPage> page;
    try {
        // Only the total is used, so one row is enough: with 37 orders waiting, the answer carries
        // one row and a total of 37.
        page = co_await run(m_catalog->orderPage(kWaitingStatus, 1, 1, kTakeoutType));
    } catch (const ApiException &) {
        // The badge keeps its count; the list says what went wrong when it is opened.
        co_return;
    }
    if (!page)
        co_return;
    const qint64 waiting = page->total;
    _update([waiting](TakeoutState &s) { s.waitingCount = waiting; });
}

QCoro::Task<> TakeoutNotifier::accept(DishOrder order)
{
    co_await _act(std::move(order), Action::accept, QStringLiteral("已接单，可以开始制作"));
}

QCoro::Task<> TakeoutNotifier::callRider(DishOrder order)
{
    co_await _act(std::move(order), Action::callRider, QStringLiteral("已呼叫骑手，等骑手接单"));
}

QCoro::Task<> TakeoutNotifier::_send(Action action, qint64 orderId)
{
    if (action == Action::accept)
        co_await m_orders->acceptOrder(orderId);
    else
        co_await m_orders->callRider(orderId);
}

QCoro::Task<> TakeoutNotifier::_act(DishOrder order, Action action, QString done)
{
    // Nothing waits between this check and the mark set by the run below, so two quick taps cannot
    // both pass.
    if (m_state.busyOrderId)
        co_return;
    // Cleared however the action ends.
    const Run run(this, &TakeoutState::busyOrderId, order.id);

    bool sent = false;
    try {
        sent = co_await run.lives(_send(action, order.id));
    } catch (const ApiException &e) {
        run.failed(e);
        co_return;
    }
    if (!sent)
        co_return;
    // The run is still alive here, so busyOrderId stays set, and other actions are ignored, until
    // the re-read below ends.
    _update({}, done);
    co_await refresh();
}

TakeoutNotifier *takeoutProvider()
{
    return Registry::instance().get<TakeoutNotifier>(QStringLiteral("takeoutProvider"), Registry::Scope::Session, [] {
        return new TakeoutNotifier(canteenRepositoryProvider(), canteenOrderRepositoryProvider());
    });
}
