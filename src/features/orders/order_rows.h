#pragma once

#include "data/models/dish_order.h"
#include "data/models/dish_order_item.h"
#include "ui/keyed_list_model.h"

#include <QString>
#include <QtQml/qqmlregistration.h>

// What the takeout cards, the history rows and the order detail write about an order. Amounts are
// rounded to the fen with two decimals, halves away from zero.

// One takeout card.
struct TakeoutCard
{
    qint64 orderId = 0;
    QString status;
    // Paid or finished: the pill in the brand colour.
    bool statusHighlighted = false;
    // "取餐号 <n>", or "" when the order has none.
    QString pickup;
    QString amount;
    // The name (or "顾客"), " · " and the phone when there is one.
    QString customer;
    // The delivery address, or "顾客未填地址".
    QString address;
    QString dishNames;
    // "备注 <remark>", or "".
    QString remark;
    // The delivery status, the rider task and "骑手 <name>", those there are, joined by " · ".
    QString delivery;
    bool canAccept = false;
    bool canCallRider = false;
    // When neither button shows: "已结束", "已接单，等骑手" or "待顾客付款"; "" otherwise.
    QString ended;
    // The card's accept or rider call is being sent: both buttons show a spinner.
    bool busy = false;

    static TakeoutCard of(const DishOrder &order, bool busy = false);
    friend bool operator==(const TakeoutCard &, const TakeoutCard &) = default;
};

// One row of the order history.
struct HistoryRow
{
    qint64 orderId = 0;
    QString tradeNo;
    QString status;
    bool statusHighlighted = false;
    // The creation time (or "—"), the order type, the table and the pickup number.
    QString title;
    // "单号 … · … 件 · 应收 ¥… · 已收 ¥…".
    QString subtitle;

    static HistoryRow of(const DishOrder &order);
    friend bool operator==(const HistoryRow &, const HistoryRow &) = default;
};

// "堂食", "外卖", "外带", "送餐到房", or any other type as it is.
QString orderTypeLabel(const QString &orderType);

// The order detail's head: "单号 …[ · 取餐号 …][ · table]", a line break, the creation time
// and " · 备注 …" when there is a remark.
QString detailHeadLine(const DishOrder &order);
// A line of the detail: the dish, its options in "（…）" and " · 已退" for a returned line.
QString detailItemName(const DishOrderItem &item);
// The question before "撤回结账".
QString returnToOrderQuestion(const DishOrder &order);

// The takeout sheet's cards, keyed by order id.
class TakeoutCardList : public KeyedListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Part of the takeout sheet's model")
public:
    explicit TakeoutCardList(QObject *parent = nullptr);

    KeyedRows<TakeoutCard> rows;
};

// The order history's rows, keyed by order id; a further page is appended under the rows shown.
class HistoryRowList : public KeyedListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Part of the history sheet's model")
public:
    explicit HistoryRowList(QObject *parent = nullptr);

    KeyedRows<HistoryRow> rows;
};
