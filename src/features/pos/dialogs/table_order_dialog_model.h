#pragma once

#include "data/models/dining_table.h"
#include "ui/sheet_type.h"

#include <QMetaType>
#include <QObject>
#include <QString>
#include <QVariant>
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

// The diners dialog (TableOrderDialog.qml) in its three variants: opening a table, editing the
// current order's count and remark, and (remark only) opening a takeaway order. Made by the
// showXxx functions below.
class TableOrderDialogModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by showOpenTableDialog, showOrderInfoDialog and showPickupOrderDialog")
    CANTEEN_SHEET("TableOrderDialog")
    Q_PROPERTY(Variant variant READ variant NOTIFY configChanged)
    // The table to open (open-table variant).
    Q_PROPERTY(QVariant table READ tableValue NOTIFY configChanged)
    // The order's count and remark (edit variant).
    Q_PROPERTY(int initialPeople READ initialPeople NOTIFY configChanged)
    Q_PROPERTY(QString initialRemark READ initialRemark NOTIFY configChanged)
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
    QVariant tableValue() const { return QVariant::fromValue(m_table); }
    void setTable(const DiningTable &table);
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
    // A digit typed on the keyboard: the first sets the count, the next ones while typing go on
    // writing it (1 then 2 gives 12), up to two digits; a step button ends the typing. A count of 0
    // is never taken.
    Q_INVOKABLE void typeDigit(int digit);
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
    // The count being typed, digit by digit; empty when the next digit starts afresh.
    QString m_typed;
};

// The diners dialog for opening the table, for editing the current order's count and remark, and
// for a takeaway order; each completes with none when it is dismissed.
QCoro::Task<std::optional<TableOrderInput>> showOpenTableDialog(DiningTable table);
QCoro::Task<std::optional<TableOrderInput>> showOrderInfoDialog(int peopleCount, QString remark);
QCoro::Task<std::optional<TableOrderInput>> showPickupOrderDialog();

Q_DECLARE_METATYPE(TableOrderInput)
