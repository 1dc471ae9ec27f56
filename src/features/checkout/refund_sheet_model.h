#pragma once

#include "data/models/dish_order.h"
#include "ui/sheet_type.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

class PosNotifier;
class SheetOrderFigures;

// The refund sheet: an amount up to what the order received, shown split into what goes back to
// the customer's WeChat by itself and what the cashier hands back in person; confirmed in a
// dialog, then sent through the workbench. Works on the order it was opened with; a refund that got
// no business answer reads that order again and draws what it received from that read.
class RefundSheetModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by showRefundSheet")
    CANTEEN_SHEET("RefundSheet")
    Q_PROPERTY(QString amountText READ amountText WRITE setAmountText NOTIFY changed)
    Q_PROPERTY(QString limitNote READ limitNote NOTIFY changed)
    Q_PROPERTY(bool overLimit READ overLimit NOTIFY changed)
    Q_PROPERTY(QString limitLine READ limitLine NOTIFY changed)
    Q_PROPERTY(bool canConfirm READ canConfirm NOTIFY changed)
    Q_PROPERTY(QString confirmText READ confirmText NOTIFY changed)
    Q_PROPERTY(QString onlineText READ onlineText NOTIFY changed)
    Q_PROPERTY(QString offlineText READ offlineText NOTIFY changed)
    Q_PROPERTY(bool showOffline READ showOffline NOTIFY changed)
    Q_PROPERTY(QString wechatNote READ wechatNote NOTIFY changed)
    Q_PROPERTY(bool submitting READ submitting NOTIFY changed)
    Q_PROPERTY(QString notice READ notice NOTIFY changed)

public:
    RefundSheetModel(PosNotifier *pos, DishOrder order, QObject *parent = nullptr);

    // The order as the sheet last read it.
    const DishOrder &order() const;
    QString amountText() const { return m_amountText; }
    void setAmountText(const QString &text);
    // "可退上限 ¥100.00" beside the title.
    QString limitNote() const;
    bool overLimit() const;
    QString limitLine() const;
    bool canConfirm() const;
    QString confirmText() const;
    double onlinePart() const;
    double offlinePart() const;
    QString onlineText() const;
    QString offlineText() const;
    bool showOffline() const { return offlinePart() > 0; }
    QString wechatNote() const;
    // "其中：微信原路退回 ¥60.00（退到顾客微信）；线下退给顾客 ¥20.00（需自己经手）。"
    QString splitSentence() const;
    bool submitting() const { return m_submitting; }
    // What the sheet read after a refund that got no business answer; "" otherwise.
    QString notice() const;

    // "全额退".
    Q_INVOKABLE void fillPaid();
    // The confirm button: asks, then refunds; the sheet closes once the refund was made.
    Q_INVOKABLE void confirm();
    QCoro::Task<> submit();
    // After a refund that got no business answer: the order read again.
    QCoro::Task<> recheck();

signals:
    void changed();
    // The refund was made: the sheet closes.
    void done();

private:
    double _amount() const;

    QPointer<PosNotifier> m_pos;
    SheetOrderFigures *m_figures;
    QString m_amountText;
    // The amount of the refund last sent.
    double m_sentAmount = 0.0;
    bool m_submitting = false;
};

// Opens the refund sheet for the order; completes when it closes.
QCoro::Task<> showRefundSheet(PosNotifier *pos, DishOrder order);
