import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import CanteenDesk

// A chip that names a member, with a delete mark that removes it.
Rectangle {
    id: chip

    property string text
    property string iconName
    property bool removable: true
    signal removed()

    implicitWidth: row.implicitWidth + 16
    implicitHeight: AppTheme.tapSize
    radius: AppTheme.radiusLarge
    color: AppTheme.primaryContainer

    RowLayout {
        id: row
        anchors.centerIn: parent
        spacing: AppTheme.spacingXSmall
        AppIcon {
            visible: chip.iconName.length > 0
            name: chip.iconName
            size: AppTheme.iconMedium
            color: AppTheme.onPrimaryContainer
        }
        AppLabel {
            text: chip.text
            font.pixelSize: AppTheme.fontBody
            color: AppTheme.onPrimaryContainer
        }
        ToolButton {
            objectName: chip.objectName + "Remove"
            Layout.preferredWidth: AppTheme.tapSize
            Layout.preferredHeight: AppTheme.tapSize
            enabled: chip.removable
            Accessible.name: "删除 " + chip.text
            Accessible.description: enabled ? "" : "不可用"
            onClicked: chip.removed()
            contentItem: AppIcon {
                name: "close"
                size: AppTheme.iconMedium
                color: parent.enabled ? AppTheme.onPrimaryContainer : AppTheme.disabledContent
            }
        }
    }
}
