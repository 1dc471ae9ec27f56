#pragma once

#include "data/models/dish_order.h"
#include "ui/sheet_type.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <optional>

class CanteenOrderRepository;
class CanteenRepository;
class PosNotifier;
class ProfileSource;

// The order detail ("订单明细", HistoryOrderDetail.qml) of one order as the back-end has it now:
// its head, lines (returned ones struck through), sums and payment records, the receipt and label
// reprints, and for a checked-out order "撤回结账" behind its permission and a confirmation,
// through the workbench. It reads and prints through the repositories itself; an answer that
// comes after the dialog closed is dropped (the model goes with the dialog).
class HistoryDetailModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by showHistoryOrderDetail")
    CANTEEN_SHEET("HistoryOrderDetail")
    Q_PROPERTY(QString title READ title NOTIFY changed)
    // The first read runs; it never comes back on for a later read.
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
    // An order was read and no read failed since: the content shows.
    Q_PROPERTY(bool shown READ shown NOTIFY changed)
    Q_PROPERTY(QString headLine READ headLine NOTIFY changed)
    // {lineId, name, comboLines (a set meal's picks), quantity, amount, cancelled}
    Q_PROPERTY(QVariantList lines READ lines NOTIFY changed)
    // {label, value, emphasised}: the order pane's totals, the first line named "折前"
    Q_PROPERTY(QVariantList sums READ sums NOTIFY changed)
    // "<method> ¥<amount>"
    Q_PROPERTY(QStringList payRecords READ payRecords NOTIFY changed)
    Q_PROPERTY(bool canReprint READ canReprint NOTIFY changed)
    // The order is checked out ("completed"): "撤回结账" shows.
    Q_PROPERTY(bool showReturn READ showReturn NOTIFY changed)
    Q_PROPERTY(bool returnAllowed READ returnAllowed NOTIFY changed)
    Q_PROPERTY(QString returnReason READ returnReason CONSTANT)

public:
    static inline const QString kReturnPermission = QStringLiteral("dish_order.return_to_order");

    // profiles: null for the desk's current profile source; pos: null leaves "撤回结账" with nothing
    // to act through.
    HistoryDetailModel(qint64 orderId, CanteenRepository *catalog, CanteenOrderRepository *orders, PosNotifier *pos,
                       ProfileSource *profiles, QObject *parent = nullptr);

    qint64 orderId() const { return m_orderId; }
    const std::optional<DishOrder> &order() const { return m_order; }
    QString title() const;
    bool loading() const { return m_loading; }
    QString error() const { return m_error.value_or(QString()); }
    bool shown() const { return m_order && !m_error; }
    QString headLine() const;
    QVariantList lines() const;
    QVariantList sums() const;
    QStringList payRecords() const;
    bool canReprint() const { return m_order.has_value(); }
    bool showReturn() const { return shown() && m_order->isCompleted(); }
    bool returnAllowed() const;
    static QString returnReason();

    // "补打标签", "重打小票", "撤回结账".
    Q_INVOKABLE void reprintLabel();
    Q_INVOKABLE void reprintReceipt();
    Q_INVOKABLE void returnToOrder();

    QCoro::Task<> load();
    QCoro::Task<> reprint(bool label);
    QCoro::Task<> takeBack();

signals:
    void changed();

private:
    qint64 m_orderId;
    CanteenRepository *m_catalog;
    CanteenOrderRepository *m_orders;
    QPointer<PosNotifier> m_pos;
    QPointer<ProfileSource> m_profiles;
    std::optional<DishOrder> m_order;
    bool m_loading = true;
    std::optional<QString> m_error;
};

// Opens the detail of the order over the desk's repositories; completes when it closes. pos: the
// workbench that takes a check-out back.
QCoro::Task<> showHistoryOrderDetail(qint64 orderId, PosNotifier *pos);
