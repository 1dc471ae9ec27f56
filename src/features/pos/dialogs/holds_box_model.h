#pragma once

#include "data/models/dish_order.h"
#include "ui/keyed_list_model.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <optional>

#include "ui/dialog_request.h"
#include "ui/sheet_type.h"
class PosNotifier;

// The rows of the held-orders box (HoldsBox.qml): the workbench's held orders in the back-end's
// order, followed live while the box is open, with each row's texts.
class HoldsBoxModel : public KeyedListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by showHoldsSheet")
    CANTEEN_SHEET("HoldsBox")
    // The workbench whose held orders are shown (a PosNotifier).
    Q_PROPERTY(QObject *workbench READ workbench NOTIFY workbenchChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    // The number of held orders followed by " 单".
    Q_PROPERTY(QString countText READ countText NOTIFY countChanged)
    Q_PROPERTY(QString emptyText READ emptyText CONSTANT)

public:
    enum Role {
        TableRole = Qt::UserRole + 1,
        TitleRole,
        SubtitleRole,
        OrderIdRole,
    };

    explicit HoldsBoxModel(QObject *parent = nullptr);

    QObject *workbench() const;
    void setWorkbench(QObject *workbench);
    int count() const { return int(m_holds.size()); }
    QString countText() const;
    static QString emptyText() { return QStringLiteral("暂时没有挂单"); }

    // The order's name in the leading box: its table name, or "—" without one.
    static QString tableText(const DishOrder &order);
    // "<status> · <n> 件 · 应收 ¥<fee>"
    static QString titleText(const DishOrder &order);
    // "单号 <trade no>", then the pickup number, the diners and the member when there are any.
    static QString subtitleText(const DishOrder &order);

    // Re-reads the held orders ("刷新"); the rows follow when the answer is in.
    Q_INVOKABLE void refresh();
    // Closes the box's request with the order of that row.
    Q_INVOKABLE void choose(DialogRequest *request, int row) const;

signals:
    void workbenchChanged();
    void countChanged();

private:
    void _reload();

    QPointer<PosNotifier> m_pos;
    KeyedRows<DishOrder> m_holds;
};

// Opens the held-orders box over the workbench; completes with the tapped order, or none when the
// box was closed another way.
QCoro::Task<std::optional<DishOrder>> showHoldsSheet(PosNotifier *pos);
