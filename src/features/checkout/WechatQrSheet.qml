import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import CanteenDesk

// The WeChat QR payment: the code, its status and the buttons. Rules in WechatQrSheetModel.
SheetFrame {
    id: sheet

    readonly property WechatQrSheetModel qr: sheet.model as WechatQrSheetModel

    iconName: sheet.qr ? sheet.qr.headerIcon : "qr_code"
    title: sheet.qr ? sheet.qr.title : ""
    trailing: sheet.qr ? sheet.qr.amountText : ""
    trailingProminent: true
    closePolicy: Popup.NoAutoClose
    cancelText: sheet.qr ? sheet.qr.refreshText : ""
    cancelCloses: false
    onRejected: if (sheet.qr.canRefresh) sheet.qr.requestRefresh()
    confirmText: sheet.qr ? sheet.qr.mainText : ""
    onAccepted: sheet.request.finish(sheet.qr.mainResult)

    onClosed: if (sheet.qr) sheet.qr.close()

    Connections {
        target: sheet.qr
        function onCloseRequested(result) { sheet.request.finish(result) }
    }

    Rectangle {
        objectName: "qrBlock"
        Layout.alignment: Qt.AlignHCenter
        implicitWidth: 260
        implicitHeight: 260
        radius: AppTheme.radiusMedium
        color: AppTheme.surface
        border.color: AppTheme.outlineVariant

        readonly property int kind: sheet.qr ? sheet.qr.codeKind : WechatQrSheetModel.Missing

        AppIcon {
            anchors.centerIn: parent
            visible: parent.kind === WechatQrSheetModel.PaidMark || parent.kind === WechatQrSheetModel.ExpiredMark
            name: parent.kind === WechatQrSheetModel.PaidMark ? "check_circle" : "timer_off"
            size: 120
            color: parent.kind === WechatQrSheetModel.PaidMark ? AppTheme.primary : AppTheme.outline
        }
        Image {
            objectName: "qrImage"
            anchors.fill: parent
            anchors.margins: AppTheme.spacingMedium
            visible: parent.kind === WechatQrSheetModel.Image
            source: visible && sheet.qr ? sheet.qr.imageSource : ""
            fillMode: Image.PreserveAspectFit
            smooth: false
        }
        TextEdit {
            anchors.fill: parent
            anchors.margins: AppTheme.spacingLarge
            visible: parent.kind === WechatQrSheetModel.Link
            readOnly: true
            selectByMouse: true
            wrapMode: TextEdit.WrapAnywhere
            verticalAlignment: TextEdit.AlignVCenter
            horizontalAlignment: TextEdit.AlignHCenter
            text: sheet.qr ? sheet.qr.codeUrl : ""
            font.pixelSize: AppTheme.fontBody
            color: AppTheme.onSurface
        }
        AppLabel {
            anchors.fill: parent
            anchors.margins: AppTheme.spacingLarge
            visible: parent.kind === WechatQrSheetModel.Missing
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            text: "收款码生成失败，请重新发起收款"
            font.pixelSize: AppTheme.fontBody
            color: AppTheme.error
        }
    }

    AppLabel {
        objectName: "qrStatusLine"
        Layout.fillWidth: true
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        text: sheet.qr ? sheet.qr.statusLine : ""
        font.pixelSize: AppTheme.fontBody
        color: sheet.qr ? AppTheme.toneColor(sheet.qr.statusTone) : AppTheme.onSurfaceVariant
    }

    AppLabel {
        Layout.alignment: Qt.AlignHCenter
        text: sheet.qr ? sheet.qr.tradeNoLine : ""
        font.pixelSize: AppTheme.fontCaption
        color: AppTheme.outline
    }
}
