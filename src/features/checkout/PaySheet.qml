pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import CanteenDesk

// The pay sheet: amount, round-off chips, payment method and WeChat way. Every rule is in
// PaySheetModel; this only lays it out.
CheckoutSheetFrame {
    id: sheet

    property PaySheetModel model

    title: "收款"
    trailing: sheet.model ? sheet.model.owedLine : ""
    secondaryText: "取消"
    secondaryAction: function() { sheet.close() }
    primaryText: sheet.model ? sheet.model.confirmText : ""
    primaryEnabled: sheet.model ? sheet.model.canConfirm : false
    primaryAction: function() { sheet.request.finish(sheet.model.result()) }

    onOpened: amountField.forceActiveFocus()

    Label {
        text: "收款金额"
        font.pixelSize: 14
        color: AppTheme.onSurfaceVariant
    }

    TextField {
        id: amountField
        objectName: "payAmount"
        Layout.fillWidth: true
        text: sheet.model ? sheet.model.amountText : ""
        onTextEdited: sheet.model.amountText = text
        placeholderText: "0.00"
        inputMethodHints: Qt.ImhFormattedNumbersOnly
        font.pixelSize: 28
        font.weight: Font.Bold
        leftPadding: prefix.implicitWidth + 12
        Accessible.name: "收款金额"

        Label {
            id: prefix
            anchors.left: parent.left
            anchors.leftMargin: 4
            anchors.verticalCenter: parent.verticalCenter
            text: "¥ "
            font.pixelSize: 24
            font.weight: Font.Bold
            color: AppTheme.onSurface
        }
    }

    Label {
        objectName: "payLimitLine"
        visible: text.length > 0
        text: sheet.model ? sheet.model.limitLine : ""
        color: AppTheme.error
        font.pixelSize: 13
    }

    Flow {
        Layout.fillWidth: true
        spacing: 8
        Repeater {
            model: sheet.model ? sheet.model.roundOffChips : []
            delegate: CheckoutChip {
                required property var modelData
                objectName: "roundOff_" + modelData.key
                text: modelData.label
                checkedMark: modelData.checked
                enabled: modelData.enabled
                onClicked: sheet.model.tapRoundOff(modelData.key)
            }
        }
    }

    Label {
        text: "支付方式"
        font.pixelSize: 14
        color: AppTheme.onSurfaceVariant
    }

    Flow {
        Layout.fillWidth: true
        spacing: 8
        Repeater {
            model: sheet.model ? sheet.model.methods : []
            delegate: CheckoutChip {
                required property var modelData
                objectName: "method_" + modelData.key
                text: modelData.label
                selected: modelData.selected
                onClicked: sheet.model.method = modelData.key
            }
        }
    }

    Rectangle {
        objectName: "wxBox"
        visible: sheet.model ? sheet.model.showWxBox : false
        Layout.fillWidth: true
        implicitHeight: wxRow.implicitHeight + 24
        radius: AppTheme.radiusMedium
        color: sheet.model && sheet.model.wxHighlighted ? AppTheme.primaryContainer : AppTheme.surfaceVariant
        border.width: 1
        border.color: sheet.model && sheet.model.wxHighlighted ? AppTheme.primary : AppTheme.outlineVariant

        RowLayout {
            id: wxRow
            anchors.fill: parent
            anchors.margins: 12
            spacing: 12
            AppIcon {
                name: sheet.model ? sheet.model.wxIcon : ""
                size: 28
                color: AppTheme.primary
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Label {
                    objectName: "wxTitle"
                    text: sheet.model ? sheet.model.wxTitle : ""
                    font.pixelSize: 15
                    font.weight: Font.DemiBold
                    color: AppTheme.onSurface
                }
                Label {
                    Layout.fillWidth: true
                    text: sheet.model ? sheet.model.wxHint : ""
                    wrapMode: Text.Wrap
                    font.pixelSize: 13
                    color: AppTheme.onSurfaceVariant
                }
            }
        }
    }

    Button {
        objectName: "switchToManual"
        visible: sheet.model ? sheet.model.showWxBox && sheet.model.canSwitchToManual : false
        flat: true
        text: "顾客已在别处付款？直接记账"
        Material.foreground: AppTheme.primary
        onClicked: sheet.model.switchToManual()
    }

    footer: [
        Label {
            objectName: "settleLine"
            Layout.fillWidth: true
            text: sheet.model ? sheet.model.settleLine : ""
            wrapMode: Text.Wrap
            font.pixelSize: 13
            color: AppTheme.onSurfaceVariant
        },
        Label {
            objectName: "memberWarning"
            Layout.fillWidth: true
            visible: text.length > 0
            text: sheet.model ? sheet.model.memberWarning : ""
            wrapMode: Text.Wrap
            font.pixelSize: 13
            color: AppTheme.error
        }
    ]
}
