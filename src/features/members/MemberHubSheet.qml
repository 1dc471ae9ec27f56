pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import CanteenDesk

// "会员营销": four tiles, each opening its sheet over the hub, and "关闭". The tiles come from
// MemberHubSheetModel.
SheetFrame {
    id: sheet

    readonly property MemberHubSheetModel hub: sheet.model as MemberHubSheetModel

    title: "会员营销"
    confirmText: "关闭"
    hideCancel: true
    onAccepted: sheet.request.finish(true)

    Repeater {
        model: sheet.hub ? sheet.hub.tiles : []
        delegate: AbstractButton {
            id: tile

            required property int index
            required property var modelData

            objectName: "hubTile_" + modelData.key
            Layout.fillWidth: true
            Layout.topMargin: index > 0 ? -4 : 0
            implicitHeight: 72
            padding: AppTheme.spacingRoomy
            Accessible.role: Accessible.Button
            Accessible.name: modelData.title + " " + modelData.subtitle
            Accessible.onPressAction: tile.clicked()
            onClicked: sheet.hub.open(modelData.key)

            background: Rectangle {
                radius: AppTheme.radiusMedium
                color: tile.down ? AppTheme.surfaceVariant : AppTheme.surface
                border.color: AppTheme.outlineVariant
            }
            contentItem: RowLayout {
                spacing: AppTheme.spacingRoomy
                Rectangle {
                    Layout.preferredWidth: AppTheme.tapSizeLarge
                    Layout.preferredHeight: AppTheme.tapSizeLarge
                    radius: 22
                    color: AppTheme.primaryContainer
                    AppIcon {
                        anchors.centerIn: parent
                        name: tile.modelData.icon
                        color: AppTheme.primary
                    }
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: AppTheme.spacingMicro
                    AppLabel {
                        text: tile.modelData.title
                        font.pixelSize: AppTheme.fontSubtitle
                        font.weight: Font.Bold
                        color: AppTheme.onSurface
                    }
                    AppLabel {
                        Layout.fillWidth: true
                        text: tile.modelData.subtitle
                        elide: Text.ElideRight
                        font.pixelSize: AppTheme.fontSmall
                        color: AppTheme.onSurfaceVariant
                    }
                }
                AppIcon {
                    name: "chevron_right"
                    color: AppTheme.onSurfaceVariant
                }
            }
        }
    }
    Item { Layout.preferredHeight: 4 }
}
