/*
 * Runs the cashier's actions on a whole order as coroutines: each sends its request through the
 * order repository, then brings the shared PosState into line by reading the order again,
 * reloading the tables and held orders, or clearing the current order. State can change at every
 * co_await, so the methods take what they need from the current order before the first one and ask
 * their Run afterwards whether to go on. Actions on the current order return at once when there is
 * none, before a Run is taken.
 */
#include "state/pos_orders.h"

#include "state/pos_amounts.h"
#include "state/pos_notifier.h"

#include "core/api/api_exception.h"
#include "data/repositories/canteen_order_repository.h"
#include "data/repositories/canteen_repository.h"

PosOrders::PosOrders(PosNotifier &pos)
    : PosArea(pos)
{
}

QCoro::Task<> PosOrders::updateOrderInfo(int peopleCount, QString remark)
{
    if (!_state().order)
        co_return;
    // A copy, since the current order may be replaced or cleared while the request is under way;
    // the id and lock version sent must come from the same reading.
    const DishOrder order = *_state().order;
    const Run run = _busyRun();
    try {
        bool stale = false;
        // C++ does not allow co_await inside a catch handler, so the refusal is carried out of it
        // and dealt with below.
        std::optional<ApiException> refusal;
        try {
            co_await _repositories().orders->updateOrder(order.id, peopleCount, remark, order.lockVersion);
        } catch (const ApiException &e) {
            // A stale lock version is kept apart from other refusals: it leads to a re-read with
            // its own message, while the rest go to _afterRefusal.
            stale = e.code() == kStaleLockVersion;
            if (!stale)
                refusal = e;
        }
        // Asked, not waited through: the wait's refusal is caught above and is an outcome too.
        if (!run.holds())
            co_return;
        if (refusal) {
            co_await _afterRefusal(order.id, *refusal);
            co_return;
        }
        // With no text, a successful update shows the order again without a message from here.
        const std::optional<QString> text =
            stale ? std::optional(QStringLiteral("这张单刚被其他终端改过，已刷新，请重新修改")) : std::nullopt;
        co_await _showOrderAgain(order.id, text);
    } catch (...) {
        run.failed();
    }
}

QCoro::Task<> PosOrders::confirmOrder()
{
    if (!_state().order)
        co_return;
    const qint64 orderId = _state().order->id;
    const Run run = _busyRun();
    try {
        std::optional<ApiException> refusal;
        try {
            co_await _repositories().orders->confirm(orderId);
        } catch (const ApiException &e) {
            refusal = e;
        }
        // Asked, not waited through: the wait's refusal is caught above and is an outcome too.
        if (!run.holds())
            co_return;
        if (refusal) {
            co_await _afterRefusal(orderId, *refusal);
            co_return;
        }
        const QString text = QStringLiteral("已下单，后厨开始制作");
        // The held orders are reloaded only when showing the order again returned true.
        if (co_await _showOrderAgain(orderId, text))
            co_await _refreshHolds();
    } catch (...) {
        run.failed();
    }
}

QCoro::Task<> PosOrders::printOrder()
{
    co_await _print(&CanteenOrderRepository::printOrder, QStringLiteral("已发送打印"));
}

QCoro::Task<> PosOrders::printLabel()
{
    co_await _print(&CanteenOrderRepository::printLabel, QStringLiteral("已发送标签打印"));
}

// The member pointer picks the request, so both prints share one path. The text is taken by value
// because it is used after a suspension.
QCoro::Task<> PosOrders::_print(QCoro::Task<> (CanteenOrderRepository::*send)(qint64), QString done)
{
    if (!_state().order)
        co_return;
    const qint64 orderId = _state().order->id;
    CanteenOrderRepository *orders = _repositories().orders;
    const Run run = _busyRun();
    try {
        QCoro::Task<> sending = (orders->*send)(orderId);
        if (co_await run(std::move(sending)))
            _toast(done);
    } catch (...) {
        run.failed();
    }
}

