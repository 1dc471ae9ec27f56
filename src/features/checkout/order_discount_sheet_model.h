#pragma once

#include "data/models/dish_order.h"
#include "ui/sheet_type.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <optional>

class PosNotifier;

// The whole-order discount sheet: a rate in 折 (8.8 折 = pay 88 %) or an amount off, previewed on
// the order's total after member prices, or the discount removed. Works on the order it was
// opened with; the back-end computes the real amounts.
class OrderDiscountSheetModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by showOrderDiscountSheet")
    CANTEEN_SHEET("OrderDiscountSheet")
    Q_PROPERTY(bool amountMode READ amountMode WRITE setAmountMode NOTIFY changed)
    Q_PROPERTY(QString valueText READ valueText WRITE setValueText NOTIFY changed)
    Q_PROPERTY(QString originNote READ originNote CONSTANT)
    Q_PROPERTY(QString baseText READ baseText CONSTANT)
    Q_PROPERTY(QString memberLine READ memberLine CONSTANT)
    Q_PROPERTY(QString hint READ hint NOTIFY changed)
    Q_PROPERTY(QString previewText READ previewText NOTIFY changed)
    Q_PROPERTY(QString overpaidWarning READ overpaidWarning NOTIFY changed)
    Q_PROPERTY(bool canClear READ canClear CONSTANT)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(bool canConfirm READ canConfirm NOTIFY changed)
    Q_PROPERTY(QString confirmText READ confirmText NOTIFY changed)

public:
    OrderDiscountSheetModel(PosNotifier *pos, DishOrder order, QObject *parent = nullptr);

    // x with one decimal, without a trailing ".0": 8.8 is "8.8", 8 is "8", 9.96 is "10".
    static QString zheText(double rate);
    // Rounded to fen, halves away from zero.
    static double toFen(double yuan);

    bool amountMode() const { return m_amountMode; }
    void setAmountMode(bool amountMode);
    QString valueText() const { return m_valueText; }
    // Only digits and decimal points are kept.
    void setValueText(const QString &text);
    std::optional<double> value() const;
    bool valid() const;
    double base() const;
    double preview() const;
    QString originNote() const;
    QString baseText() const;
    QString memberLine() const;
    QString hint() const { return m_amountMode ? QStringLiteral("立减金额，如 10") : QStringLiteral("折扣，如 8.8"); }
    QString previewText() const;
    // Said when the previewed total falls below what the order has already collected; empty
    // otherwise.
    QString overpaidWarning() const;
    bool canClear() const { return m_order.orderDiscountType.has_value(); }
    bool busy() const;
    bool canConfirm() const { return valid() && !busy(); }
    QString confirmText() const;

    Q_INVOKABLE void confirm();
    Q_INVOKABLE void clear();
    QCoro::Task<> submit();
    QCoro::Task<> remove();

signals:
    void changed();
    // A discount was applied or removed: the sheet closes with true.
    void done();

private:
    QPointer<PosNotifier> m_pos;
    DishOrder m_order;
    bool m_amountMode = false;
    QString m_valueText;
};

// Opens the discount sheet for the order: true after a discount was applied or removed, none
// when cancelled.
QCoro::Task<std::optional<bool>> showOrderDiscountSheet(PosNotifier *pos, DishOrder order);
