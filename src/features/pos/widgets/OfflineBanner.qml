import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import CanteenDesk

// The red bar at the top of the workbench while the terminal is offline; it takes no space while
// online. When the network returns it emits restored() once, after the frame:
//
//   OfflineBanner { Layout.fillWidth: true; onRestored: pos.reloadAfterReconnect() }
Item {
    id: banner

    signal restored()

    implicitWidth: row.implicitWidth + 32
    implicitHeight: controller.shown ? row.implicitHeight + 16 : 0
    visible: controller.shown

    OfflineBannerController {
        id: controller
        online: NetworkMonitor.online
        window: banner.Window.window
        onRestored: banner.restored()
    }

    Rectangle {
        objectName: "offlineBar"
        anchors.fill: parent
        color: AppTheme.error

        RowLayout {
            id: row
            anchors.verticalCenter: parent.verticalCenter
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.leftMargin: 16
            anchors.rightMargin: 16
            spacing: 8

            AppIcon {
                name: "wifi_off"
                color: "white"
                size: 18
            }
            Label {
                objectName: "offlineText"
                Layout.fillWidth: true
                text: controller.message
                color: "white"
                font.weight: Font.DemiBold
                wrapMode: Text.Wrap
            }
        }
    }
}
