/*
 * Turns a DishOrder into the texts and flags shown by the takeout cards, the history rows and the
 * order detail. The two of() functions build value rows from one order and keep no link to it. The
 * list classes at the end publish the fields of those rows as model roles, keyed by order id, so a
 * field and its role entry have to change together. Optional parts such as the table or the pickup
 * number bring their own separator, so a missing one leaves no stray " · ".
 */
#include "features/orders/order_rows.h"

#include "core/utils/money.h"

#include <QStringList>

namespace {

// Shared by cards and history rows, so that an order gets the same pill in both.
bool highlighted(const DishOrder &order)
{
    return order.isCheckouted() || order.isCompleted();
}

} // namespace

QString orderTypeLabel(const QString &orderType)
{
    if (orderType == QLatin1String("hall_food"))
        return QStringLiteral("堂食");
    if (orderType == QLatin1String("takeout"))
        return QStringLiteral("外卖");
    if (orderType == QLatin1String("pickup"))
        return QStringLiteral("外带");
    if (orderType == QLatin1String("room_service"))
        return QStringLiteral("送餐到房");
    return orderType;
}

// busy comes from the caller because it belongs to the holder's state, not to the order. It takes
// part in the card's operator==, so a change of busy alone makes two cards differ.
TakeoutCard TakeoutCard::of(const DishOrder &order, bool busy)
{
    TakeoutCard card;
    card.orderId = order.id;
    card.status = order.statusZh();
    card.statusHighlighted = highlighted(order);
    if (order.hasPickupNo())
        card.pickup = QStringLiteral("取餐号 ") + order.pickupNo;
    card.amount = Money::markedText(order.totalFee);
    card.customer = order.name.isEmpty() ? QStringLiteral("顾客") : order.name;
    if (!order.phone.isEmpty())
        card.customer += QStringLiteral(" · ") + order.phone;
    card.address = order.deliveryAddress.isEmpty() ? QStringLiteral("顾客未填地址") : order.deliveryAddress;
    card.dishNames = order.dishNames;
    if (!order.remark.isEmpty())
        card.remark = QStringLiteral("备注 ") + order.remark;
    QStringList delivery{order.deliveryStatusZh(), order.deliveryTaskStatusZh()};
    if (!order.riderName.isEmpty())
        delivery << QStringLiteral("骑手 ") + order.riderName;
    // A status without text gives an empty string, which join() would turn into a stray separator.
    // QString() equals any empty string, so "", "A", "骑手 B" comes out as "A · 骑手 B".
    delivery.removeAll(QString());
    card.delivery = delivery.join(QStringLiteral(" · "));
    card.canAccept = order.canAcceptOrder();
    card.canCallRider = order.canCallRider();
    // The order of the tests matters: a closed order reads "已结束" even when the shop had accepted
    // it, and whatever is neither closed nor accepted falls through to "待顾客付款".
    if (!card.canAccept && !card.canCallRider) {
        if (order.isClosedStatus())
            card.ended = QStringLiteral("已结束");
        else if (order.acceptedByShop())
            card.ended = QStringLiteral("已接单，等骑手");
        else
            card.ended = QStringLiteral("待顾客付款");
    }
    card.busy = busy;
    return card;
}

HistoryRow HistoryRow::of(const DishOrder &order)
{
    HistoryRow row;
    row.orderId = order.id;
    row.tradeNo = order.tradeNo;
    row.status = order.statusZh();
    row.statusHighlighted = highlighted(order);
    // The parentheses are needed because + binds tighter than ?:, and without them the type would
    // be joined to the creation time alone. A hall_food order with no time and table A3 gives "— ·
    // 堂食 · A3".
    row.title = (order.createdAt.isEmpty() ? QStringLiteral("—") : order.createdAt) + QStringLiteral(" · ")
                + orderTypeLabel(order.orderType);
    if (!order.diningTableName.isEmpty())
        row.title += QStringLiteral(" · ") + order.diningTableName;
    if (!order.pickupNo.isEmpty())
        row.title += QStringLiteral(" · 取餐号 ") + order.pickupNo;
    // The markedText() amounts bring their own ¥, so the pattern has none; returnToOrderQuestion()
    // uses text() and writes the sign itself.
    row.subtitle = QStringLiteral("单号 %1 · %2 件 · 应收 %3 · 已收 %4")
                       .arg(order.tradeNo)
                       .arg(order.dishQuantity())
                       .arg(Money::markedText(order.totalFee), Money::markedText(order.paidAmount));
    return row;
}

