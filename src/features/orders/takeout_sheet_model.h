#pragma once

#include "features/orders/order_list_sheet_model.h"
#include "features/orders/order_rows.h"
#include "ui/sheet_type.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <optional>

class PosNotifier;
class TakeoutNotifier;

// The takeout sheet ("外卖单"): the filter chips, the red count beside the title, the cards and
// "加载更多", over the session's takeout holder. It reads page 1 once it is up (start()) and
// passes the holder's messages to the snack bar. A card's "明细" opens the order detail.
class TakeoutSheetModel : public OrderListSheetModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by showTakeoutSheet")
    CANTEEN_SHEET("TakeoutSheet")
    Q_PROPERTY(QString title READ title CONSTANT)
    // "<total> 单", or "<n> 单待发货" while paid orders wait to be shipped.
    Q_PROPERTY(QString trailing READ trailing NOTIFY changed)
    // Chips as {label, value}, in order.
    Q_PROPERTY(QVariantList filters READ filters CONSTANT)
    Q_PROPERTY(int filter READ filter NOTIFY changed)
    Q_PROPERTY(QString blankText READ blankText CONSTANT)
    Q_PROPERTY(TakeoutCardList *cards READ cards CONSTANT)

public:
    // pos: the workbench, for the detail's "撤回结账" (none: the detail cannot take a check-out back).
    TakeoutSheetModel(TakeoutNotifier *takeout, PosNotifier *pos, QObject *parent = nullptr);

    QString title() const { return QStringLiteral("外卖单"); }
    QString trailing() const;
    QVariantList filters() const;
    int filter() const;
    QString blankText() const { return QStringLiteral("当前没有外卖单"); }
    TakeoutCardList *cards() { return &m_cards; }

    // "<total> 单" with no paid order waiting, else "<waiting> 单待发货".
    static QString trailingFor(qint64 total, qint64 waiting);

    // Reads page 1 and the badge (once; showTakeoutSheet calls it once the sheet is asked for).
    Q_INVOKABLE void start();
    // A chip, the current one included: selects it and reads page 1.
    Q_INVOKABLE void chooseFilter(int value);
    // "接单" and "呼叫骑手"; a tap while any card's action is sent does nothing.
    Q_INVOKABLE void accept(qint64 orderId);
    Q_INVOKABLE void callRider(qint64 orderId);

private:
    void _sync();
    const PagedList<DishOrder> *_orders() const override;
    QCoro::Task<> _readMore() override;
    std::optional<DishOrder> _order(qint64 orderId) const;

    QPointer<TakeoutNotifier> m_takeout;
    TakeoutCardList m_cards;
};

// Opens the takeout sheet over the workbench; completes when it is closed.
QCoro::Task<> showTakeoutSheet(TakeoutNotifier *takeout, PosNotifier *pos);
