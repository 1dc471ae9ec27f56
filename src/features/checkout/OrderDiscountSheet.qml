import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import CanteenDesk

// The whole-order discount sheet. Rules in OrderDiscountSheetModel.
SheetFrame {
    id: sheet

    readonly property OrderDiscountSheetModel discount: sheet.model as OrderDiscountSheetModel

    title: "整单折扣"
    trailing: sheet.discount ? sheet.discount.originNote : ""
    confirmText: sheet.discount ? sheet.discount.confirmText : ""
    canConfirm: sheet.discount ? sheet.discount.canConfirm : false
    onAccepted: sheet.discount.confirm()

    onOpened: valueField.forceActiveFocus()

    Connections {
        target: sheet.discount
        function onDone() { sheet.request.finish(true) }
    }

    Rectangle {
        Layout.fillWidth: true
        implicitHeight: baseColumn.implicitHeight + 24
        radius: AppTheme.radiusMedium
        color: AppTheme.primaryContainer

        ColumnLayout {
            id: baseColumn
            anchors.fill: parent
            anchors.margins: AppTheme.spacingMedium
            spacing: AppTheme.spacingTiny
            RowLayout {
                Layout.fillWidth: true
                AppLabel { Layout.fillWidth: true; text: "打折基数"; font.pixelSize: AppTheme.fontBody; color: AppTheme.onPrimaryContainer }
                AppLabel {
                    objectName: "discountBase"
                    text: sheet.discount ? sheet.discount.baseText : ""
                    font.pixelSize: AppTheme.fontSubtitle
                    font.weight: Font.DemiBold
                    color: AppTheme.onPrimaryContainer
                }
            }
            AppLabel {
                Layout.fillWidth: true
                wrapMode: Text.Wrap
                text: sheet.discount ? sheet.discount.memberLine : ""
                font.pixelSize: AppTheme.fontCaption
                color: AppTheme.onPrimaryContainer
            }
        }
    }

    Row {
        spacing: AppTheme.spacingSmall
        CheckoutChip {
            objectName: "modeRate"
            text: "按折扣"
            selected: sheet.discount ? !sheet.discount.amountMode : false
            enabled: sheet.discount ? !sheet.discount.busy : false
            onClicked: sheet.discount.amountMode = false
        }
        CheckoutChip {
            objectName: "modeAmount"
            text: "按金额"
            selected: sheet.discount ? sheet.discount.amountMode : false
            enabled: sheet.discount ? !sheet.discount.busy : false
            onClicked: sheet.discount.amountMode = true
        }
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: AppTheme.spacingSmall
        AppLabel {
            id: amountTitle
            visible: sheet.discount ? sheet.discount.amountMode : false
            text: "减 ¥"
            font.pixelSize: AppTheme.fontTitle
            color: AppTheme.onSurface
        }
        TextField {
            id: valueField
            objectName: "discountValue"
            Layout.fillWidth: true
            text: sheet.discount ? sheet.discount.valueText : ""
            onTextEdited: sheet.discount.valueText = text
            placeholderText: sheet.discount ? sheet.discount.hint : ""
            inputMethodHints: Qt.ImhFormattedNumbersOnly
            validator: RegularExpressionValidator { regularExpression: /[0-9.]*/ }
            font.pixelSize: AppTheme.fontHeadline
            // Named as the title beside it reads.
            Accessible.name: amountTitle.visible ? amountTitle.text : rateTitle.text
        }
        AppLabel {
            id: rateTitle
            visible: sheet.discount ? !sheet.discount.amountMode : false
            text: "折"
            font.pixelSize: AppTheme.fontTitle
            color: AppTheme.onSurface
        }
    }

    RowLayout {
        Layout.fillWidth: true
        AppLabel { text: "折后应收约"; font.pixelSize: AppTheme.fontBody; color: AppTheme.onSurfaceVariant }
        AppLabel {
            objectName: "discountPreview"
            text: sheet.discount ? sheet.discount.previewText : ""
            font.pixelSize: AppTheme.fontDisplay
            font.weight: Font.Bold
            color: AppTheme.error
        }
    }

    AppLabel {
        objectName: "discountOverpaid"
        Layout.fillWidth: true
        visible: text.length > 0
        wrapMode: Text.Wrap
        text: sheet.discount ? sheet.discount.overpaidWarning : ""
        font.pixelSize: AppTheme.fontBody
        font.weight: Font.DemiBold
        color: AppTheme.error
    }

    AppLabel {
        Layout.fillWidth: true
        wrapMode: Text.Wrap
        text: "任何收银员都可以打，金额不设上限，每次操作都会留下记录。"
        font.pixelSize: AppTheme.fontCaption
        color: AppTheme.outline
    }

    Button {
        objectName: "discountClear"
        visible: sheet.discount ? sheet.discount.canClear : false
        enabled: sheet.discount ? !sheet.discount.busy : false
        flat: true
        text: "取消整单折扣"
        Material.foreground: AppTheme.error
        onClicked: sheet.discount.clear()
    }
}
