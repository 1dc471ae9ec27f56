#pragma once

#include "data/models/canteen_member.h"
#include "data/models/room_option.h"
#include "state/pos_area.h"

#include <QList>
#include <QString>
#include <QtGlobal>

#include <QCoro/QCoroTask>

#include <optional>

// Hotel rooms and vouchers: room bookings, a charge to a room, voucher codes looked up and redeemed.
class PosRooms : public PosArea
{
public:
    explicit PosRooms(PosNotifier &pos);

    // Looks a voucher code up (with or without a current order).
    QCoro::Task<std::optional<RedemptionPreview>> lookupVoucher(QString code, QString source);
    // Redeems a looked-up voucher; an order it creates becomes the current one.
    QCoro::Task<bool> redeemVoucher(RedemptionPreview preview, std::optional<qint64> tableId);
    // Hotel room bookings into `rooms` (loadingRooms while it reads).
    QCoro::Task<> refreshRooms();
    // Charges the current order to a room booking.
    QCoro::Task<bool> roomCharge(RoomOption room, double amount);
};
