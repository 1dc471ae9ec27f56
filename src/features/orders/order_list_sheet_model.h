#pragma once

#include "data/models/dish_order.h"
#include "state/paged_load.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

class PosNotifier;
class StateHolderSignals;

// What the sheets that list a paged holder's orders share (the takeout sheet, the order history):
// the list's flags and footer, "加载更多", the holder's messages for the snack bar, an order's
// detail and the sheet going away. The sheet tells it where the list is.
class OrderListSheetModel : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool blank READ blank NOTIFY changed)
    // "已加载 <n> / <total> 单"
    Q_PROPERTY(QString footerText READ footerText NOTIFY changed)
    Q_PROPERTY(bool hasMore READ hasMore NOTIFY changed)
    Q_PROPERTY(bool loadingMore READ loadingMore NOTIFY changed)

public:
    bool loading() const;
    bool blank() const;
    QString footerText() const;
    bool hasMore() const;
    bool loadingMore() const;

    // The next page, appended; nothing while a page is read or when none is left.
    Q_INVOKABLE void loadMore();
    // "明细": the order detail over the sheet.
    Q_INVOKABLE void openDetail(qint64 orderId);
    // The sheet went: nothing more is shown or started from it.
    Q_INVOKABLE void close();

signals:
    void changed();

protected:
    // pos: the workbench, for the detail's "撤回结账". area names the sheet's tasks in the log.
    OrderListSheetModel(PosNotifier *pos, QString area, QObject *parent = nullptr);

    // The holder's list; none once the holder went.
    virtual const PagedList<DishOrder> *_orders() const { return nullptr; }
    // The holder's further page; called only while it lives.
    virtual QCoro::Task<> _readMore() = 0;
    // The holder's messages show in the snack bar while the sheet is open.
    void _follow(StateHolderSignals *holder);

    QPointer<PosNotifier> m_pos;
    bool m_open = true;
    bool m_started = false;

private:
    QString m_area;
};
