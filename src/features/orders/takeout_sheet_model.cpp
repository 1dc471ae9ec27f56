/*
 * Drives the takeout sheet over the session's TakeoutNotifier, which holds the orders, the filter
 * and the busy order id; the model itself keeps just the cards made from them. Taps launch tasks
 * on the holder, and its stateChanged signal leads back to _sync(), which rebuilds the cards.
 * showTakeoutSheet() sets the order of calls: make the model, queue start(), open the sheet, then
 * close() when the sheet is done.
 */
#include "features/orders/takeout_sheet_model.h"

#include "core/async/launch.h"
#include "features/orders/history_detail_model.h"
#include "state/pos_notifier.h"
#include "state/takeout_notifier.h"
#include "ui/dialog_service.h"

#include <QTimer>
#include <QVariantMap>

TakeoutSheetModel::TakeoutSheetModel(TakeoutNotifier *takeout, PosNotifier *pos, QObject *parent)
    : OrderListSheetModel(pos, QStringLiteral("takeout"), parent)
    , m_takeout(takeout)
{
    if (m_takeout) {
        connect(m_takeout, &TakeoutNotifier::stateChanged, this, &TakeoutSheetModel::_sync);
        _follow(m_takeout);
    }
    // Shows at once what the holder already has, before start() reads page 1.
    _sync();
}

QString TakeoutSheetModel::trailingFor(qint64 total, qint64 waiting)
{
    // Waiting orders hide the total: trailingFor(12, 0) gives "12 单", trailingFor(12, 3) gives "3
    // 单待发货".
    if (waiting < 1)
        return QStringLiteral("%1 单").arg(total);
    return QStringLiteral("%1 单待发货").arg(waiting);
}

QString TakeoutSheetModel::trailing() const
{
    if (!m_takeout)
        return trailingFor(0, 0);
    return trailingFor(m_takeout->state().orders.total, m_takeout->state().waitingCount);
}

QVariantList TakeoutSheetModel::filters() const
{
    QVariantList chips;
    for (const TakeoutFilter filter : kTakeoutFilters)
        chips.append(QVariantMap{{QStringLiteral("label"), label(filter)}, {QStringLiteral("value"), int(filter)}});
    return chips;
}

int TakeoutSheetModel::filter() const
{
    return int(m_takeout ? m_takeout->state().filter : TakeoutFilter::active);
}

void TakeoutSheetModel::_sync()
{
    QList<TakeoutCard> cards;
    if (m_takeout) {
        const TakeoutState &state = m_takeout->state();
        cards.reserve(state.orders.items.size());
        // The holder has a single busy id, so just the card of that order is marked, while
        // accept() and callRider() turn down taps on every card.
        for (const DishOrder &order : state.orders.items)
            cards.append(TakeoutCard::of(order, state.busyOrderId == order.id));
    }
    // In place: a card changes, a further page goes under the cards shown.
    m_cards.rows.set(std::move(cards));
    // Sent on every sync without comparing, because the count, the filter, the footer and the
    // paging flags come from the same state and have no signal of their own.
    emit changed();
}

// Returns a copy, so the order stays usable if the holder's list is replaced. An order that has
// left the list gives nothing, which makes a late tap on its card do nothing.
std::optional<DishOrder> TakeoutSheetModel::_order(qint64 orderId) const
{
    if (!m_takeout)
        return std::nullopt;
    for (const DishOrder &order : m_takeout->state().orders.items)
        if (order.id == orderId)
            return order;
    return std::nullopt;
}

void TakeoutSheetModel::start()
{
    // A sheet closed before it was first drawn reads nothing.
    if (!m_open || !m_takeout || m_started)
        return;
    // Set before the launch, so a second call does nothing even while the first read is under way.
    m_started = true;
    launchTask(m_takeout->refresh(), QStringLiteral("takeout list read"));
}

void TakeoutSheetModel::chooseFilter(int value)
{
    // value is the number filters() put into the chip. Checking it against the size of
    // kTakeoutFilters suits the cast below only while the enumerators run from 0 without gaps.
    if (!m_open || !m_takeout || value < 0 || value >= int(kTakeoutFilters.size()))
        return;
    launchTask(m_takeout->applyFilter(TakeoutFilter(value)), QStringLiteral("takeout filter"));
}

void TakeoutSheetModel::accept(qint64 orderId)
{
    const std::optional<DishOrder> order = _order(orderId);
    // An order found means that m_takeout is alive, since _order() returns nothing without it, so
    // the state can be read here.
    if (m_open && order && !m_takeout->state().busyOrderId)
        launchTask(m_takeout->accept(*order), QStringLiteral("takeout accept"));
}

void TakeoutSheetModel::callRider(qint64 orderId)
{
    const std::optional<DishOrder> order = _order(orderId);
    if (m_open && order && !m_takeout->state().busyOrderId)
        launchTask(m_takeout->callRider(*order), QStringLiteral("takeout rider call"));
}

QCoro::Task<> showTakeoutSheet(TakeoutNotifier *takeout, PosNotifier *pos)
{
    auto *model = new TakeoutSheetModel(takeout, pos);
    // The model may be gone when the await returns, so close() is reached through a QPointer.
    QPointer<TakeoutSheetModel> sheet(model);
    // Page 1 is read once the sheet is on its way up.
    QTimer::singleShot(0, model, &TakeoutSheetModel::start);
    co_await DialogService::instance()->openSheet<bool>(model);
    if (sheet)
        sheet->close();
}

const PagedList<DishOrder> *TakeoutSheetModel::_orders() const
{
    return m_takeout ? &m_takeout->state().orders : nullptr;
}

QCoro::Task<> TakeoutSheetModel::_readMore()
{
    // No null check here: loadMore() calls this only after _orders() has found the holder.
    return m_takeout->loadMore();
}
