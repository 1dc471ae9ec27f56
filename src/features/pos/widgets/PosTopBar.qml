import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import CanteenDesk

// The teal band across the top: the title, the shop context, and the "更多" menu.
Rectangle {
    id: bar
    objectName: "posTopBar"

    required property PosPageController controller

    implicitHeight: 64
    color: AppTheme.primary

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        spacing: 12

        Rectangle {
            implicitWidth: 34
            implicitHeight: 34
            radius: 8
            color: Qt.rgba(1, 1, 1, 0.18)
            AppIcon { anchors.centerIn: parent; name: "storefront"; size: 20; color: AppTheme.onPrimary }
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Label {
                text: "禾岚记餐厅收银台"
                color: AppTheme.onPrimary
                font.pixelSize: 16
                font.weight: Font.DemiBold
            }
            Label {
                objectName: "contextLabel"
                Layout.fillWidth: true
                visible: text.length > 0
                text: bar.controller.contextLabel
                elide: Text.ElideRight
                font.pixelSize: 12
                font.weight: bar.controller.contextNeedsAttention ? Font.Bold : Font.Normal
                color: bar.controller.contextNeedsAttention ? "#FECACA" : Qt.rgba(1, 1, 1, 0.85)
            }
        }

        Button {
            id: more
            objectName: "moreMenuButton"
            text: "更多"
            flat: true
            font.pixelSize: 15
            Material.foreground: AppTheme.onPrimary
            background: Rectangle {
                implicitWidth: 72
                implicitHeight: 40
                radius: 8
                color: menu.opened ? Qt.rgba(1, 1, 1, 0.28) : Qt.rgba(1, 1, 1, 0.12)
            }
            onClicked: menu.opened ? menu.close() : menu.open()

            Menu {
                id: menu
                objectName: "moreMenu"
                y: more.height + 8
                x: more.width - width

                component Entry: MenuItem {
                    id: entry
                    property string iconName
                    property bool danger: false
                    implicitWidth: 176
                    implicitHeight: 44
                    Accessible.role: Accessible.MenuItem
                    Accessible.name: text
                    contentItem: RowLayout {
                        spacing: 10
                        AppIcon {
                            name: entry.iconName
                            size: 20
                            color: entry.danger ? AppTheme.error : AppTheme.onSurfaceVariant
                        }
                        Label {
                            Layout.fillWidth: true
                            text: entry.text
                            font.pixelSize: 15
                            color: entry.danger ? AppTheme.error : AppTheme.onSurface
                        }
                    }
                }

                Entry {
                    objectName: "menuRefresh"
                    text: "刷新"
                    iconName: "refresh"
                    onTriggered: bar.controller.refreshAll()
                }
                Entry {
                    objectName: "menuFullscreen"
                    text: bar.controller.fullscreenText
                    iconName: "fullscreen"
                    onTriggered: bar.controller.toggleFullscreen()
                }
                Entry {
                    objectName: "menuLogout"
                    text: "退出"
                    iconName: "logout"
                    danger: true
                    onTriggered: bar.controller.logout()
                }
            }
        }
    }
}
