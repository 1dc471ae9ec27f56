/*
 * Gives the workbench's operations their common access to the PosNotifier's state, writer and
 * runs, and the steps that follow a write. After a write went through, the order is read again and
 * shown, then tables and held orders are refreshed; a refused write is told to the cashier and may
 * take the order off the desk. Each re-read notes its run before it waits, so an answer that
 * arrives after the run stopped holding changes nothing.
 */
#include "state/pos_area.h"

#include "data/repositories/canteen_repository.h"
#include "state/pos_notifier.h"
#include "state/pos_payments.h"
#include "state/pos_tables.h"

const PosState &PosArea::_state() const
{
    return m_pos.m_state;
}

const PosRepositories &PosArea::_repositories() const
{
    return m_pos.m_repositories;
}

void PosArea::_update(const Change &change, std::optional<QString> toast)
{
    m_pos._update(change, std::move(toast));
}

PosArea::Run PosArea::_run() const
{
    return Run(&m_pos);
}

PosArea::Run PosArea::_busyRun() const
{
    return Run(&m_pos, &PosState::busy);
}

void PosArea::_unanswered()
{
    ++m_pos.m_unansweredWrites;
}

ApiException PosArea::_unreadableAnswer(const ModelReadError &error)
{
    // Unknown, not Refused, keeps this from counting as a refusal: _afterRefusal would only show
    // its message, without reading the order again.
    return ApiException(error.userMessage(), std::nullopt, std::nullopt, ApiException::Delivery::Unknown);
}

QCoro::Task<DishOrder> PosArea::_readOrder(qint64 orderId)
{
    return _repositories().catalog->order(orderId);
}

QCoro::Task<bool> PosArea::_showOrderAgain(qint64 orderId, std::optional<QString> toast, Run *ending)
{
    // The toast is captured by value because this function returns at its first wait-free step,
    // while the task it hands back may still need the message later.
    const ToastOf toastOf = [toast](const DishOrder &) { return toast; };
    return _showOrderAgain(orderId, toastOf, ending);
}

QCoro::Task<bool> PosArea::_showOrderAgain(qint64 orderId, ToastOf toastOf, Run *ending)
{
    const Run run = _run();
    std::optional<DishOrder> fresh = co_await run(_readOrder(orderId));
    if (!fresh)
        co_return false;
    // Made before show runs, since show moves the order out of fresh.
    const std::optional<QString> toast = toastOf(*fresh);
    // Replaces whatever order is current without comparing ids, unlike _rereadIfCurrent.
    const Change show = [&](PosState &s) { s.order = std::move(fresh); };
    if (ending)
        ending->release(show, toast);
    else
        _update(show, toast);
    co_return true;
}

QCoro::Task<> PosArea::_rereadIfCurrent(qint64 orderId)
{
    if (!_state().order || _state().order->id != orderId)
        co_return;
    const Run run = _run();
    std::optional<DishOrder> fresh = co_await run(_readOrder(orderId));
    if (!fresh)
        co_return;
    // Only when it is still the current order after the read.
    _update([&](PosState &s) {
        if (s.order && s.order->id == orderId)
            s.order = std::move(fresh);
    });
}

namespace {

// Why an order that was open here is no longer: none while it is still open.
std::optional<QString> closedElsewhere(const DishOrder &fresh)
{
    if (fresh.canEditDishes())
        return std::nullopt;
    if (fresh.isCheckouted() || fresh.isCompleted())
        return QStringLiteral("这张单已在别处结账，已从收银台移开");
    if (fresh.isCancelled())
        return QStringLiteral("这张单已在别处作废，已从收银台移开");
    // Tested after checkout and voiding, so those keep their own wording and only other closed
    // statuses are named by statusZh().
    if (fresh.isClosedStatus())
        return QStringLiteral("这张单已在别处") + fresh.statusZh() + QStringLiteral("，已从收银台移开");
    // Dishes can no longer be edited, yet no closed status matched: the order counts as still here
    // and stays current.
    return std::nullopt;
}

} // namespace

QCoro::Task<> PosArea::_afterRefusal(qint64 orderId, ApiException refusal)
{
    const Run run = _run();
    // Taken before the read, so an order already closed on this desk when the refusal came is not
    // reported as closed elsewhere.
    const bool wasOpenHere = _state().order && _state().order->id == orderId && _state().order->canEditDishes();
    if (refusal.delivery() != ApiException::Delivery::Refused || !wasOpenHere) {
        _toast(refusal.message());
        co_return;
    }
    std::optional<DishOrder> fresh;
    try {
        fresh = co_await _readOrder(orderId);
    } catch (const ApiException &) {
        // The refusal is what the cashier needs to read; the order stays as shown.
    } catch (const ModelReadError &) {
    }
    // Asked, not waited through: a failed read is caught above, and the refusal is said then too.
    if (!run.holds())
        co_return;
    const std::optional<QString> gone = fresh ? closedElsewhere(*fresh) : std::nullopt;
    QString text = refusal.message();
    if (gone) {
        // Joins two sentences: a refusal "余额不足" becomes "余额不足。" before the reason follows, while
        // one already ending in 。, ！ or ？, or an empty one, gets no extra mark.
        if (!text.isEmpty() && !QStringLiteral("。！？").contains(text.back()))
            text += QStringLiteral("。");
        text += *gone;
    }
    _update(
        [&](PosState &s) {
            // The current order may have changed during the read, or the read may have failed; the
            // state's order is then left alone, but the text is still shown.
            if (!fresh || !s.order || s.order->id != orderId)
                return;
            if (gone)
                s.order = std::nullopt;
            else
                s.order = std::move(*fresh);
        },
        text);
}

QCoro::Task<> PosArea::_syncAfterWrite()
{
    const Run run = _run();
    if (!co_await run(m_pos.tables().refreshTables()))
        co_return;
    // Started only once the tables are in and the run still holds.
    co_await m_pos.refreshHolds();
}

QCoro::Task<> PosArea::_refreshHolds()
{
    return m_pos.refreshHolds();
}

QCoro::Task<> PosArea::_afterFailedCharge(qint64 orderId, ApiException failure, QString unknownText)
{
    if (failure.outcomeUnknown()) {
        co_await m_pos.payments()._afterFailedWrite(orderId, failure, unknownText);
        co_return;
    }
    // A plain refusal leaves unknownText unused and, unlike _afterRefusal, does not read the order
    // again.
    _toast(failure.message());
}
