import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import CanteenDesk

// The WeChat QR payment: the code, its status and the buttons. Rules in WechatQrSheetModel.
CheckoutSheetFrame {
    id: sheet

    property WechatQrSheetModel model

    iconName: sheet.model ? sheet.model.headerIcon : "qr_code"
    title: sheet.model ? sheet.model.title : ""
    trailing: sheet.model ? sheet.model.amountText : ""
    closePolicy: Popup.NoAutoClose
    secondaryText: sheet.model ? sheet.model.refreshText : ""
    secondaryAction: function() { if (sheet.model.canRefresh) sheet.model.requestRefresh() }
    primaryText: sheet.model ? sheet.model.mainText : ""
    primaryAction: function() { sheet.request.finish(sheet.model.mainResult) }

    onClosed: if (sheet.model) sheet.model.close()

    Connections {
        target: sheet.model
        function onCloseRequested(result) { sheet.request.finish(result) }
    }

    Rectangle {
        objectName: "qrBlock"
        Layout.alignment: Qt.AlignHCenter
        implicitWidth: 260
        implicitHeight: 260
        radius: AppTheme.radiusMedium
        color: "white"
        border.color: AppTheme.outlineVariant

        readonly property string kind: sheet.model ? sheet.model.codeKind : "none"

        AppIcon {
            anchors.centerIn: parent
            visible: parent.kind === "success" || parent.kind === "expired"
            name: parent.kind === "success" ? "check_circle" : "timer_off"
            size: 120
            color: parent.kind === "success" ? AppTheme.primary : AppTheme.outline
        }
        Image {
            objectName: "qrImage"
            anchors.fill: parent
            anchors.margins: 12
            visible: parent.kind === "image"
            source: visible && sheet.model ? sheet.model.imageSource : ""
            fillMode: Image.PreserveAspectFit
            smooth: false
        }
        TextEdit {
            anchors.fill: parent
            anchors.margins: 16
            visible: parent.kind === "url"
            readOnly: true
            selectByMouse: true
            wrapMode: TextEdit.WrapAnywhere
            verticalAlignment: TextEdit.AlignVCenter
            horizontalAlignment: TextEdit.AlignHCenter
            text: sheet.model ? sheet.model.codeUrl : ""
            font.pixelSize: 14
            color: AppTheme.onSurface
        }
        Label {
            anchors.fill: parent
            anchors.margins: 16
            visible: parent.kind === "none"
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            text: "收款码生成失败，请重新发起收款"
            font.pixelSize: 14
            color: AppTheme.error
        }
    }

    Label {
        objectName: "qrStatusLine"
        Layout.fillWidth: true
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        text: sheet.model ? sheet.model.statusLine : ""
        font.pixelSize: 14
        color: !sheet.model ? AppTheme.onSurfaceVariant
                            : sheet.model.statusTone === "red" ? AppTheme.error
                            : sheet.model.statusTone === "grey" ? AppTheme.onSurfaceVariant : AppTheme.onSurface
    }

    Label {
        Layout.alignment: Qt.AlignHCenter
        text: sheet.model ? sheet.model.tradeNoLine : ""
        font.pixelSize: 12
        color: AppTheme.outline
    }
}
