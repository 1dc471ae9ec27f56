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
    implicitHeight: 40
    radius: 20
    color: AppTheme.primaryContainer

    RowLayout {
        id: row
        anchors.centerIn: parent
        spacing: 6
        AppIcon {
            visible: chip.iconName.length > 0
            name: chip.iconName
            size: 18
            color: AppTheme.onPrimaryContainer
        }
        AppLabel {
            text: chip.text
            font.pixelSize: AppTheme.fontBody
            color: AppTheme.onPrimaryContainer
        }
        ToolButton {
            objectName: chip.objectName + "Remove"
            Layout.preferredWidth: 40
            Layout.preferredHeight: 40
            enabled: chip.removable
            Accessible.name: "删除 " + chip.text
            Accessible.description: enabled ? "" : "不可用"
            onClicked: chip.removed()
            contentItem: AppIcon {
                name: "close"
                size: 18
                color: parent.enabled ? AppTheme.onPrimaryContainer : AppTheme.disabledContent
            }
        }
    }
}
