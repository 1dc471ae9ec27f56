import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import CanteenDesk

// The free tables the current order can move to; a tap moves it there.
AppDialog {
    id: dialog
    objectName: "switchTableDialog"

    property var tables: []
    property var currentTableId: null

    SwitchTableDialogModel {
        id: offer
        tables: dialog.tables
        currentTableId: dialog.currentTableId
    }

    title: "换台"
    maxWidth: 508

    contentItem: Item {
        implicitWidth: 460
        implicitHeight: 360

        Label {
            anchors.centerIn: parent
            visible: offer.offered.length === 0
            text: offer.emptyText
            color: AppTheme.onSurfaceVariant
        }
        GridView {
            id: grid
            anchors.fill: parent
            clip: true
            readonly property real tileWidth: (width - 20) / 3
            cellWidth: tileWidth + 10
            cellHeight: tileWidth / 2.1 + 10
            model: offer.offered
            delegate: Rectangle {
                required property var modelData
                objectName: "switch-table-" + modelData.id
                width: grid.tileWidth
                height: grid.tileWidth / 2.1
                radius: AppTheme.radiusSmall
                color: "#F0FDFA"
                border.color: AppTheme.primary
                Accessible.role: Accessible.Button
                Accessible.name: modelData.name
                Accessible.onPressAction: dialog.answer(modelData.id)
                Label {
                    anchors.fill: parent
                    anchors.margins: 6
                    text: parent.modelData.name
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    font.pixelSize: 15
                    font.weight: Font.DemiBold
                    color: AppTheme.primaryDark
                }
                TapHandler { onTapped: dialog.answer(parent.modelData.id) }
            }
        }
    }

    buttons: [
        Button {
            objectName: "switchTableCancel"
            flat: true
            text: "取消"
            font.pixelSize: 16
            Material.foreground: AppTheme.primary
            onClicked: dialog.close()
        }
    ]
}
