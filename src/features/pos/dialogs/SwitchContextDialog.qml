import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import CanteenDesk

// "切换店铺 / 门店": the canteen shops and the sub-shops to switch to, the current ones marked. A
// tap on an option answers with it; "取消" answers nothing. Opened by showSwitchContextDialog.
AppDialog {
    id: dialog
    objectName: "switchContextDialog"

    property var shops: []
    property var subShops: []
    property var currentShopId
    property var currentSubShopId

    title: "切换店铺 / 门店"
    maxWidth: 508

    SwitchContextDialogModel {
        id: options
        shops: dialog.shops
        subShops: dialog.subShops
        currentShopId: dialog.currentShopId
        currentSubShopId: dialog.currentSubShopId
    }

    component ContextHeading: Label {
        font.pixelSize: 13
        font.weight: Font.Bold
        color: AppTheme.onSurfaceVariant
    }

    // One name in teal on one line; the selected one filled, bordered in teal, bolder and checked.
    component ContextOption: AbstractButton {
        id: tile
        property bool selected: false
        implicitHeight: 48
        Accessible.role: Accessible.Button
        Accessible.name: selected ? text + "，当前" : text
        Accessible.onPressAction: tile.clicked()
        background: Rectangle {
            radius: AppTheme.radiusSmall
            color: tile.selected ? AppTheme.primaryContainer : tile.down ? AppTheme.surfaceVariant : AppTheme.surface
            border.width: tile.selected ? 2 : 1
            border.color: tile.selected ? AppTheme.primary : AppTheme.outlineVariant
        }
        contentItem: RowLayout {
            spacing: 8
            Label {
                Layout.fillWidth: true
                Layout.leftMargin: 14
                text: tile.text
                elide: Text.ElideRight
                maximumLineCount: 1
                font.pixelSize: 15
                font.weight: tile.selected ? Font.Bold : Font.Medium
                color: AppTheme.primary
            }
            Label {
                objectName: "optionCheck"
                Layout.rightMargin: 14
                visible: tile.selected
                text: "✓"
                font.pixelSize: 16
                font.weight: Font.Bold
                color: AppTheme.primary
            }
        }
    }

    contentItem: ScrollView {
        implicitWidth: 460
        implicitHeight: Math.min(400, contentHeight)
        contentWidth: availableWidth
        clip: true

        ColumnLayout {
            width: parent ? parent.width : 0
            spacing: 8

            ContextHeading {
                objectName: "shopsHeading"
                visible: options.shopsShown
                text: "店铺"
            }
            // The QML linter of Qt 6.4 does not follow the ids of this file into a delegate.
            // qmllint disable unqualified
            Repeater {
                model: options.shopRows
                ContextOption {
                    required property var modelData
                    objectName: "shop-" + modelData.id
                    Layout.fillWidth: true
                    text: modelData.name
                    selected: modelData.selected
                    onClicked: options.chooseShop(dialog.request, modelData.id)
                }
            }
            ContextHeading {
                objectName: "subShopsHeading"
                // 12 pixels after the last shop.
                Layout.topMargin: options.shopsShown ? 4 : 0
                visible: options.subShopsShown
                text: "门店"
            }
            Repeater {
                model: options.subShopRows
                ContextOption {
                    required property var modelData
                    objectName: "subShop-" + modelData.id
                    Layout.fillWidth: true
                    text: modelData.name
                    selected: modelData.selected
                    onClicked: options.chooseSubShop(dialog.request, modelData.id)
                }
            }
            // qmllint enable unqualified

            Label {
                objectName: "switchEmpty"
                Layout.fillWidth: true
                visible: text.length > 0
                text: options.emptyText
                wrapMode: Text.Wrap
                font.pixelSize: 14
                color: AppTheme.onSurfaceVariant
            }
        }
    }

    buttons: [
        Button {
            objectName: "switchCancel"
            flat: true
            text: "取消"
            font.pixelSize: 16
            Material.foreground: AppTheme.primary
            Accessible.name: text
            onClicked: dialog.close()
        }
    ]
}
