#pragma once

#include "data/models/dish_order.h"
#include "data/models/dish_order_item.h"
#include "ui/keyed_list_model.h"
#include "ui/sheet_type.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <optional>

class CanteenOrderRepository;
class PosNotifier;
class ProfileSource;

// The payment records dialog of one order: reads the records itself (first 50) and lets a cashier
// with the permission revoke a payment recorded by hand, through the workbench. Refunds and
// online payments are never revoked here.
class PayRecordsSheetModel : public KeyedListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by showPayRecordsSheet")
    CANTEEN_SHEET("PayRecordsSheet")
    Q_PROPERTY(QString subtitle READ subtitle CONSTANT)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
    Q_PROPERTY(bool empty READ empty NOTIFY changed)
    Q_PROPERTY(bool deleting READ deleting NOTIFY changed)

public:
    static inline const QString kPermission = QStringLiteral("dish_order_pay_record.delete");

    enum Role {
        AmountLineRole = Qt::UserRole + 1,
        TimeRole,
        // "refund", "online" or "manual".
        KindRole,
        RevokeEnabledRole,
        TooltipRole,
        // What a tap on a greyed "撤销" says: the refusal while the account may not revoke.
        RefusalRole,
    };

    // profiles: null for the desk's current profile source.
    PayRecordsSheetModel(PosNotifier *pos, CanteenOrderRepository *orders, ProfileSource *profiles, qint64 orderId,
                         QString subtitle, QObject *parent = nullptr);

    QString subtitle() const { return m_subtitle; }
    bool loading() const { return !m_records.has_value(); }
    QString error() const { return m_error.value_or(QString()); }
    bool empty() const { return m_records && m_records->isEmpty() && !m_error; }
    bool deleting() const { return m_deleting; }
    bool allowed() const;

    // The first line of a row: "-¥20.00 · 现金" for a refund, "¥20.00 · 现金" otherwise.
    static QString amountLine(const DishOrderPayRecord &record);
    // The grey line under the title for an order: "A1 · 已收 ¥31.50" ("订单" without a table).
    static QString subtitleFor(const DishOrder &order);

    Q_INVOKABLE void reload();
    Q_INVOKABLE void revoke(int row);
    QCoro::Task<> load();
    QCoro::Task<> revokeRecord(DishOrderPayRecord record);

signals:
    void changed();
    // A refusal to show in a snack bar (the permission is missing).
    void refused(const QString &text);

private:
    // A record as its row shows it now (the revoke button follows the permission and a revoke
    // under way).
    struct Row
    {
        DishOrderPayRecord record;
        bool revokeEnabled = false;
        QString tooltip;
        QString refusal;
    };

    void _rowsChanged();
    void _setRecords(QList<DishOrderPayRecord> records, std::optional<QString> error);

    QPointer<PosNotifier> m_pos;
    CanteenOrderRepository *m_orders;
    QPointer<ProfileSource> m_profiles;
    qint64 m_orderId;
    QString m_subtitle;
    std::optional<QList<DishOrderPayRecord>> m_records;
    std::optional<QString> m_error;
    bool m_deleting = false;
    KeyedRows<Row> m_rows;
};

// Opens the payment records of the order; completes when the dialog closes. orders: null for the
// desk's order repository.
QCoro::Task<> showPayRecordsSheet(PosNotifier *pos, qint64 orderId, QString subtitle,
                                  CanteenOrderRepository *orders = nullptr);
