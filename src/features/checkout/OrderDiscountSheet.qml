import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import CanteenDesk

// The whole-order discount sheet. Rules in OrderDiscountSheetModel.
SheetFrame {
    id: sheet

    property OrderDiscountSheetModel model

    title: "整单折扣"
    trailing: sheet.model ? sheet.model.originNote : ""
    confirmText: sheet.model ? sheet.model.confirmText : ""
    confirmAction: sheet.model && sheet.model.canConfirm ? function() { sheet.model.confirm() } : null

    onOpened: valueField.forceActiveFocus()

    Connections {
        target: sheet.model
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
            anchors.margins: 12
            spacing: 4
            RowLayout {
                Layout.fillWidth: true
                Label { Layout.fillWidth: true; text: "打折基数"; font.pixelSize: 14; color: AppTheme.onPrimaryContainer }
                Label {
                    objectName: "discountBase"
                    text: sheet.model ? sheet.model.baseText : ""
                    font.pixelSize: 16
                    font.weight: Font.DemiBold
                    color: AppTheme.onPrimaryContainer
                }
            }
            Label {
                Layout.fillWidth: true
                wrapMode: Text.Wrap
                text: sheet.model ? sheet.model.memberLine : ""
                font.pixelSize: 12
                color: AppTheme.onPrimaryContainer
            }
        }
    }

    Row {
        spacing: 8
        CheckoutChip {
            objectName: "modeRate"
            text: "按折扣"
            selected: sheet.model ? !sheet.model.amountMode : false
            enabled: sheet.model ? !sheet.model.busy : false
            onClicked: sheet.model.amountMode = false
        }
        CheckoutChip {
            objectName: "modeAmount"
            text: "按金额"
            selected: sheet.model ? sheet.model.amountMode : false
            enabled: sheet.model ? !sheet.model.busy : false
            onClicked: sheet.model.amountMode = true
        }
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: 8
        Label {
            visible: sheet.model ? sheet.model.amountMode : false
            text: "减 ¥"
            font.pixelSize: 18
            color: AppTheme.onSurface
        }
        TextField {
            id: valueField
            objectName: "discountValue"
            Layout.fillWidth: true
            text: sheet.model ? sheet.model.valueText : ""
            onTextEdited: sheet.model.valueText = text
            placeholderText: sheet.model ? sheet.model.hint : ""
            inputMethodHints: Qt.ImhFormattedNumbersOnly
            validator: RegularExpressionValidator { regularExpression: /[0-9.]*/ }
            font.pixelSize: 22
            Accessible.name: "折扣"
        }
        Label {
            visible: sheet.model ? !sheet.model.amountMode : false
            text: "折"
            font.pixelSize: 18
            color: AppTheme.onSurface
        }
    }

    RowLayout {
        Layout.fillWidth: true
        Label { text: "折后应收约"; font.pixelSize: 14; color: AppTheme.onSurfaceVariant }
        Label {
            objectName: "discountPreview"
            text: sheet.model ? sheet.model.previewText : ""
            font.pixelSize: 28
            font.weight: Font.Bold
            color: AppTheme.error
        }
    }

    Label {
        Layout.fillWidth: true
        wrapMode: Text.Wrap
        text: "任何收银员都可以打，金额不设上限，每次操作都会留下记录。"
        font.pixelSize: 12
        color: AppTheme.outline
    }

    Button {
        objectName: "discountClear"
        visible: sheet.model ? sheet.model.canClear : false
        enabled: sheet.model ? !sheet.model.busy : false
        flat: true
        text: "取消整单折扣"
        Material.foreground: AppTheme.error
        onClicked: sheet.model.clear()
    }
}
