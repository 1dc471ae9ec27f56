#pragma once

#include "data/models/admin_session.h"
#include "data/models/dining_table.h"
#include "data/models/dish_order.h"

#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <optional>

// The answer of the diners dialog: the count shown when it was confirmed (0 from the takeaway
// variant) and the remark without surrounding blanks.
struct TableOrderInput
{
    Q_GADGET
    Q_PROPERTY(int peopleCount MEMBER peopleCount)
    Q_PROPERTY(QString remark MEMBER remark)
public:
    int peopleCount = 0;
    QString remark;

    friend bool operator==(const TableOrderInput &, const TableOrderInput &) = default;
};

// The answer of the table-in-use dialog.
class UsingTableChoice : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("An enumeration")
public:
    enum Value {
        createNew,
        continueExisting,
        cancel,
    };
    Q_ENUM(Value)
};

// The dialogs around tables and orders, opened through the dialog service. Each completes with
// none when it is dismissed.
QCoro::Task<std::optional<TableOrderInput>> showOpenTableDialog(DiningTable table);
QCoro::Task<std::optional<TableOrderInput>> showOrderInfoDialog(int peopleCount, QString remark);
QCoro::Task<std::optional<TableOrderInput>> showPickupOrderDialog();
QCoro::Task<std::optional<UsingTableChoice::Value>> showUsingTableDialog(std::optional<qint64> occupiedMinutes,
                                                                         DishOrder order, DiningTable table);
// The chosen table of the list, none when nothing was chosen.
QCoro::Task<std::optional<DiningTable>> showSwitchTableDialog(std::optional<qint64> currentTableId,
                                                              QList<DiningTable> tables);
// The chosen sub-shop's id.
QCoro::Task<std::optional<qint64>> showPickSubShopDialog(QList<SubShopOption> subShops);

// The variants of the diners dialog.
class TableOrderDialogModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Variant variant READ variant WRITE setVariant NOTIFY configChanged)
    // The table to open (open-table variant).
    Q_PROPERTY(QVariant table READ table WRITE setTable NOTIFY configChanged)
    // The order's count and remark (edit variant).
    Q_PROPERTY(int initialPeople READ initialPeople WRITE setInitialPeople NOTIFY configChanged)
    Q_PROPERTY(QString initialRemark READ initialRemark WRITE setInitialRemark NOTIFY configChanged)
    Q_PROPERTY(QString title READ title NOTIFY configChanged)
    Q_PROPERTY(QString confirmText READ confirmText NOTIFY configChanged)
    Q_PROPERTY(bool peopleShown READ peopleShown NOTIFY configChanged)
    Q_PROPERTY(QString peopleHint READ peopleHint NOTIFY configChanged)
    Q_PROPERTY(QString remarkHint READ remarkHint NOTIFY configChanged)
    Q_PROPERTY(int people READ people NOTIFY peopleChanged)
public:
    enum Variant {
        OpenTable,
        EditInfo,
        Pickup,
    };
    Q_ENUM(Variant)

    explicit TableOrderDialogModel(QObject *parent = nullptr);

    Variant variant() const { return m_variant; }
    void setVariant(Variant variant);
    QVariant table() const { return QVariant::fromValue(m_table); }
    void setTable(const QVariant &table);
    int initialPeople() const { return m_initialPeople; }
    void setInitialPeople(int people);
    QString initialRemark() const { return m_initialRemark; }
    void setInitialRemark(const QString &remark);

    QString title() const;
    QString confirmText() const;
    bool peopleShown() const { return m_variant != Pickup; }
    QString peopleHint() const;
    QString remarkHint() const;
    // The count shown: the configured start until a step button changes it.
    int people() const;

    // Never below 1; a count of 1 or less becomes 1.
    Q_INVOKABLE void decrement();
    // No upper limit.
    Q_INVOKABLE void increment();
    // What confirming gives with the remark as typed.
    Q_INVOKABLE QVariant answer(const QString &remark) const;
    TableOrderInput input(const QString &remark) const;

signals:
    void configChanged();
    void peopleChanged();