QCoro::Task<> PosOrders::checkout()
{
    if (!_state().order)
        co_return;
    const DishOrder order = *_state().order;
    const Run run = _busyRun();
    try {
        if (!co_await run(_repositories().orders->checkout(order.id)))
            co_return;
        const QString label = order.tableLabel();
        _toast(order.needsDiningTable() ? QStringLiteral("「%1」已结账，桌台已释放").arg(label)
                                        : label + QStringLiteral("单已结账"));
        // The order stays shown while the tables and held orders reload.
        if (!co_await run(_syncAfterWrite()))
            co_return;
        _update([](PosState &s) { s.order = std::nullopt; });
    } catch (...) {
        run.failed();
    }
}

QCoro::Task<> PosOrders::autoCheckoutIfSettled()
{
    if (!_state().order || !_state().features.posAutoCheckout)
        co_return;
    // The reference is read only before the co_await; checkout() then takes its own copy of the
    // order.
    const DishOrder &order = *_state().order;
    // Owed in fen: a residue such as 1e-12 or a figure that is not a number is settled.
    if (PosAmounts::atLeastOneFen(order.notPay) && !order.chargeToRoom)
        co_return;
    co_await checkout();
}

QCoro::Task<bool> PosOrders::voidOrder(qint64 orderId)
{
    bool voided = false;
    const Run run = _busyRun();
    try {
        if (!co_await run(_repositories().orders->voidOrder(orderId)))
            co_return voided;
        // Set before the reload, so a reload that throws still reports the order as voided.
        voided = true;
        _update([](PosState &s) { s.order = std::nullopt; }, QStringLiteral("订单已作废，菜品已退回"));
        co_await _syncAfterWrite();
    } catch (...) {
        run.failed();
    }
    co_return voided;
}

QCoro::Task<bool> PosOrders::returnToOrder(qint64 orderId)
{
    bool reopened = false;
    const std::optional<qint64> shownBefore = _state().order ? std::optional(_state().order->id) : std::nullopt;
    const Run run = _busyRun();
    try {
        if (!co_await run(_repositories().orders->returnToOrder(orderId)))
            co_return reopened;
        // From here the result is true, even if the re-read or the reload fails.
        reopened = true;
        std::optional<DishOrder> fresh = co_await run(_readOrder(orderId));
        if (!fresh)
            co_return reopened;
        // A taken-back takeaway order is on no table and may not be among the held orders yet:
        // it becomes the current order, so it can be paid and checked out again from here. An
        // order the cashier opened meanwhile stays.
        _update(
            [&](PosState &s) {
                const std::optional<qint64> shownNow = s.order ? std::optional(s.order->id) : std::nullopt;
                // Say order 7 was shown and 9 is reopened: 9 replaces 7 if 7 is still shown, and
                // refreshes 9 if it is already there. If 12 was opened or 7 was closed meanwhile,
                // the state is left alone. No order before and none now compare equal, so 9 is
                // shown.
                if (shownNow == shownBefore || shownNow == orderId)
                    s.order = std::move(*fresh);
            },
            QStringLiteral("已撤回结账，可修改收款后重新结账"));
        co_await _syncAfterWrite();
    } catch (...) {
        run.failed();
    }
    co_return reopened;
}

void PosOrders::closeOrder()
{
    _update([](PosState &s) { s.order = std::nullopt; });
}

QCoro::Task<> PosOrders::pickUpHold(DishOrder hold)
{
    const Run run = _busyRun();
    try {
        // The message is built from the order just read, so its table label is current even if the
        // passed hold is out of date; only the hold's id is used.
        const ToastOf said = [](const DishOrder &fresh) -> std::optional<QString> {
            return QStringLiteral("已取单「%1」").arg(fresh.tableLabel());
        };
        co_await _showOrderAgain(hold.id, said);
    } catch (...) {
        run.failed();
    }
}
