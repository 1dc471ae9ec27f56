import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import CanteenDesk

// The scanner-gun WeChat payment. Its stages, texts and loop live in WechatScanSheetModel.
SheetFrame {
    id: sheet

    readonly property WechatScanSheetModel scan: sheet.model as WechatScanSheetModel

    readonly property int stage: sheet.scan ? sheet.scan.stage : WechatScanSheetModel.Waiting

    iconName: sheet.scan ? sheet.scan.headerIcon : "scanner"
    title: sheet.scan ? sheet.scan.title : ""
    trailing: sheet.scan ? sheet.scan.amountText : ""
    trailingProminent: true
    // Only the sheet's own buttons close it.
    closePolicy: Popup.NoAutoClose
    cancelText: sheet.scan ? sheet.scan.secondaryText : ""
    cancelCloses: false
    onRejected: sheet.request.finish("closed")
    confirmText: sheet.scan ? sheet.scan.primaryText : ""
    canConfirm: sheet.scan ? sheet.scan.primaryEnabled : false
    onAccepted: {
        switch (sheet.stage) {
        case WechatScanSheetModel.UserPaying: sheet.scan.cancelPending(); break
        case WechatScanSheetModel.Success: sheet.request.finish("success"); break
        case WechatScanSheetModel.Failed: sheet.scan.restart(); break
        }
    }

    onOpened: codeField.forceActiveFocus()
    onClosed: if (sheet.scan) sheet.scan.close()

    Connections {
        target: sheet.scan
        // Back to waiting for a code: the field shows the model's code (cleared) again.
        function onRefocusRequested() {
            codeField.text = sheet.scan.codeText
            refocus.restart()
        }
    }
    // After the next frame, so the next scan lands in the field.
    Timer { id: refocus; interval: 0; onTriggered: codeField.forceActiveFocus() }

    // waiting
    Rectangle {
        objectName: "scanWaiting"
        visible: sheet.stage === WechatScanSheetModel.Waiting
        Layout.fillWidth: true
        implicitHeight: waitingColumn.implicitHeight + 32
        radius: AppTheme.radiusMedium
        color: AppTheme.surfaceVariant
        border.color: AppTheme.outlineVariant

        ColumnLayout {
            id: waitingColumn
            anchors.fill: parent
            anchors.margins: AppTheme.spacingLarge
            spacing: AppTheme.spacingCompact
            AppIcon { Layout.alignment: Qt.AlignHCenter; name: "scanner"; size: 40; color: AppTheme.primary }
            AppLabel {
                Layout.alignment: Qt.AlignHCenter
                text: "请用扫码枪扫顾客的微信付款码"
                font.pixelSize: AppTheme.fontBodyLarge
                color: AppTheme.onSurface
            }
            TextField {
                id: codeField
                objectName: "scanCode"
                Layout.fillWidth: true
                horizontalAlignment: TextInput.AlignHCenter
                font.pixelSize: AppTheme.fontHeadlineLarge
                font.weight: Font.Bold
                placeholderText: "扫码后自动提交，也可手动输入后回车"
                inputMethodHints: Qt.ImhDigitsOnly
                text: sheet.scan ? sheet.scan.codeText : ""
                onTextEdited: sheet.scan.codeText = text
                onAccepted: sheet.scan.enterCode()
                Accessible.name: "付款码"
            }
            // A centred field that has the focus hides its placeholder in this style.
            AppLabel {
                Layout.alignment: Qt.AlignHCenter
                visible: codeField.length === 0 && codeField.activeFocus
                text: codeField.placeholderText
                font.pixelSize: AppTheme.fontSmall
                color: AppTheme.outline
            }
            Button {
                objectName: "scanByCamera"
                Layout.alignment: Qt.AlignHCenter
                flat: true
                text: "没有扫码枪？用摄像头扫"
                Material.foreground: AppTheme.primary
                onClicked: { codeField.focus = false; sheet.scan.scanByCamera() }
            }
        }
    }

    // submitting
    ColumnLayout {
        visible: sheet.stage === WechatScanSheetModel.Submitting
        Layout.fillWidth: true
        spacing: AppTheme.spacingMedium
        BusyIndicator {
            objectName: "scanSpinner"
            Layout.alignment: Qt.AlignHCenter
            implicitWidth: AppTheme.spinnerSize
            implicitHeight: AppTheme.spinnerSize
            running: sheet.stage === WechatScanSheetModel.Submitting
        }
        AppLabel {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: "正在扣款，请不要关闭窗口…"
            font.pixelSize: AppTheme.fontBodyLarge
            color: AppTheme.onSurface
        }
    }

    // userPaying
    ColumnLayout {
        objectName: "scanUserPaying"
        visible: sheet.stage === WechatScanSheetModel.UserPaying
        Layout.fillWidth: true
        spacing: AppTheme.spacingCompact
        AppIcon { Layout.alignment: Qt.AlignHCenter; name: "hourglass"; size: 44; color: AppTheme.primary }
        AppLabel {
            Layout.alignment: Qt.AlignHCenter
            text: "顾客正在手机上输入密码"
            font.pixelSize: AppTheme.fontTitleSmall
            font.weight: Font.DemiBold
            color: AppTheme.onSurface
        }
        AppLabel {
            objectName: "scanCountdown"
            Layout.alignment: Qt.AlignHCenter
            text: sheet.scan ? sheet.scan.countdownLine : ""
            font.pixelSize: AppTheme.fontBodyLarge
            color: AppTheme.error
        }
        AppLabel {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: "请提醒顾客完成支付；此刻钱还没到账，不要按结账"
            font.pixelSize: AppTheme.fontSmall
            color: AppTheme.onSurfaceVariant
        }
    }

    // success
    ColumnLayout {
        visible: sheet.stage === WechatScanSheetModel.Success
        Layout.fillWidth: true
        spacing: AppTheme.spacingCompact
        AppIcon { Layout.alignment: Qt.AlignHCenter; name: "check_circle"; size: 48; color: AppTheme.primary }
        AppLabel {
            Layout.alignment: Qt.AlignHCenter
            text: "收款成功"
            font.pixelSize: AppTheme.fontTitleSmall
            font.weight: Font.DemiBold
            color: AppTheme.onSurface
        }
        AppLabel {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: "这一笔已记入收款。别忘了点「结账」释放桌台。"
            font.pixelSize: AppTheme.fontBody
            color: AppTheme.onSurfaceVariant
        }
    }

    // failed
    ColumnLayout {
        objectName: "scanFailed"
        visible: sheet.stage === WechatScanSheetModel.Failed
        Layout.fillWidth: true
        spacing: AppTheme.spacingCompact
        AppIcon { Layout.alignment: Qt.AlignHCenter; name: "error"; size: 48; color: AppTheme.error }
        AppLabel {
            objectName: "scanMessage"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: sheet.scan ? sheet.scan.message : ""
            font.pixelSize: AppTheme.fontBodyLarge
            color: AppTheme.error
        }
        AppLabel {
            objectName: "scanFailedHint"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: sheet.scan ? sheet.scan.failedHint : ""
            font.pixelSize: AppTheme.fontSmall
            color: AppTheme.onSurfaceVariant
        }
    }

    AppLabel {
        objectName: "scanRecord"
        visible: text.length > 0
        Layout.alignment: Qt.AlignHCenter
        text: sheet.scan ? sheet.scan.recordLine : ""
        font.pixelSize: AppTheme.fontCaption
        color: AppTheme.outline
    }
}
