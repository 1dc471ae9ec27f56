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
class SheetOrderFigures;

// "积分抵扣": part of what the order owes paid with the attached member's points, or an earlier
// deduction cancelled with 0. The back-end caps the points; works on the order it was opened with,
// and a deduction that got no business answer reads that order (and its member's points) again.
class PointsSheetModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by showPointsDeductionSheet")
    CANTEEN_SHEET("PointsDeductionSheet")
    Q_PROPERTY(QString owedNote READ owedNote NOTIFY changed)
    Q_PROPERTY(QString memberName READ memberName NOTIFY changed)
    Q_PROPERTY(QString availableText READ availableText NOTIFY changed)
    Q_PROPERTY(QString pointsText READ pointsText WRITE setPointsText NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(bool canConfirm READ canConfirm NOTIFY changed)
    Q_PROPERTY(QString confirmText READ confirmText NOTIFY changed)
    Q_PROPERTY(QString notice READ notice NOTIFY changed)

public:
    PointsSheetModel(PosNotifier *pos, DishOrder order, QObject *parent = nullptr);

    QString owedNote() const;
    // The member's name, "未挂会员" without one.
    QString memberName() const;
    qint64 available() const;
    QString availableText() const;
    QString pointsText() const { return m_pointsText; }
    // Only the digits are kept.
    void setPointsText(const QString &text);
    // The whole number typed; 0 for an empty field or one beyond a signed 64-bit number.
    qint64 points() const;
    bool busy() const;
    bool canConfirm() const;
    QString confirmText() const;
    // What the sheet read after a deduction that got no business answer; "" otherwise.
    QString notice() const;

    // "全部".
    Q_INVOKABLE void fillAll();
    Q_INVOKABLE void confirm();
    QCoro::Task<> submit();
    // After a deduction that got no business answer: the order read again.
    QCoro::Task<> recheck();

signals:
    void changed();
    // The deduction (or its cancellation) went through: the sheet closes with true.
    void done();

private:
    QPointer<PosNotifier> m_pos;
    SheetOrderFigures *m_figures;
    QString m_pointsText = QStringLiteral("0");
    bool m_submitting = false;
};

QCoro::Task<std::optional<bool>> showPointsDeductionSheet(PosNotifier *pos, DishOrder order);
