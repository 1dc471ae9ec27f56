#pragma once

#include "data/models/dish_order.h"
#include "features/orders/order_list_sheet_model.h"
#include "features/orders/order_rows.h"
#include "state/history_notifier.h"
#include "ui/date_picker_model.h"
#include "ui/sheet_type.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

class HistoryNotifier;
class PosNotifier;

// The order history sheet ("历史订单"): status and range chips, the order-number search, the rows
// and "加载更多", over the session's history holder. "自定义" asks for the days in the range
// picker; a cancelled picker changes nothing, not even the chip. A row opens the order detail.
//
// A further page is appended under the rows shown (their delegates stay); only a list that is no
// continuation of the one shown (page 1 again, a filter change) is reconciled row by row.
class HistorySheetModel : public OrderListSheetModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by showHistorySheet")
    CANTEEN_SHEET("HistorySheet")
    Q_PROPERTY(QString title READ title CONSTANT)
    // "<total> 单"
    Q_PROPERTY(QString trailing READ trailing NOTIFY changed)
    // Chips as {label, value}, in order.
    Q_PROPERTY(QVariantList statuses READ statuses CONSTANT)
    Q_PROPERTY(int status READ status NOTIFY changed)
    Q_PROPERTY(QVariantList ranges READ ranges CONSTANT)
    Q_PROPERTY(int range READ range NOTIFY changed)
    // The order number as last searched, for the field when the sheet opens.
    Q_PROPERTY(QString keyword READ keyword NOTIFY changed)
    Q_PROPERTY(QString blankText READ blankText CONSTANT)
    Q_PROPERTY(HistoryRowList *rows READ rows CONSTANT)

public:
    // pos: the workbench, for the detail's "撤回结账".
    HistorySheetModel(HistoryNotifier *history, PosNotifier *pos, QObject *parent = nullptr);

    QString title() const { return QStringLiteral("历史订单"); }
    QString trailing() const;
    QVariantList statuses() const;
    int status() const;
    QVariantList ranges() const;
    int range() const;
    QString keyword() const;
    QString blankText() const { return QStringLiteral("没有符合条件的订单"); }
    HistoryRowList *rows() { return &m_rows; }

    // Reads page 1 with the kept filters and dates (once; showHistorySheet calls it).
    Q_INVOKABLE void start();
    Q_INVOKABLE void chooseStatus(int value);
    // Any chip but "自定义" applies at once; "自定义" opens the range picker first.
    Q_INVOKABLE void chooseRange(int value);
    // The field's text, blanks around it removed; a blank one clears the search.
    Q_INVOKABLE void search(const QString &text);

    // "自定义" at the moment now: the picker over 1 January three years back up to today,
    // starting on today and the six days before; the chosen days are applied as a custom range.
    QCoro::Task<> pickCustomRange(QDateTime now);
    // The filter change for picked days at the moment now: each day at noon in now's time zone, so
    // the last day + 24 h is the next calendar day also where the clocks change that day (from
    // midnight, a 25-hour day would end on itself and lose the last day).
    static HistoryFilterChange customChange(const PickedDays &days, const QDateTime &now);

private:
    void _sync();
    const PagedList<DishOrder> *_orders() const override;
    QCoro::Task<> _readMore() override;

    QPointer<HistoryNotifier> m_history;
    HistoryRowList m_rows;
    // The orders the rows were last made from (shares the holder's list until it changes).
    QList<DishOrder> m_shown;
};

// Opens the history sheet over the workbench; completes when it is closed.
QCoro::Task<> showHistorySheet(HistoryNotifier *history, PosNotifier *pos);

// The picker for the order history's "自定义" at the moment now: from 1 January three years
// before now's year to today, starting on the day of now − 6 × 24 h up to today. None when
// cancelled.
QCoro::Task<std::optional<PickedDays>> showHistoryRangePicker(QDateTime now);
