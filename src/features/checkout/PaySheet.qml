pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import CanteenDesk

// The pay sheet: amount, round-off chips, payment method and WeChat way. Every rule is in
// PaySheetModel; this only lays it out.
SheetFrame {
    id: sheet

    readonly property PaySheetModel pay: sheet.model as PaySheetModel

    title: "收款"
    trailing: sheet.pay ? sheet.pay.owedLine : ""
    trailingProminent: true
    confirmText: sheet.pay ? sheet.pay.confirmText : ""
    canConfirm: sheet.pay ? sheet.pay.canConfirm : false
    onAccepted: sheet.request.finish(sheet.pay.result())

    // The amount is written out already: typing replaces it rather than adding to it.
    onOpened: { amountField.forceActiveFocus(); amountField.selectAll() }

    AppLabel {
        text: "收款金额"
        font.pixelSize: AppTheme.fontBody
        color: AppTheme.onSurfaceVariant
    }

    TextField {
        id: amountField
        objectName: "payAmount"
        Layout.fillWidth: true
        text: sheet.pay ? sheet.pay.amountText : ""
        onTextEdited: sheet.pay.amountText = text
        placeholderText: "0.00"
        inputMethodHints: Qt.ImhFormattedNumbersOnly
        font.pixelSize: AppTheme.fontDisplay
        font.weight: Font.Bold
        leftPadding: prefix.implicitWidth + 12
        Accessible.name: "收款金额"

        AppLabel {
            id: prefix
            anchors.left: parent.left
            anchors.leftMargin: AppTheme.spacingTiny
            anchors.verticalCenter: parent.verticalCenter
            text: "¥ "
            font.pixelSize: AppTheme.fontHeadlineLarge
            font.weight: Font.Bold
            color: AppTheme.onSurface
        }
    }

    AppLabel {
        objectName: "payLimitLine"
        visible: text.length > 0
        text: sheet.pay ? sheet.pay.limitLine : ""
        color: AppTheme.error
        font.pixelSize: AppTheme.fontSmall
    }

    Flow {
        Layout.fillWidth: true
        spacing: AppTheme.spacingSmall
        Repeater {
            model: sheet.pay ? sheet.pay.roundOffChips : []
            delegate: CheckoutChip {
                required property var modelData
                objectName: "roundOff_" + modelData.key
                text: modelData.label
                checkedMark: modelData.checked
                enabled: modelData.enabled
                onClicked: sheet.pay.tapRoundOff(modelData.key)
            }
        }
    }

    AppLabel {
        text: "支付方式"
        font.pixelSize: AppTheme.fontBody
        color: AppTheme.onSurfaceVariant
    }

    Flow {
        Layout.fillWidth: true
        spacing: AppTheme.spacingSmall
        Repeater {
            model: sheet.pay ? sheet.pay.methods : []
            delegate: CheckoutChip {
                required property var modelData
                objectName: "method_" + modelData.key
                text: modelData.label
                selected: modelData.selected
                onClicked: sheet.pay.method = modelData.key
            }
        }
    }

    Rectangle {
        objectName: "wxBox"
        visible: sheet.pay ? sheet.pay.showWxBox : false
        Layout.fillWidth: true
        implicitHeight: wxRow.implicitHeight + 24
        radius: AppTheme.radiusMedium
        color: sheet.pay && sheet.pay.wxHighlighted ? AppTheme.primaryContainer : AppTheme.surfaceVariant
        border.width: 1
        border.color: sheet.pay && sheet.pay.wxHighlighted ? AppTheme.primary : AppTheme.outlineVariant

        RowLayout {
            id: wxRow
            anchors.fill: parent
            anchors.margins: AppTheme.spacingMedium
            spacing: AppTheme.spacingMedium
            AppIcon {
                name: sheet.pay ? sheet.pay.wxIcon : ""
                size: 28
                color: AppTheme.primary
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: AppTheme.spacingMicro
                AppLabel {
                    objectName: "wxTitle"
                    text: sheet.pay ? sheet.pay.wxTitle : ""
                    font.pixelSize: AppTheme.fontBodyLarge
                    font.weight: Font.DemiBold
                    color: AppTheme.onSurface
                }
                AppLabel {
                    Layout.fillWidth: true
                    text: sheet.pay ? sheet.pay.wxHint : ""
                    wrapMode: Text.Wrap
                    font.pixelSize: AppTheme.fontSmall
                    color: AppTheme.onSurfaceVariant
                }
            }
        }
    }

    Button {
        objectName: "switchToManual"
        visible: sheet.pay ? sheet.pay.showWxBox && sheet.pay.canSwitchToManual : false
        flat: true
        text: "顾客已在别处付款？直接记账"
        Material.foreground: AppTheme.primary
        onClicked: sheet.pay.switchToManual()
    }

    footer: [
        AppLabel {
            objectName: "settleLine"
            Layout.fillWidth: true
            text: sheet.pay ? sheet.pay.settleLine : ""
            wrapMode: Text.Wrap
            font.pixelSize: AppTheme.fontSmall
            color: AppTheme.onSurfaceVariant
        },
        AppLabel {
            objectName: "memberWarning"
            Layout.fillWidth: true
            visible: text.length > 0
            text: sheet.pay ? sheet.pay.memberWarning : ""
            wrapMode: Text.Wrap
            font.pixelSize: AppTheme.fontSmall
            color: AppTheme.error
        }
    ]
}
