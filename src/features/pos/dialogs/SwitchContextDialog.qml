pragma ComponentBehavior: Bound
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

    required property SwitchContextDialogModel model

    title: "切换店铺 / 门店"
    maxWidth: 508

    component ContextHeading: AppLabel {
        font.pixelSize: AppTheme.fontSmall
        font.weight: Font.Bold
        color: AppTheme.onSurfaceVariant
    }

    // One name in teal on one line; the selected one filled, bordered in teal, bolder and checked.
    component ContextOption: AbstractButton {
        id: tile
        property bool selected: false
        implicitHeight: AppTheme.mainButtonHeight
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
            spacing: AppTheme.spacingSmall
            AppLabel {
                Layout.fillWidth: true
                Layout.leftMargin: AppTheme.spacingRoomy
                text: tile.text
                elide: Text.ElideRight
                maximumLineCount: 1
                font.pixelSize: AppTheme.fontBodyLarge
                font.weight: tile.selected ? Font.Bold : Font.Medium
                color: AppTheme.primary
            }
            AppLabel {
                objectName: "optionCheck"
                Layout.rightMargin: AppTheme.spacingRoomy
                visible: tile.selected
                text: "✓"
                font.pixelSize: AppTheme.fontSubtitle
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
        // More shops than fit: the bar stays in sight, beside the options.
        readonly property bool overflows: contentHeight > height + 1
        ScrollBar.vertical.policy: overflows ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded
        rightPadding: overflows ? 14 : 0

        ColumnLayout {
            width: parent ? parent.width : 0
            spacing: AppTheme.spacingSmall

            ContextHeading {
                objectName: "shopsHeading"
                visible: dialog.model.shopsShown
                text: "店铺"
            }
            Repeater {
                model: dialog.model.shopRows
                ContextOption {
                    required property var modelData
                    objectName: "shop-" + modelData.id
                    Layout.fillWidth: true
                    text: modelData.name
                    selected: modelData.selected
                    onClicked: dialog.model.chooseShop(dialog.request, modelData.id)
                }
            }
            ContextHeading {
                objectName: "subShopsHeading"
                // 12 pixels after the last shop.
                Layout.topMargin: dialog.model.shopsShown ? 4 : 0
                visible: dialog.model.subShopsShown
                text: "门店"
            }
            Repeater {
                model: dialog.model.subShopRows
                ContextOption {
                    required property var modelData
                    objectName: "subShop-" + modelData.id
                    Layout.fillWidth: true
                    text: modelData.name
                    selected: modelData.selected
                    onClicked: dialog.model.chooseSubShop(dialog.request, modelData.id)
                }
            }

            AppLabel {
                objectName: "switchEmpty"
                Layout.fillWidth: true
                visible: text.length > 0
                text: dialog.model.emptyText
                wrapMode: Text.Wrap
                font.pixelSize: AppTheme.fontBody
                color: AppTheme.onSurfaceVariant
            }
        }
    }

    buttons: [
        Button {
            objectName: "switchCancel"
            flat: true
            text: "取消"
            font.pixelSize: AppTheme.fontSubtitle
            Material.foreground: AppTheme.primary
            Accessible.name: text
            onClicked: dialog.close()
        }
    ]
}
