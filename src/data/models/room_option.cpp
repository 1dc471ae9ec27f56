/*
 * Reads one room from its JSON object, converting each field separately and leaving the room
 * number as text.
 */
#include "data/models/room_option.h"

#include "data/models/json_read.h"

RoomOption RoomOption::fromJson(const QJsonObject &json)
{
    using namespace JsonRead;
    RoomOption room;
    room.id = toInt(json.value(u"id"));
    room.name = toText(json.value(u"name"));
    room.phone = toText(json.value(u"phone"));
    room.roomNumber = toText(json.value(u"room_number"));
    return room;
}
