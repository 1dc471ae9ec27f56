import QtQuick
import QtQuick.Controls
import CanteenDesk

// One choice of a dish sheet: a rounded chip, teal when selected; a disabled chip (a sold-out
// set-meal item) is greyed and takes no tap. `note` is a short red word after the text ("售罄").
AbstractButton {
    id: chip

    property bool selected: false
    property string note

    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: AppTheme.tapSize
    leftPadding: AppTheme.spacingRoomy
    rightPadding: AppTheme.spacingRoomy
    Accessible.role: Accessible.Button
    Accessible.name: note.length > 0 ? text + " " + note : text
    Accessible.checkable: true
    Accessible.checked: selected
    Accessible.description: enabled ? "" : "不可用"
    Accessible.onPressAction: chip.clicked()

    background: Rectangle {
        radius: AppTheme.radiusLarge
        color: chip.selected ? AppTheme.primaryContainer
             : !chip.enabled ? AppTheme.surfaceVariant
             : chip.down ? AppTheme.surfaceVariant
             : AppTheme.surface
        border.width: chip.selected ? 2 : 1
        border.color: chip.selected ? AppTheme.primary : AppTheme.outlineVariant
    }

    contentItem: Row {
        spacing: AppTheme.spacingTiny
        AppLabel {
            anchors.verticalCenter: parent.verticalCenter
            text: chip.text
            font.pixelSize: AppTheme.fontBody
            font.weight: chip.selected ? Font.DemiBold : Font.Normal
            color: !chip.enabled ? AppTheme.disabledContent
                 : chip.selected ? AppTheme.onPrimaryContainer : AppTheme.onSurface
        }
        AppLabel {
            anchors.verticalCenter: parent.verticalCenter
            visible: chip.note.length > 0
            text: chip.note
            font.pixelSize: AppTheme.fontBody
            color: AppTheme.error
        }
    }
}
