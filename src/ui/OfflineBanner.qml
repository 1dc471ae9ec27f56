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

    implicitWidth: bar.implicitWidth
    implicitHeight: controller.shown ? bar.implicitHeight : 0
    visible: controller.shown

    OfflineBannerModel {
        id: controller
        online: NetworkMonitor.online
        window: banner.Window.window
        onRestored: banner.restored()
    }

    // The bar is made only while it shows: a page opened online lays out none of its text, and
    // loads no font for it.
    // The QML linter of Qt 6.4 does not follow the ids of this file into the loaded component.
    // qmllint disable unqualified
    Loader {
        id: bar
        anchors.fill: parent
        active: controller.shown
        sourceComponent: Rectangle {
            objectName: "offlineBar"
            implicitWidth: row.implicitWidth + 32
            implicitHeight: row.implicitHeight + 16
            color: AppTheme.error

            RowLayout {
                id: row
                anchors.verticalCenter: parent.verticalCenter
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.leftMargin: AppTheme.spacingLarge
                anchors.rightMargin: AppTheme.spacingLarge
                spacing: AppTheme.spacingSmall

                AppIcon {
                    name: "wifi_off"
                    color: AppTheme.onPrimary
                    size: AppTheme.iconMedium
                }
                AppLabel {
                    objectName: "offlineText"
                    Layout.fillWidth: true
                    text: controller.message
                    color: AppTheme.onPrimary
                    font.weight: Font.DemiBold
                    wrapMode: Text.Wrap
                }
            }
        }
    }
    // qmllint enable unqualified
}
