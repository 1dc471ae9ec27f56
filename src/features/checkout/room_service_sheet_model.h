#pragma once

#include "features/checkout/room_list_model.h"
#include "ui/sheet_type.h"

#include <QString>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <optional>

class PosNotifier;

// "送餐到房": a room-service order for an occupied room, new or the one already in progress; the
// workbench makes it current. Needs no current order.
class RoomServiceSheetModel : public RoomListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by showRoomServiceSheet")
    CANTEEN_SHEET("RoomServiceSheet")
    Q_PROPERTY(QString remarkText READ remarkText WRITE setRemarkText NOTIFY changed)
    Q_PROPERTY(bool canConfirm READ canConfirm NOTIFY changed)
    Q_PROPERTY(QString confirmText READ confirmText NOTIFY changed)

public:
    explicit RoomServiceSheetModel(PosNotifier *pos, QObject *parent = nullptr);

    QString remarkText() const { return m_remarkText; }
    void setRemarkText(const QString &text);
    bool canConfirm() const { return hasSelection() && !busy() && !m_submitting; }
    QString confirmText() const { return hasSelection() ? QStringLiteral("开送餐单") : QStringLiteral("请先选房间"); }

    Q_INVOKABLE void confirm();
    QCoro::Task<> send();

private:
    QString m_remarkText;
    bool m_submitting = false;
};

// Opens the room-service sheet: true once a room-service order was opened, none otherwise.
QCoro::Task<std::optional<bool>> showRoomServiceSheet(PosNotifier *pos);
