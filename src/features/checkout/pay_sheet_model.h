#pragma once

#include "data/models/dish_order.h"
#include "features/checkout/pay_input.h"
#include "ui/sheet_type.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <optional>

class PosNotifier;

// The pay sheet: how much of the current order to collect now, by which of the seven methods and,
// for WeChat, in which way; and the round-off chips. It records nothing: confirming hands a
// PayInput back to the page.
//
// The order shown is the workbench's current one, and only while there is none the one the sheet
// was opened for. Every value the sheet shows is a property here; `changed` covers them all.
class PaySheetModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by showPaySheet")
    CANTEEN_SHEET("PaySheet")
    Q_PROPERTY(QString amountText READ amountText WRITE setAmountText NOTIFY changed)
    Q_PROPERTY(QString owedText READ owedText NOTIFY changed)
    Q_PROPERTY(QString owedLine READ owedLine NOTIFY changed)
    Q_PROPERTY(bool overLimit READ overLimit NOTIFY changed)
    Q_PROPERTY(QString limitLine READ limitLine NOTIFY changed)
    Q_PROPERTY(bool canConfirm READ canConfirm NOTIFY changed)
    Q_PROPERTY(QString confirmText READ confirmText NOTIFY changed)
    Q_PROPERTY(QString method READ method WRITE setMethod NOTIFY changed)
    Q_PROPERTY(QVariantList methods READ methods NOTIFY changed)
    Q_PROPERTY(bool showWxBox READ showWxBox NOTIFY changed)
    Q_PROPERTY(QString wxIcon READ wxIcon NOTIFY changed)
    Q_PROPERTY(QString wxTitle READ wxTitle NOTIFY changed)
    Q_PROPERTY(QString wxHint READ wxHint NOTIFY changed)
    Q_PROPERTY(bool wxHighlighted READ wxHighlighted NOTIFY changed)
    Q_PROPERTY(bool canSwitchToManual READ canSwitchToManual NOTIFY changed)
    Q_PROPERTY(QVariantList roundOffChips READ roundOffChips NOTIFY changed)
    Q_PROPERTY(QString settleLine READ settleLine NOTIFY changed)
    Q_PROPERTY(QString memberWarning READ memberWarning NOTIFY changed)
    Q_PROPERTY(bool roundingOff READ roundingOff NOTIFY changed)

public:
    PaySheetModel(PosNotifier *pos, DishOrder opened, QObject *parent = nullptr);

    // The seven payment methods in display order: key and label.
    static const QList<std::pair<QString, QString>> &paymentMethods();

    const DishOrder &order() const;

    QString amountText() const { return m_amountText; }
    void setAmountText(const QString &text);
    QString owedText() const;
    // "待收 ¥36.50" beside the title.
    QString owedLine() const { return QStringLiteral("待收 ¥") + owedText(); }
    bool overLimit() const;
    QString limitLine() const;
    bool canConfirm() const;
    QString confirmText() const;
    QString method() const { return m_method; }
    void setMethod(const QString &key);
    QVariantList methods() const;
    WxPayMode wxMode() const { return m_wxMode; }
    bool showWxBox() const { return m_method == QLatin1String("wxpay"); }
    QString wxIcon() const;
    QString wxTitle() const;
    QString wxHint() const;
    bool wxHighlighted() const { return m_wxMode != WxPayMode::Manual; }
    bool canSwitchToManual() const;
    // Chips {key, label, checked, enabled}: "full", "yuan", "jiao" and, with a round-off, "clear".
    QVariantList roundOffChips() const;
    QString settleHint() const;
    QString settleLine() const { return QStringLiteral("提示：") + settleHint(); }
    QString memberWarning() const;
    bool roundingOff() const { return m_roundOffsRunning > 0; }

    // "收全额": the amount owed with two decimals.
    Q_INVOKABLE void fillOwed();
    // A round-off chip: "yuan", "jiao" or "clear" (removes the round-off).
    Q_INVOKABLE void tapRoundOff(const QString &key);
    // "顾客已在别处付款？直接记账": this payment is recorded by hand (the shop setting stays).
    Q_INVOKABLE void switchToManual();
    // The sheet's result: the parsed amount, the method and this sheet's WeChat mode.
    PayInput payInput() const;
    Q_INVOKABLE QVariant result() const { return QVariant::fromValue(payInput()); }

    // One round-off through the workbench; the amount follows the new owed amount on success.
    QCoro::Task<> roundOff(std::optional<QString> mode);

signals:
    void changed();

private:
    QPointer<PosNotifier> m_pos;
    DishOrder m_opened;
    QString m_amountText;
    QString m_method;
    WxPayMode m_wxMode;
    int m_roundOffsRunning = 0;
};

// Opens the pay sheet for the order; the cashier's choice, or none when cancelled.
QCoro::Task<std::optional<PayInput>> showPaySheet(PosNotifier *pos, DishOrder order);
