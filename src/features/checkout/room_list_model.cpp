/*
 * Turns the workbench's rooms into list rows and keeps the cashier's pick in step with them. State
 * changes and select() both lead to _sync(), which settles the pick first, then rebuilds the rows
 * from it and emits changed().
 */
#include "features/checkout/room_list_model.h"

#include "core/async/launch.h"
#include "state/pos_notifier.h"
#include "state/pos_rooms.h"

#include <QStringList>

RoomListModel::RoomListModel(PosNotifier *pos, QObject *parent)
    : KeyedListModel(parent)
    , m_pos(pos)
    , m_rows(this, [](const Row &row) { return row.room.id; },
             {{RoomIdRole, "roomId", [](const Row &row) { return row.room.id; }},
              {TitleRole, "title", [](const Row &row) { return titleOf(row.room); }},
              {SubtitleRole, "subtitle", [](const Row &row) { return subtitleOf(row.room); }},
              {SelectedRole, "selected", &Row::selected}})
{
    if (pos)
        connect(pos, &PosNotifier::stateChanged, this, &RoomListModel::_sync);
    // Fills the rows from the rooms already held, without waiting for a state change.
    _sync();
}

PosNotifier *RoomListModel::pos() const
{
    return m_pos.data();
}

QString RoomListModel::titleOf(const RoomOption &room)
{
    return room.roomNumber.isEmpty() ? room.name : room.roomNumber;
}

QString RoomListModel::subtitleOf(const RoomOption &room)
{
    QStringList parts;
    if (!room.name.isEmpty())
        parts << room.name;
    if (!room.phone.isEmpty())
        parts << room.phone;
    return parts.join(QStringLiteral(" · "));
}

bool RoomListModel::loading() const
{
    return m_pos && m_pos->state().loadingRooms;
}

bool RoomListModel::empty() const
{
    return !m_pos || m_pos->state().rooms.isEmpty();
}

bool RoomListModel::busy() const
{
    return m_pos && m_pos->busy();
}

void RoomListModel::refresh()
{
    if (m_pos && canRefresh())
        launchTask(m_pos->rooms().refreshRooms(), QStringLiteral("rooms"));
}

void RoomListModel::select(qint64 roomId)
{
    if (!m_pos)
        return;
    // An id not in the list leaves the earlier pick as it was.
    for (const RoomOption &room : m_pos->state().rooms) {
        if (room.id == roomId) {
            m_selected = room;
            _sync();
            return;
        }
    }
}

void RoomListModel::_sync()
{
    const QList<RoomOption> rooms = m_pos ? m_pos->state().rooms : QList<RoomOption>();
    // While loading, the pick is left alone, so a list that is not complete yet cannot drop it.
    // Afterwards it is replaced by the fresh entry with the same id, or reset if there is none.
    if (m_selected && !loading()) {
        const auto kept =
            std::find_if(rooms.begin(), rooms.end(), [&](const RoomOption &room) { return room.id == m_selected->id; });
        if (kept == rooms.end())
            m_selected.reset();
        else
            m_selected = *kept;
    }
    QList<Row> rows;
    // With 7 picked among 5, 7 and 9, only the row of 7 is marked; without a pick none is.
    for (const RoomOption &room : rooms)
        rows.append(Row{room, m_selected && m_selected->id == room.id});
    m_rows.set(rows);
    emit changed();
}
