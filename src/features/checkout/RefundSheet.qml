import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import CanteenDesk

// The refund sheet: amount, "全额退" and where the money goes. Rules in RefundSheetModel.
SheetFrame {
    id: sheet

    property RefundSheetModel model

    title: "退款"
    trailing: sheet.model ? sheet.model.limitNote : ""
    confirmText: sheet.model ? sheet.model.confirmText : ""
    confirmAction: sheet.model && sheet.model.canConfirm ? function() { sheet.model.confirm() } : null

    onOpened: amountField.forceActiveFocus()

    Connections {
        target: sheet.model
        function onDone() { sheet.request.finish(true) }
    }

    Label {
        text: "退款金额"
        font.pixelSize: 14
        color: AppTheme.onSurfaceVariant
    }

    TextField {
        id: amountField
        objectName: "refundAmount"
        Layout.fillWidth: true
        text: sheet.model ? sheet.model.amountText : ""
        onTextEdited: sheet.model.amountText = text
        placeholderText: "0.00"
        inputMethodHints: Qt.ImhFormattedNumbersOnly
        font.pixelSize: 28
        leftPadding: refundPrefix.implicitWidth + 12
        Accessible.name: "退款金额"

        Label {
            id: refundPrefix
            anchors.left: parent.left
            anchors.leftMargin: 4
            anchors.verticalCenter: parent.verticalCenter
            text: "¥ "
            font.pixelSize: 24
            color: AppTheme.onSurface
        }
    }

    Label {
        objectName: "refundLimitLine"
        visible: text.length > 0
        text: sheet.model ? sheet.model.limitLine : ""
        color: AppTheme.error
        font.pixelSize: 13
    }

    CheckoutChip {
        objectName: "refundFull"
        text: "全额退"
        onClicked: sheet.model.fillPaid()
    }

    Rectangle {
        objectName: "refundSplit"
        Layout.fillWidth: true
        implicitHeight: splitColumn.implicitHeight + 24
        radius: AppTheme.radiusMedium
        color: AppTheme.surfaceVariant

        ColumnLayout {
            id: splitColumn
            anchors.fill: parent
            anchors.margins: 12
            spacing: 8

            Label {
                text: "退款去向"
                font.pixelSize: 14
                font.weight: Font.DemiBold
                color: AppTheme.onSurface
            }
            RowLayout {
                Layout.fillWidth: true
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    Label { text: "微信原路退回"; font.pixelSize: 14; color: AppTheme.onSurface }
                    Label {
                        text: sheet.model ? sheet.model.wechatNote : ""
                        font.pixelSize: 12
                        color: AppTheme.onSurfaceVariant
                    }
                }
                Item { Layout.fillWidth: true }
                Label {
                    objectName: "refundOnline"
                    text: sheet.model ? sheet.model.onlineText : ""
                    font.pixelSize: 16
                    font.weight: Font.DemiBold
                    color: AppTheme.onSurface
                }
            }
            RowLayout {
                objectName: "refundOfflineRow"
                Layout.fillWidth: true
                visible: sheet.model ? sheet.model.showOffline : false
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    Label { text: "需线下退给顾客"; font.pixelSize: 14; color: AppTheme.error }
                    Label { text: "现金/手工记账的收款，系统退不回去"; font.pixelSize: 12; color: AppTheme.error }
                }
                Item { Layout.fillWidth: true }
                Label {
                    objectName: "refundOffline"
                    text: sheet.model ? sheet.model.offlineText : ""
                    font.pixelSize: 16
                    font.weight: Font.DemiBold
                    color: AppTheme.error
                }
            }
        }
    }

    Label {
        Layout.fillWidth: true
        wrapMode: Text.Wrap
        text: "退款会记一条负向收款记录，订单已收金额随之减少，操作不可撤销。"
        font.pixelSize: 12
        color: AppTheme.outline
    }
}
