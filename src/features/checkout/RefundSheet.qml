import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import CanteenDesk

// The refund sheet: amount, "全额退" and where the money goes. Rules in RefundSheetModel.
SheetFrame {
    id: sheet

    readonly property RefundSheetModel refund: sheet.model as RefundSheetModel

    title: "退款"
    trailing: sheet.refund ? sheet.refund.limitNote : ""
    confirmText: sheet.refund ? sheet.refund.confirmText : ""
    canConfirm: sheet.refund ? sheet.refund.canConfirm : false
    onAccepted: sheet.refund.confirm()

    // The amount is written out already: typing replaces it rather than adding to it.
    onOpened: { amountField.forceActiveFocus(); amountField.selectAll() }

    Connections {
        target: sheet.refund
        function onDone() { sheet.request.finish(true) }
    }

    AppLabel {
        text: "退款金额"
        font.pixelSize: AppTheme.fontBody
        color: AppTheme.onSurfaceVariant
    }

    TextField {
        id: amountField
        objectName: "refundAmount"
        Layout.fillWidth: true
        text: sheet.refund ? sheet.refund.amountText : ""
        onTextEdited: sheet.refund.amountText = text
        placeholderText: "0.00"
        inputMethodHints: Qt.ImhFormattedNumbersOnly
        font.pixelSize: AppTheme.fontDisplay
        leftPadding: refundPrefix.implicitWidth + 12
        Accessible.name: "退款金额"

        AppLabel {
            id: refundPrefix
            anchors.left: parent.left
            anchors.leftMargin: AppTheme.spacingTiny
            anchors.verticalCenter: parent.verticalCenter
            text: "¥ "
            font.pixelSize: AppTheme.fontHeadlineLarge
            color: AppTheme.onSurface
        }
    }

    AppLabel {
        objectName: "refundLimitLine"
        visible: text.length > 0
        text: sheet.refund ? sheet.refund.limitLine : ""
        color: AppTheme.error
        font.pixelSize: AppTheme.fontSmall
    }

    CheckoutChip {
        objectName: "refundFull"
        text: "全额退"
        onClicked: sheet.refund.fillPaid()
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
            anchors.margins: AppTheme.spacingMedium
            spacing: AppTheme.spacingSmall

            AppLabel {
                text: "退款去向"
                font.pixelSize: AppTheme.fontBody
                font.weight: Font.DemiBold
                color: AppTheme.onSurface
            }
            RowLayout {
                Layout.fillWidth: true
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: AppTheme.spacingMicro
                    AppLabel { text: "微信原路退回"; font.pixelSize: AppTheme.fontBody; color: AppTheme.onSurface }
                    AppLabel {
                        text: sheet.refund ? sheet.refund.wechatNote : ""
                        font.pixelSize: AppTheme.fontCaption
                        color: AppTheme.onSurfaceVariant
                    }
                }
                Item { Layout.fillWidth: true }
                AppLabel {
                    objectName: "refundOnline"
                    text: sheet.refund ? sheet.refund.onlineText : ""
                    font.pixelSize: AppTheme.fontSubtitle
                    font.weight: Font.DemiBold
                    color: AppTheme.onSurface
                }
            }
            RowLayout {
                objectName: "refundOfflineRow"
                Layout.fillWidth: true
                visible: sheet.refund ? sheet.refund.showOffline : false
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: AppTheme.spacingMicro
                    AppLabel { text: "需线下退给顾客"; font.pixelSize: AppTheme.fontBody; color: AppTheme.error }
                    AppLabel { text: "现金/手工记账的收款，系统退不回去"; font.pixelSize: AppTheme.fontCaption; color: AppTheme.error }
                }
                Item { Layout.fillWidth: true }
                AppLabel {
                    objectName: "refundOffline"
                    text: sheet.refund ? sheet.refund.offlineText : ""
                    font.pixelSize: AppTheme.fontSubtitle
                    font.weight: Font.DemiBold
                    color: AppTheme.error
                }
            }
        }
    }

    AppLabel {
        Layout.fillWidth: true
        wrapMode: Text.Wrap
        text: "退款会记一条负向收款记录，订单已收金额随之减少，操作不可撤销。"
        font.pixelSize: AppTheme.fontCaption
        color: AppTheme.outline
    }

    LostAnswerNotice {
        text: sheet.refund ? sheet.refund.notice : ""
    }
}
