#pragma once

#include "data/models/dining_table.h"
#include "ui/sheet_type.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <optional>

// The switch-table dialog's offer (SwitchTableDialog.qml): the free tables other than the order's
// own, in list order. Made by showSwitchTableDialog.
class SwitchTableDialogModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by showSwitchTableDialog")
    CANTEEN_SHEET("SwitchTableDialog")
    Q_PROPERTY(QVariantList tables READ tablesValue NOTIFY changed)
    Q_PROPERTY(QVariant currentTableId READ currentTableIdValue NOTIFY changed)
    // {id, name} of each table offered.
    Q_PROPERTY(QVariantList offered READ offeredValue NOTIFY changed)
    Q_PROPERTY(QString emptyText READ emptyText CONSTANT)
public:
    using QObject::QObject;

    QVariantList tablesValue() const;
    QVariant currentTableIdValue() const;
    void setTables(QList<DiningTable> tables, std::optional<qint64> currentTableId);

    static QList<DiningTable> offer(const QList<DiningTable> &tables, std::optional<qint64> currentTableId);
    QVariantList offeredValue() const;
    static QString emptyText() { return QStringLiteral("当前没有空闲桌台"); }

signals:
    void changed();

private:
    QList<DiningTable> m_tables;
    std::optional<qint64> m_currentTableId;
};

// The chosen table of the offer, none when nothing was chosen.
QCoro::Task<std::optional<DiningTable>> showSwitchTableDialog(std::optional<qint64> currentTableId,
                                                              QList<DiningTable> tables);
