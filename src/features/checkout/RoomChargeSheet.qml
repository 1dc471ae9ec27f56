import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import CanteenDesk

// "挂房账": an occupied room and the amount to put on its bill. Rules in RoomChargeSheetModel.
SheetFrame {
    id: sheet

    readonly property RoomChargeSheetModel charge: sheet.model as RoomChargeSheetModel

    title: "挂房账"
    trailing: sheet.charge ? sheet.charge.owedNote : ""
    confirmText: sheet.charge ? sheet.charge.confirmText : ""
    canConfirm: sheet.charge ? sheet.charge.canConfirm : false
    onAccepted: sheet.charge.confirm()

    onOpened: {
        amountField.forceActiveFocus()
        amountField.selectAll()
    }

    Connections {
        target: sheet.charge
        function onDone() { sheet.request.finish(true) }
    }

    RoomList {
        rooms: sheet.charge
        iconName: "hotel"
    }

    AppLabel {
        text: "挂账金额"
        font.pixelSize: AppTheme.fontBody
        color: AppTheme.onSurfaceVariant
    }

    TextField {
        id: amountField
        objectName: "roomChargeAmount"
        Layout.fillWidth: true
        text: sheet.charge ? sheet.charge.amountText : ""
        onTextEdited: sheet.charge.amountText = text
        onAccepted: if (sheet.canConfirm) sheet.charge.confirm()
        placeholderText: "0.00"
        inputMethodHints: Qt.ImhFormattedNumbersOnly
        font.pixelSize: AppTheme.fontHeadline
        leftPadding: amountPrefix.implicitWidth + 12
        Accessible.role: Accessible.EditableText
        Accessible.name: "挂账金额"

        AppLabel {
            id: amountPrefix
            anchors.left: parent.left
            anchors.leftMargin: AppTheme.spacingTiny
            anchors.verticalCenter: parent.verticalCenter
            text: "¥ "
            font.pixelSize: AppTheme.fontHeadline
            color: AppTheme.onSurface
        }
    }

    AppLabel {
        objectName: "roomChargeLimitLine"
        visible: text.length > 0
        text: sheet.charge ? sheet.charge.limitLine : ""
        color: AppTheme.error
        font.pixelSize: AppTheme.fontSmall
    }

    AppLabel {
        Layout.fillWidth: true
        wrapMode: Text.Wrap
        text: "提示：挂账后本单直接转「已收款」，房费在客房账单里结算；桌台不会自动释放。"
        font.pixelSize: AppTheme.fontCaption
        color: AppTheme.outline
    }

    LostAnswerNotice {
        text: sheet.charge ? sheet.charge.notice : ""
    }
}