QString detailHeadLine(const DishOrder &order)
{
    QString head = QStringLiteral("单号 ") + order.tradeNo;
    if (!order.pickupNo.isEmpty())
        head += QStringLiteral(" · 取餐号 ") + order.pickupNo;
    if (!order.diningTableName.isEmpty())
        head += QStringLiteral(" · ") + order.diningTableName;
    // The line break is added even when the creation time is empty, so the time and the remark
    // stay below the order number.
    head += u'\n' + order.createdAt;
    if (!order.remark.isEmpty())
        head += QStringLiteral(" · 备注 ") + order.remark;
    return head;
}

QString detailItemName(const DishOrderItem &item)
{
    // A returned dish "面" with the options "大" gives "面（大） · 已退".
    QString name = item.dishName;
    if (item.hasSpec())
        name += QStringLiteral("（") + item.specText() + QStringLiteral("）");
    if (item.isCancelled())
        name += QStringLiteral(" · 已退");
    return name;
}

QString returnToOrderQuestion(const DishOrder &order)
{
    return QStringLiteral(
               "订单将回到「已收款待结账」，可继续修改收款或重新结账。\n已收的 ¥%1 不会退回，今日营收口径也不变。")
        .arg(Money::text(order.paidAmount));
}

// orderId is both a role and the key that identifies a row. A new field of TakeoutCard reaches QML
// only with an entry here, under a number and a name not yet taken.
TakeoutCardList::TakeoutCardList(QObject *parent)
    : KeyedListModel(parent)
    , rows(this, &TakeoutCard::orderId,
           {
               {Qt::UserRole + 1, "orderId", &TakeoutCard::orderId},
               {Qt::UserRole + 2, "status", &TakeoutCard::status},
               {Qt::UserRole + 3, "statusHighlighted", &TakeoutCard::statusHighlighted},
               {Qt::UserRole + 4, "pickup", &TakeoutCard::pickup},
               {Qt::UserRole + 5, "amount", &TakeoutCard::amount},
               {Qt::UserRole + 6, "customer", &TakeoutCard::customer},
               {Qt::UserRole + 7, "address", &TakeoutCard::address},
               {Qt::UserRole + 8, "dishNames", &TakeoutCard::dishNames},
               {Qt::UserRole + 9, "remark", &TakeoutCard::remark},
               {Qt::UserRole + 10, "delivery", &TakeoutCard::delivery},
               {Qt::UserRole + 11, "canAccept", &TakeoutCard::canAccept},
               {Qt::UserRole + 12, "canCallRider", &TakeoutCard::canCallRider},
               {Qt::UserRole + 13, "ended", &TakeoutCard::ended},
               {Qt::UserRole + 14, "busy", &TakeoutCard::busy},
           })
{
}

// Role numbers belong to one model: Qt::UserRole + 5 is the title here but the amount in
// TakeoutCardList, so code that works with both lists has to go by role name.
HistoryRowList::HistoryRowList(QObject *parent)
    : KeyedListModel(parent)
    , rows(this, &HistoryRow::orderId,
           {
               {Qt::UserRole + 1, "orderId", &HistoryRow::orderId},
               {Qt::UserRole + 2, "tradeNo", &HistoryRow::tradeNo},
               {Qt::UserRole + 3, "status", &HistoryRow::status},
               {Qt::UserRole + 4, "statusHighlighted", &HistoryRow::statusHighlighted},
               {Qt::UserRole + 5, "title", &HistoryRow::title},
               {Qt::UserRole + 6, "subtitle", &HistoryRow::subtitle},
           })
{
}
