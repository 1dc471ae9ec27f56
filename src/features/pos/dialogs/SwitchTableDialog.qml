pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import CanteenDesk

// The free tables the current order can move to; a tap moves it there.
AppDialog {
    id: dialog
    objectName: "switchTableDialog"

    required property SwitchTableDialogModel model

    // Three tiles a row across the 460-wide area, 10 apart.
    readonly property real tileWidth: (460 - 20) / 3

    title: "换台"
    maxWidth: 508

    contentItem: Item {
        implicitWidth: 460
        implicitHeight: 360

        AppLabel {
            anchors.centerIn: parent
            visible: dialog.model.offered.length === 0
            text: dialog.model.emptyText
            color: AppTheme.onSurfaceVariant
        }
        GridView {
            anchors.fill: parent
            // The last tile's gap lies outside the area, so three tiles fill a row.
            anchors.rightMargin: -10
            clip: true
            cellWidth: dialog.tileWidth + 10
            cellHeight: dialog.tileWidth / 2.1 + 10
            model: dialog.model.offered
            delegate: TableTile {
                required property var modelData
                objectName: "switch-table-" + modelData.id
                width: dialog.tileWidth
                height: dialog.tileWidth / 2.1
                name: modelData.name
                onTapped: dialog.answer(modelData.id)
            }
        }
    }

    buttons: [
        Button {
            objectName: "switchTableCancel"
            flat: true
            text: "取消"
            font.pixelSize: AppTheme.fontSubtitle
            Material.foreground: AppTheme.primary
            onClicked: dialog.close()
        }
    ]
}
