/*
 * Runs the sheet that puts an order's debt on a room's bill. The base class supplies the rooms,
 * the pick and the changed() and done() signals; this class adds the amount and the order held in
 * m_figures. send() takes the picked room and the typed amount, notes the amount and starts the
 * charge, and recheck() compares a new read of the order with that amount.
 */
#include "features/checkout/room_charge_sheet_model.h"

#include "core/async/guard.h"
#include "core/async/launch.h"
#include "core/utils/money.h"
#include "core/utils/typed_amount.h"
#include "features/checkout/sheet_order.h"
#include "features/checkout/sheet_order_figures.h"
#include "state/pos_notifier.h"
#include "state/pos_rooms.h"
#include "ui/dialog_service.h"
#include "ui/sheet_write.h"

// The starting amount is read from m_figures because the order has been moved there; m_figures
// must stay declared before m_amountText.
RoomChargeSheetModel::RoomChargeSheetModel(PosNotifier *pos, DishOrder order, QObject *parent)
    : RoomListModel(pos, parent)
    , m_figures(new SheetOrderFigures(std::move(order), QStringLiteral("挂账"),
                                      QStringLiteral("本单的「收款记录」或「历史订单」"), this))
    , m_amountText(Money::text(m_figures->order().notPay))
{
    // Workbench state needs no connection here: the base class's _sync() already answers it with
    // changed().
    connect(m_figures, &SheetOrderFigures::changed, this, &RoomChargeSheetModel::changed);
}

QString RoomChargeSheetModel::owedNote() const
{
    return QStringLiteral("待收 ¥") + Money::text(m_figures->order().notPay);
}

void RoomChargeSheetModel::setAmountText(const QString &text)
{
    if (SheetWrite::setText(m_amountText, text))
        emit changed();
}

double RoomChargeSheetModel::_amount() const
{
    return TypedAmount::read(m_amountText).valueOrZero();
}

bool RoomChargeSheetModel::overLimit() const
{
    return TypedAmount::read(m_amountText).exceeds(m_figures->order().notPay);
}

QString RoomChargeSheetModel::limitLine() const
{
    return overLimit() ? QStringLiteral("挂账金额不能超过本单待收金额") : QString();
}

bool RoomChargeSheetModel::canConfirm() const
{
    // The workbench takes a charge of at least one fen; less is never offered.
    return hasSelection() && TypedAmount::read(m_amountText).atLeastOneFen() && !overLimit() && !busy() && !m_submitting
           && !m_figures->blocksConfirm();
}

QString RoomChargeSheetModel::confirmText() const
{
    // The missing room comes first, as no amount can be confirmed without a pick.
    if (!hasSelection())
        return QStringLiteral("请先选房间");
    return QStringLiteral("确认挂账 ¥") + Money::text(_amount());
}

QString RoomChargeSheetModel::notice() const
{
    return m_figures->notice();
}

void RoomChargeSheetModel::confirm()
{
    if (canConfirm())
        launchTask(send(), QStringLiteral("room charge"));
}

QCoro::Task<> RoomChargeSheetModel::send()
{
    PosNotifier *workbench = pos();
    // roomCharge() is given a room and an amount but no order id, hence the check that this
    // sheet's order is still current.
    if (!workbench || !selected() || m_submitting || !SheetOrder::stillCurrent(workbench, m_figures->order().id))
        co_return;
    // A copy, because selected() refers to the pick itself, which _sync() may replace or reset
    // while the charge is under way.
    const RoomOption room = *selected();
    const double amount = _amount();
    m_sentAmount = amount;
    m_figures->sending(workbench);
    QCoro::Task<bool> write = workbench->rooms().roomCharge(room, amount);
    co_await SheetWrite::run(this, &RoomChargeSheetModel::m_submitting, std::move(write), workbench);
}

QCoro::Task<> RoomChargeSheetModel::recheck()
{
    const Guard run(this);
    // A room charge lowers what is owed by its amount and marks the order as charged to a room.
    const double amount = m_sentAmount;
    // Either sign is enough. Charging 30 of 80 owed hands lowered() 80, 50 and 30. The room mark
    // counts only when it is new, so for an order already charged to a room the amount alone
    // decides.
    const SheetOrderFigures::WentThrough charged = [amount](const DishOrder &before, const DishOrder &after) {
        return LostAnswer::lowered(before.notPay, after.notPay, amount) || (!before.chargeToRoom && after.chargeToRoom);
    };
    const SheetOrderFigures::Found found = &SheetOrderFigures::owedFound;
    QCoro::Task<bool> reading = m_figures->recheck(pos(), charged, found);
    const std::optional<bool> through = co_await run(std::move(reading));
    if (through && *through)
        emit done();
}

QCoro::Task<std::optional<bool>> showRoomChargeSheet(PosNotifier *pos, DishOrder order)
{
    auto *model = new RoomChargeSheetModel(pos, std::move(order));
    // Started before the sheet opens; refresh() asks for nothing when the rooms are already
    // loading.
    model->refresh();
    co_return co_await DialogService::instance()->openSheet<bool>(model);
}
