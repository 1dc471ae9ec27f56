import QtQuick
import QtQuick.Controls
import CanteenDesk

// One choice of a dish sheet: a rounded chip, teal when selected; a disabled chip (a sold-out
// set-meal item) is greyed and takes no tap. `note` is a short red word after the text ("售罄").
AbstractButton {
    id: chip

    property bool selected: false
    property string note

    implicitWidth: row.implicitWidth + 28
    implicitHeight: 40
    Accessible.role: Accessible.Button
    Accessible.name: note.length > 0 ? text + " " + note : text
    Accessible.checkable: true
    Accessible.checked: selected
    Accessible.description: enabled ? "" : "不可用"
    Accessible.onPressAction: chip.clicked()

    background: Rectangle {
        radius: 20
        color: chip.selected ? AppTheme.primaryContainer
             : !chip.enabled ? AppTheme.surfaceVariant
             : chip.down ? AppTheme.surfaceVariant
             : AppTheme.surface
        border.width: chip.selected ? 2 : 1
        border.color: chip.selected ? AppTheme.primary : AppTheme.outlineVariant
    }

    contentItem: Item {
        implicitWidth: row.implicitWidth
        implicitHeight: row.implicitHeight
        Row {
            id: row
            anchors.centerIn: parent
            spacing: 4
            Label {
                text: chip.text
                font.pixelSize: 14
                font.weight: chip.selected ? Font.DemiBold : Font.Normal
                color: !chip.enabled ? AppTheme.disabledContent
                     : chip.selected ? AppTheme.onPrimaryContainer : AppTheme.onSurface
            }
            Label {
                visible: chip.note.length > 0
                text: chip.note
                font.pixelSize: 14
                color: AppTheme.error
            }
        }
    }
}
