import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import CanteenDesk

// The one confirmation shape: title, message, "取消" and a filled confirm button (red when
// danger). Opened by showConfirmDialog; only the confirm button answers yes.
AppDialog {
    id: dialog

    property string message
    property string confirmText: "确认"
    property string cancelText: "取消"
    property bool danger: false
    property string detail

    contentItem: Column {
        spacing: AppTheme.spacingSmall

        AppLabel {
            objectName: "confirmMessage"
            width: parent.width
            text: dialog.message
            wrapMode: Text.Wrap
            font.pixelSize: AppTheme.fontBodyLarge
            lineHeight: 1.3
            color: AppTheme.onSurfaceVariant
        }

        AppLabel {
            objectName: "confirmDetail"
            width: parent.width
            visible: dialog.detail.length > 0
            text: dialog.detail
            wrapMode: Text.Wrap
            font.pixelSize: AppTheme.fontSmall
            lineHeight: 1.3
            color: AppTheme.outline
        }
    }

    buttons: [
        Button {
            objectName: "confirmCancel"
            flat: true
            text: dialog.cancelText
            Accessible.name: text
            font.pixelSize: AppTheme.fontSubtitle
            Material.foreground: AppTheme.primary
            onClicked: dialog.close()
        },
        FilledButton {
            objectName: "confirmAccept"
            text: dialog.confirmText
            tone: dialog.danger ? AppTheme.error : AppTheme.primary
            onClicked: dialog.answer(true)
        }
    ]
}
