/*
 * Compares an order id with the workbench's current order; no workbench, no order and another id
 * all fail alike.
 */
#include "features/checkout/sheet_order.h"

#include "state/pos_notifier.h"
#include "ui/snack_bar_service.h"

bool SheetOrder::stillCurrent(PosNotifier *pos, qint64 orderId)
{
    if (pos && pos->state().order && pos->state().order->id == orderId)
        return true;
    SnackBarService::instance()->show(QStringLiteral("本单已不是当前订单，请关闭后重新打开"));
    return false;
}
