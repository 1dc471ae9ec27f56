import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import CanteenDesk

// The signed-in home: the shop, the account and sign-out.
Page {
    id: frame
    objectName: "workbenchFrame"

    WorkbenchFrameModel { id: model }

    background: Rectangle { color: AppTheme.background }

    header: Column {
        OfflineBanner { width: parent.width }
        ToolBar {
        width: parent.width
        Material.background: AppTheme.primary
        Material.foreground: AppTheme.onPrimary
        implicitHeight: 64

        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 20
            anchors.rightMargin: 12
            spacing: 12

            AppIcon {
                name: "storefront"
                color: AppTheme.onPrimary
            }

            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2

                Label {
                    objectName: "shopName"
                    Layout.fillWidth: true
                    text: model.shopName
                    elide: Text.ElideRight
                    font.pixelSize: 18
                    font.weight: Font.Bold
                    color: AppTheme.onPrimary
                }
                Label {
                    objectName: "subShopName"
                    Layout.fillWidth: true
                    visible: text.length > 0
                    text: model.subShopName
                    elide: Text.ElideRight
                    font.pixelSize: 13
                    color: AppTheme.onPrimary
                    opacity: 0.85
                }
            }

            AppIcon {
                name: "person"
                size: 20
                color: AppTheme.onPrimary
            }
            Label {
                objectName: "accountName"
                text: model.accountName
                font.pixelSize: 15
                color: AppTheme.onPrimary
            }

            ToolButton {
                objectName: "signOutButton"
                text: "退出"
                Accessible.name: text
                font.pixelSize: 15
                Material.foreground: AppTheme.onPrimary
                onClicked: model.signOut()
            }
        }
        }
    }

    ColumnLayout {
        anchors.centerIn: parent
        spacing: 8

        Label {
            Layout.alignment: Qt.AlignHCenter
            text: model.shopName
            font.pixelSize: 28
            font.weight: Font.Bold
            color: AppTheme.onSurface
        }
        Label {
            Layout.alignment: Qt.AlignHCenter
            text: model.accountName
            font.pixelSize: 16
            color: AppTheme.onSurfaceVariant
        }
    }
}