private:
    int _initialCount() const;

    Variant m_variant = OpenTable;
    DiningTable m_table;
    int m_initialPeople = 0;
    QString m_initialRemark;
    std::optional<int> m_people;
};

// The table-in-use dialog's texts.
class UsingTableDialogModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariant occupiedMinutes READ occupiedMinutesValue WRITE setOccupiedMinutesValue NOTIFY changed)
    Q_PROPERTY(QVariant order READ orderValue WRITE setOrderValue NOTIFY changed)
    Q_PROPERTY(QVariant table READ tableValue WRITE setTableValue NOTIFY changed)
    Q_PROPERTY(bool stale READ stale NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString lead READ lead NOTIFY changed)
    Q_PROPERTY(QString staleNote READ staleNote NOTIFY changed)
    Q_PROPERTY(QString tradeNo READ tradeNo NOTIFY changed)
    Q_PROPERTY(QString summary READ summary NOTIFY changed)
    // Up to three {text, cancelled} rows.
    Q_PROPERTY(QVariantList lines READ lines NOTIFY changed)
    Q_PROPERTY(QString moreLine READ moreLine NOTIFY changed)
    Q_PROPERTY(QString continueText READ continueText NOTIFY changed)
    Q_PROPERTY(QString createText READ createText NOTIFY changed)
    Q_PROPERTY(QString createNote READ createNote NOTIFY changed)
    // The answers as the dialog gives them (QML sees no lower-case enumerators).
    Q_PROPERTY(int continueChoice READ continueChoice CONSTANT)
    Q_PROPERTY(int createChoice READ createChoice CONSTANT)
    Q_PROPERTY(int cancelChoice READ cancelChoice CONSTANT)
public:
    using QObject::QObject;

    QVariant occupiedMinutesValue() const;
    void setOccupiedMinutesValue(const QVariant &minutes);
    QVariant orderValue() const { return QVariant::fromValue(m_order); }
    void setOrderValue(const QVariant &order);
    QVariant tableValue() const { return QVariant::fromValue(m_table); }
    void setTableValue(const QVariant &table);

    void setOccupiedMinutes(std::optional<qint64> minutes);

    // The order has stood untouched for 10 minutes or more.
    bool stale() const { return m_minutes && *m_minutes >= 10; }
    QString title() const;
    QString lead() const;
    QString staleNote() const;
    QString tradeNo() const { return QStringLiteral("#") + m_order.tradeNo; }
    QString summary() const;
    QVariantList lines() const;
    QString moreLine() const;
    QString continueText() const;
    QString createText() const;
    QString createNote() const;

    static int continueChoice() { return UsingTableChoice::continueExisting; }
    static int createChoice() { return UsingTableChoice::createNew; }
    static int cancelChoice() { return UsingTableChoice::cancel; }

    // Puts the trade number on the clipboard.
    Q_INVOKABLE void copyTradeNo() const;

signals:
    void changed();

private:
    std::optional<qint64> m_minutes;
    DishOrder m_order;
    DiningTable m_table;
};

// The switch-table dialog's offer: the free tables other than the order's own, in list order.
class SwitchTableDialogModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList tables READ tablesValue WRITE setTablesValue NOTIFY changed)
    Q_PROPERTY(QVariant currentTableId READ currentTableIdValue WRITE setCurrentTableIdValue NOTIFY changed)
    // {id, name} of each table offered.
    Q_PROPERTY(QVariantList offered READ offeredValue NOTIFY changed)
    Q_PROPERTY(QString emptyText READ emptyText CONSTANT)
public:
    using QObject::QObject;

    QVariantList tablesValue() const;
    void setTablesValue(const QVariantList &tables);
    QVariant currentTableIdValue() const;
    void setCurrentTableIdValue(const QVariant &id);

    static QList<DiningTable> offer(const QList<DiningTable> &tables, std::optional<qint64> currentTableId);
    QVariantList offeredValue() const;
    static QString emptyText() { return QStringLiteral("当前没有空闲桌台"); }

signals:
    void changed();

private:
    QList<DiningTable> m_tables;
    std::optional<qint64> m_currentTableId;
};

Q_DECLARE_METATYPE(TableOrderInput)
