#pragma once

#include "data/models/dish_order.h"
#include "features/checkout/room_list_model.h"
#include "ui/sheet_type.h"

#include <QString>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <optional>

class PosNotifier;
class SheetOrderFigures;

// "挂房账": all or part of what the order owes put on an occupied room's bill. The amount starts at
// what is owed and may not exceed it; works on the order it was opened with, and a charge that got no
// business answer reads that order again and draws what is owed from that read.
class RoomChargeSheetModel : public RoomListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by showRoomChargeSheet")
    CANTEEN_SHEET("RoomChargeSheet")
    Q_PROPERTY(QString owedNote READ owedNote NOTIFY changed)
    Q_PROPERTY(QString amountText READ amountText WRITE setAmountText NOTIFY changed)
    Q_PROPERTY(bool overLimit READ overLimit NOTIFY changed)
    Q_PROPERTY(QString limitLine READ limitLine NOTIFY changed)
    Q_PROPERTY(bool canConfirm READ canConfirm NOTIFY changed)
    Q_PROPERTY(QString confirmText READ confirmText NOTIFY changed)
    Q_PROPERTY(QString notice READ notice NOTIFY changed)

public:
    RoomChargeSheetModel(PosNotifier *pos, DishOrder order, QObject *parent = nullptr);

    QString owedNote() const;
    QString amountText() const { return m_amountText; }
    void setAmountText(const QString &text);
    bool overLimit() const;
    QString limitLine() const;
    bool canConfirm() const;
    QString confirmText() const;
    // What the sheet read after a charge that got no business answer; "" otherwise.
    QString notice() const;

    Q_INVOKABLE void confirm();
    QCoro::Task<> send();
    // After a charge that got no business answer: the order read again.
    QCoro::Task<> recheck();

private:
    double _amount() const;

    SheetOrderFigures *m_figures;
    QString m_amountText;
    // The amount of the charge last sent.
    double m_sentAmount = 0.0;
    bool m_submitting = false;
};

// Opens the room charge sheet for the order: true once the room was charged, none otherwise.
QCoro::Task<std::optional<bool>> showRoomChargeSheet(PosNotifier *pos, DishOrder order);
