#pragma once

#include "data/models/room_option.h"
#include "ui/keyed_list_model.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

class PosNotifier;

// The occupied hotel rooms of the workbench as the room charge and room-service sheets list them,
// with the room the cashier picked. The pick is kept by the booking's id across a refresh, and
// dropped when the refreshed list no longer holds that room (nothing is charged to, or opened
// for, a room that was checked out meanwhile).
class RoomListModel : public KeyedListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The room charge and room-service sheets' models")
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool empty READ empty NOTIFY changed)
    Q_PROPERTY(bool canRefresh READ canRefresh NOTIFY changed)
    Q_PROPERTY(bool hasSelection READ hasSelection NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)

public:
    enum Role {
        RoomIdRole = Qt::UserRole + 1,
        TitleRole,
        SubtitleRole,
        SelectedRole,
    };

    explicit RoomListModel(PosNotifier *pos, QObject *parent = nullptr);

    // The room number, or the guest's name when the room has none.
    static QString titleOf(const RoomOption &room);
    // The guest's name and phone, leaving out an empty one, joined by " · ".
    static QString subtitleOf(const RoomOption &room);

    bool loading() const;
    bool empty() const;
    bool canRefresh() const { return !loading(); }
    bool busy() const;
    bool hasSelection() const { return m_selected.has_value(); }
    const std::optional<RoomOption> &selected() const { return m_selected; }

    // "刷新", and the first read when the sheet opens.
    Q_INVOKABLE void refresh();
    Q_INVOKABLE void select(qint64 roomId);

signals:
    void changed();
    // The sheet's work went through: it closes.
    void done();

protected:
    PosNotifier *pos() const;

private:
    struct Row
    {
        RoomOption room;
        bool selected = false;
    };

    void _sync();

    QPointer<PosNotifier> m_pos;
    std::optional<RoomOption> m_selected;
    KeyedRows<Row> m_rows;
};
