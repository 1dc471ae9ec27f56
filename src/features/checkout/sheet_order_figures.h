#pragma once

#include "data/models/dish_order.h"
#include "ui/lost_answer.h"

#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>

class PosNotifier;

// The order a checkout sheet works on, as the sheet last read it, and what the sheet says after a
// write of it got no business answer. The sheet draws its figures (what is owed, what was received,
// the member's points) from order() and offers no confirm while blocksConfirm().
class SheetOrderFigures : public QObject
{
    Q_OBJECT
public:
    // Whether the write shows in the order as read after it.
    using WentThrough = std::function<bool(const DishOrder &before, const DishOrder &after)>;
    // What the snack bar adds to "…确认已核销" from the order as read ("，本单待收 ¥1.00").
    using Found = std::function<QString(const DishOrder &after)>;

    // action and lookHere as LostAnswer takes them.
    SheetOrderFigures(DishOrder opened, QString action, QString lookHere, QObject *sheet);

    const DishOrder &order() const { return m_order; }
    bool blocksConfirm() const { return m_lost.blocksConfirm(); }
    QString notice() const { return m_lost.notice(); }

    // A write is about to be sent: it is judged against the order as the workbench holds it now,
    // and the notice of an earlier lost answer goes.
    void sending(PosNotifier *pos);
    // The write got no business answer: reads the order again and draws from that read. True when
    // the read shows the write went through (the snack bar then says so and the sheet ends as done);
    // false when it does not, or the read failed (then the figures stay and confirm stays off).
    QCoro::Task<bool> recheck(PosNotifier *pos, WentThrough wentThrough, Found found);

    // "，本单待收 ¥1.00".
    static QString owedFound(const DishOrder &after);

signals:
    void changed();

private:
    DishOrder m_order;
    LostAnswer m_lost;
};
