#pragma once

#include <QJsonObject>
#include <QMetaType>
#include <QString>

// A hotel room booking that an order can be charged to or served in.
struct RoomOption
{
    Q_GADGET
    Q_PROPERTY(qint64 id MEMBER id)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QString phone MEMBER phone)
    Q_PROPERTY(QString roomNumber MEMBER roomNumber)

public:
    // The booking; sent as "booking_room_order_id".
    qint64 id = 0;
    // The guest.
    QString name;
    QString phone;
    QString roomNumber;

    static RoomOption fromJson(const QJsonObject &json);

    friend bool operator==(const RoomOption &, const RoomOption &) = default;
};

Q_DECLARE_METATYPE(RoomOption)
