pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import CanteenDesk

// Which sub-shop the new order belongs to, asked before it is opened.
AppDialog {
    id: dialog
    objectName: "pickSubShopDialog"

    // {id, name} of each sub-shop.
    property var subShops: []

    title: "这单算哪个门店？"
    maxWidth: 468

    contentItem: ColumnLayout {
        spacing: AppTheme.spacingSmall
        AppLabel {
            Layout.fillWidth: true
            text: "本店有多个门店，先定下这单属于哪个门店再开单：库存按门店扣、小票也按门店送厨房。"
            wrapMode: Text.Wrap
            font.pixelSize: AppTheme.fontBody
            color: AppTheme.onSurfaceVariant
        }
        AppLabel {
            text: "门店"
            font.pixelSize: AppTheme.fontSmall
            font.weight: Font.Bold
            color: AppTheme.onSurfaceVariant
        }
        // Many sub-shops scroll, with the bar in sight, so the dialog stays inside a counter's
        // screen.
        ScrollView {
            objectName: "subShopList"
            Layout.fillWidth: true
            implicitHeight: Math.min(360, contentHeight)
            contentWidth: availableWidth
            clip: true
            readonly property bool overflows: contentHeight > height + 1
            ScrollBar.vertical.policy: overflows ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded
            // The bar beside the tiles, not over their edge.
            rightPadding: overflows ? 14 : 0

            ColumnLayout {
                width: parent ? parent.width : 0
                spacing: AppTheme.spacingSmall
                Repeater {
                    model: dialog.subShops
                    OptionTile {
                        required property var modelData
                        objectName: "sub-shop-" + modelData.id
                        Layout.fillWidth: true
                        text: modelData.name
                        onClicked: dialog.answer(modelData.id)
                    }
                }
            }
        }
    }

    buttons: [
        Button {
            objectName: "pickSubShopCancel"
            flat: true
            text: "取消"
            font.pixelSize: AppTheme.fontSubtitle
            Material.foreground: AppTheme.primary
            onClicked: dialog.close()
        }
    ]
}
