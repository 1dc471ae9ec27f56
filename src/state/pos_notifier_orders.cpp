/*
 * Carries an order through its life: editing, sending to the kitchen, printing, checkout, voiding,
 * reopening and picking up a held one. The back-end operations run as a lambda inside `_guard`,
 * and those that write follow up by re-reading the order or reloading tables and held orders.
 * Because the notifier can be destroyed while a call is suspended, they hold a QPointer to it and
 * test it before touching members again.
 */
#include "state/pos_amounts.h"
#include "state/pos_notifier.h"

#include "core/api/api_exception.h"
#include "data/repositories/canteen_order_repository.h"
#include "data/repositories/canteen_repository.h"

#include <QPointer>

QCoro::Task<> PosNotifier::updateOrderInfo(int peopleCount, QString remark)
{
    if (!m_state.order)
        co_return;
    // The whole order is copied so that the id and the lock version sent belong to the same
    // reading of it.
    const DishOrder order = *m_state.order;
    co_await _guard([&, this]() -> QCoro::Task<> {
        QPointer<PosNotifier> self(this);
        bool stale = false;
        try {
            co_await m_repositories.orders->updateOrder(order.id, peopleCount, remark, order.lockVersion);
        } catch (const ApiException &e) {
            // Only a stale lock version is handled here; other errors leave the lambda for
            // `_guard`.
            if (e.code() != kStaleLockVersion)
                throw;
            // Remembered in a flag because the re-read needs co_await, which a catch handler may
            // not contain.
            stale = true;
        }
        if (!self)
            co_return;
        // Runs in both cases: after a success it shows the saved values, after a conflict the
        // other terminal's, with a fresh lock version for the next try.
        co_await _showOrderAgain(order.id,
                                 stale ? std::optional(QStringLiteral("这张单刚被其他终端改过，已刷新，请重新修改"))
                                       : std::nullopt);
    });
}

QCoro::Task<> PosNotifier::confirmOrder()
{
    if (!m_state.order)
        co_return;
    const qint64 orderId = m_state.order->id;
    co_await _guard([&, this]() -> QCoro::Task<> {
        QPointer<PosNotifier> self(this);
        co_await m_repositories.orders->confirm(orderId);
        if (!self)
            co_return;
        if (co_await _showOrderAgain(orderId, QStringLiteral("已下单，后厨开始制作")))
            co_await refreshHolds();
    });
}

QCoro::Task<> PosNotifier::printOrder()
{
    co_await _print(&CanteenOrderRepository::printOrder, QStringLiteral("已发送打印"));
}

QCoro::Task<> PosNotifier::printLabel()
{
    co_await _print(&CanteenOrderRepository::printLabel, QStringLiteral("已发送标签打印"));
}

// Both print commands differ only in the repository method and the toast, so the method comes in
// as a member pointer. Printing does not re-read the order.
QCoro::Task<> PosNotifier::_print(QCoro::Task<> (CanteenOrderRepository::*send)(qint64), QString done)
{
    if (!m_state.order)
        co_return;
    const qint64 orderId = m_state.order->id;
    co_await _guard([&, this]() -> QCoro::Task<> {
        QPointer<PosNotifier> self(this);
        co_await (m_repositories.orders->*send)(orderId);
        if (self)
            _toast(done);
    });
}

QCoro::Task<> PosNotifier::checkout()
{
    if (!m_state.order)
        co_return;
    // A copy, because the label and the table test are needed after the wait, when the state may
    // hold another order or none.
    const DishOrder order = *m_state.order;
    co_await _guard([&, this]() -> QCoro::Task<> {
        QPointer<PosNotifier> self(this);
        co_await m_repositories.orders->checkout(order.id);
        if (!self)
            co_return;
        const QString label = order.tableLabel();
        _toast(order.needsDiningTable() ? QStringLiteral("「%1」已结账，桌台已释放").arg(label)
                                        : label + QStringLiteral("单已结账"));
        // The order stays shown while the tables and held orders reload.
        co_await _syncAfterWrite();
        // Tested a second time since the reload is another wait during which the notifier may go
        // away.
        if (!self)
            co_return;
        _update([](PosState &s) { s.order = std::nullopt; });
    });
}

QCoro::Task<> PosNotifier::autoCheckoutIfSettled()
{
    if (!m_state.order || !m_state.features.posAutoCheckout)
        co_return;
    // A reference into the state is enough here: nothing suspends before its last use, and
    // checkout makes its own copy.
    const DishOrder &order = *m_state.order;
    // Owed in fen: a residue such as 1e-12 or a figure that is not a number is settled.
    if (PosAmounts::atLeastOneFen(order.notPay) && !order.chargeToRoom)
        co_return;
    // Reached with nothing owed, or with an order charged to a room whatever it owes. For
    // instance, 12.50 owed stops above, but the same 12.50 on a room order is checked out.
    co_await checkout();
}

QCoro::Task<bool> PosNotifier::voidOrder(qint64 orderId)
{
    // The lambda writes this by reference and it is read after `_guard` has been awaited, so it
    // stays false unless the back end accepted the void.
    bool voided = false;
    co_await _guard([&, this]() -> QCoro::Task<> {
        QPointer<PosNotifier> self(this);
        co_await m_repositories.orders->voidOrder(orderId);
        if (!self)
            co_return;
        voided = true;
        // Unlike checkout, the order is taken off the screen before the reload, so a voided order
        // is not left open to further actions.
        _update([](PosState &s) { s.order = std::nullopt; }, QStringLiteral("订单已作废，菜品已退回"));
        co_await _syncAfterWrite();
    });
    co_return voided;
}

QCoro::Task<bool> PosNotifier::returnToOrder(qint64 orderId)
{
    bool reopened = false;
    co_await _guard([&, this]() -> QCoro::Task<> {
        QPointer<PosNotifier> self(this);
        co_await m_repositories.orders->returnToOrder(orderId);
        if (!self)
            co_return;
        // Recorded before the re-read, so the result reflects the reopening itself and not the
        // refresh that follows.
        reopened = true;
        co_await _rereadIfCurrent(orderId);
        if (!self)
            co_return;
        _toast(QStringLiteral("已撤回结账，可修改收款后重新结账"));
        co_await _syncAfterWrite();
    });
    co_return reopened;
}

// Only clears the shown order locally; the back end is not told.
void PosNotifier::closeOrder()
{
    _update([](PosState &s) { s.order = std::nullopt; });
}

QCoro::Task<> PosNotifier::pickUpHold(DishOrder hold)
{
    co_await _guard([&, this]() -> QCoro::Task<> {
        // The label is taken from the order just read, not from the list entry passed in, which
        // may be out of date.
        const auto said = [](const DishOrder &fresh) -> std::optional<QString> {
            return QStringLiteral("已取单「%1」").arg(fresh.tableLabel());
        };
        co_await _showOrderAgain(hold.id, said);
    });
}
