/*
 * Keeps a sheet's copy of its order in step with its writes. sending() refreshes the copy before a
 * write, and recheck() compares it with a new read when no business answer came.
 */
#include "features/checkout/sheet_order_figures.h"

#include "core/async/guard.h"
#include "core/utils/money.h"
#include "state/pos_notifier.h"
#include "ui/snack_bar_service.h"

SheetOrderFigures::SheetOrderFigures(DishOrder opened, QString action, QString lookHere, QObject *sheet)
    : QObject(sheet)
    , m_order(std::move(opened))
    , m_lost(std::move(action), std::move(lookHere))
{
}

void SheetOrderFigures::sending(PosNotifier *pos)
{
    if (pos && pos->state().order && pos->state().order->id == m_order.id)
        m_order = *pos->state().order;
    m_lost.clear();
    emit changed();
}

QCoro::Task<bool> SheetOrderFigures::recheck(PosNotifier *pos, WentThrough wentThrough, Found found)
{
    const Guard run(this);
    // Copied before m_order is replaced below, since wentThrough needs both the old and the new
    // order.
    const DishOrder before = m_order;
    m_lost.reading();
    emit changed();
    std::optional<DishOrder> fresh;
    if (pos) {
        // The outer optional is empty when the guard no longer holds, and then no member may be
        // touched; the inner one is empty when the read gave no order.
        const std::optional<std::optional<DishOrder>> read = co_await run(pos->readOrderAgain(before.id));
        if (!read)
            co_return false;
        fresh = *read;
    }
    if (!fresh) {
        m_lost.unread();
        emit changed();
        co_return false;
    }
    m_order = *fresh;
    if (wentThrough(before, *fresh)) {
        m_lost.clear();
        emit changed();
        SnackBarService::instance()->show(m_lost.doneText(found(*fresh)));
        co_return true;
    }
    m_lost.redrawn();
    emit changed();
    co_return false;
}

QString SheetOrderFigures::owedFound(const DishOrder &after)
{
    return QStringLiteral("，本单待收 ¥") + Money::text(after.notPay);
}
