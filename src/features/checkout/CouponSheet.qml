import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import CanteenDesk

// "优惠券核销": "校验" previews the coupon, confirming redeems the previewed one. Rules in
// CouponSheetModel.
SheetFrame {
    id: sheet

    readonly property CouponSheetModel coupon: sheet.model as CouponSheetModel

    title: "优惠券核销"
    trailing: sheet.coupon ? sheet.coupon.owedNote : ""
    confirmText: sheet.coupon ? sheet.coupon.confirmText : ""
    canConfirm: sheet.coupon ? sheet.coupon.canConfirm : false
    onAccepted: sheet.coupon.confirm()

    onOpened: codeField.forceActiveFocus()

    Connections {
        target: sheet.coupon
        function onDone() { sheet.request.finish(true) }
    }

    AppLabel {
        text: "优惠券码"
        font.pixelSize: AppTheme.fontBody
        color: AppTheme.onSurfaceVariant
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: AppTheme.spacingSmall
        TextField {
            id: codeField
            objectName: "couponCode"
            Layout.fillWidth: true
            text: sheet.coupon ? sheet.coupon.codeText : ""
            onTextEdited: sheet.coupon.codeText = text
            // Enter checks the code, also while the workbench is busy.
            onAccepted: sheet.coupon.verify()
            // Enter is the field's own (a scanner gun ends each scan with it): after the field's
            // accepted(), it goes no further.
            Keys.priority: Keys.AfterItem
            Keys.onReturnPressed: event => event.accepted = true
            Keys.onEnterPressed: event => event.accepted = true
            placeholderText: "输入或扫码券码"
            inputMethodHints: Qt.ImhPreferUppercase | Qt.ImhNoPredictiveText
            font.pixelSize: AppTheme.fontTitle
            Accessible.role: Accessible.EditableText
            Accessible.name: "优惠券码"
        }
        FilledButton {
            objectName: "couponVerify"
            Layout.preferredWidth: Math.max(88, implicitWidth)
            Layout.preferredHeight: 52
            text: "校验"
            enabled: sheet.coupon ? !sheet.coupon.busy : false
            onClicked: sheet.coupon.verify()
        }
    }

    AppLabel {
        objectName: "couponNote"
        visible: sheet.coupon ? !sheet.coupon.hasPreview : true
        Layout.fillWidth: true
        wrapMode: Text.Wrap
        text: "校验通过后才会显示可优惠金额，校验不会扣券。"
        font.pixelSize: AppTheme.fontCaption
        color: AppTheme.outline
    }

    Rectangle {
        objectName: "couponPreview"
        visible: sheet.coupon ? sheet.coupon.hasPreview : false
        Layout.fillWidth: true
        implicitHeight: previewColumn.implicitHeight + 24
        radius: AppTheme.radiusMedium
        color: AppTheme.primaryTint

        ColumnLayout {
            id: previewColumn
            anchors.fill: parent
            anchors.margins: AppTheme.spacingMedium
            spacing: AppTheme.spacingTiny
            AppLabel {
                objectName: "couponName"
                Layout.fillWidth: true
                elide: Text.ElideRight
                text: sheet.coupon ? sheet.coupon.previewName : ""
                font.pixelSize: AppTheme.fontBodyLarge
                font.weight: Font.Bold
                color: AppTheme.onSurface
            }
            AppLabel {
                objectName: "couponSummary"
                text: sheet.coupon ? sheet.coupon.previewSummary : ""
                font.pixelSize: AppTheme.fontBody
                color: AppTheme.primary
            }
            AppLabel {
                objectName: "couponExpiry"
                visible: text.length > 0
                text: sheet.coupon ? sheet.coupon.previewExpiry : ""
                font.pixelSize: AppTheme.fontCaption
                color: AppTheme.onSurfaceVariant
            }
            AppLabel {
                objectName: "couponScope"
                visible: text.length > 0
                Layout.fillWidth: true
                wrapMode: Text.Wrap
                text: sheet.coupon ? sheet.coupon.previewScope : ""
                font.pixelSize: AppTheme.fontCaption
                color: AppTheme.onSurfaceVariant
            }
        }
    }

    LostAnswerNotice {
        text: sheet.coupon ? sheet.coupon.notice : ""
    }
}
