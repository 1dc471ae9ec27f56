import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import CanteenDesk

// The one confirmation shape: title, message, "取消" and a filled confirm button (red when
// danger). Opened by showConfirmDialog; only the confirm button answers yes.
Dialog {
    id: dialog

    property DialogRequest request
    property string message
    property string confirmText: "确认"
    property bool danger: false

    modal: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    anchors.centerIn: parent
    width: Math.min(440, parent ? parent.width - 48 : 440)
    topPadding: 16
    leftPadding: 24
    rightPadding: 24
    bottomPadding: 8

    background: Rectangle {
        radius: AppTheme.radiusExtraLarge
        color: AppTheme.surface
    }

    header: Label {
        objectName: "confirmTitle"
        text: dialog.title
        visible: text.length > 0
        leftPadding: 24
        rightPadding: 24
        topPadding: 24
        wrapMode: Text.Wrap
        font.pixelSize: 20
        font.weight: Font.Bold
        color: AppTheme.onSurface
    }

    contentItem: Label {
        objectName: "confirmMessage"
        text: dialog.message
        wrapMode: Text.Wrap
        font.pixelSize: 15
        lineHeight: 1.3
        color: AppTheme.onSurfaceVariant
    }

    footer: Control {
        leftPadding: 24
        rightPadding: 24
        topPadding: 8
        bottomPadding: 20

        contentItem: RowLayout {
            spacing: 12

            Item { Layout.fillWidth: true }

            Button {
                objectName: "confirmCancel"
                flat: true
                text: "取消"
                font.pixelSize: 16
                Material.foreground: AppTheme.primary
                onClicked: dialog.close()
            }

            FilledButton {
                objectName: "confirmAccept"
                text: dialog.confirmText
                tone: dialog.danger ? AppTheme.error : AppTheme.primary
                onClicked: dialog.request ? dialog.request.finish(true) : dialog.close()
            }
        }
    }
}
