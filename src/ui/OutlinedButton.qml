import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import CanteenDesk

// The outlined (secondary) button of the desk, the companion of FilledButton.
Button {
    id: control

    property color tone: AppTheme.primary

    Accessible.role: Accessible.Button
    Accessible.name: text
    Accessible.description: enabled ? "" : "不可用"

    topInset: 0
    bottomInset: 0
    leftPadding: AppTheme.spacingXLarge
    rightPadding: AppTheme.spacingXLarge
    font.pixelSize: AppTheme.fontSubtitle

    contentItem: AppLabel {
        text: control.text
        font: control.font
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        color: control.enabled ? control.tone : AppTheme.disabledContent
    }

    background: Rectangle {
        implicitWidth: 88
        implicitHeight: AppTheme.controlHeight
        radius: AppTheme.radiusMedium
        color: control.down ? Qt.rgba(control.tone.r, control.tone.g, control.tone.b, 0.12)
             : control.hovered ? Qt.rgba(control.tone.r, control.tone.g, control.tone.b, 0.06)
             : "transparent"
        border.width: 1
        border.color: control.enabled ? AppTheme.outline : AppTheme.disabledContainer
    }
}
