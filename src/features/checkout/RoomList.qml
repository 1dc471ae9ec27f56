pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import CanteenDesk

// The occupied rooms of the room charge and room-service sheets: "在住客房" with "刷新", then a box
// with a spinner, "没有在住客房" or one row per room. Texts and the pick in RoomListModel.
ColumnLayout {
    id: list

    required property RoomListModel rooms
    // The icon of a row: a hotel for a charge, a bell for room service.
    property string iconName: "hotel"

    Layout.fillWidth: true
    spacing: AppTheme.spacingXSmall

    RowLayout {
        Layout.fillWidth: true
        AppLabel {
            Layout.fillWidth: true
            text: "在住客房"
            font.pixelSize: AppTheme.fontBody
            color: AppTheme.onSurfaceVariant
        }
        Button {
            objectName: "roomsRefresh"
            flat: true
            text: "刷新"
            enabled: list.rooms ? list.rooms.canRefresh : false
            Material.foreground: AppTheme.primary
            Accessible.name: text
            Accessible.description: enabled ? "" : "不可用"
            onClicked: list.rooms.refresh()
        }
    }

    Rectangle {
        Layout.fillWidth: true
        implicitHeight: 210
        radius: AppTheme.radiusMedium
        color: AppTheme.surface
        border.color: AppTheme.outlineVariant

        BusyIndicator {
            objectName: "roomsLoading"
            anchors.centerIn: parent
            visible: list.rooms ? list.rooms.loading : false
            running: visible
        }

        AppLabel {
            objectName: "roomsEmpty"
            anchors.centerIn: parent
            visible: list.rooms ? !list.rooms.loading && list.rooms.empty : false
            text: "没有在住客房"
            font.pixelSize: AppTheme.fontBody
            color: AppTheme.onSurfaceVariant
        }

        ListView {
            objectName: "roomsList"
            anchors.fill: parent
            anchors.margins: 1
            visible: list.rooms ? !list.rooms.loading && !list.rooms.empty : false
            clip: true
            model: list.rooms
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}

            delegate: AbstractButton {
                id: row
                required property int index
                required property var roomId
                required property string title
                required property string subtitle
                required property bool selected

                objectName: "room_" + row.roomId
                width: ListView.view.width
                implicitHeight: AppTheme.fieldHeight
                text: row.title
                Accessible.role: Accessible.Button
                Accessible.name: row.subtitle.length > 0 ? row.title + " " + row.subtitle : row.title
                Accessible.onPressAction: row.clicked()
                onClicked: list.rooms.select(row.roomId)

                background: Rectangle {
                    color: row.selected ? AppTheme.primaryTint : "transparent"
                    Rectangle {
                        visible: row.index > 0
                        anchors.top: parent.top
                        anchors.left: parent.left
                        anchors.right: parent.right
                        height: 1
                        color: AppTheme.outlineVariant
                    }
                }

                contentItem: RowLayout {
                    spacing: AppTheme.spacingMedium
                    AppIcon {
                        Layout.leftMargin: AppTheme.spacingMedium
                        name: list.iconName
                        size: AppTheme.iconXLarge
                        color: row.selected ? AppTheme.primary : AppTheme.outline
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 0
                        AppLabel {
                            Layout.fillWidth: true
                            text: row.title
                            elide: Text.ElideRight
                            font.pixelSize: AppTheme.fontBodyLarge
                            font.weight: row.selected ? Font.DemiBold : Font.Normal
                            color: row.selected ? AppTheme.primary : AppTheme.onSurface
                        }
                        AppLabel {
                            visible: row.subtitle.length > 0
                            Layout.fillWidth: true
                            text: row.subtitle
                            elide: Text.ElideRight
                            font.pixelSize: AppTheme.fontCaption
                            color: AppTheme.onSurfaceVariant
                        }
                    }
                }
            }
        }
    }
}
