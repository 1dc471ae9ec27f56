import QtQuick
import QtQuick.Controls
import CanteenDesk

// A category chip: its label, selected or not.
AbstractButton {
    id: chip

    property bool selected: false

    implicitHeight: AppTheme.tapSize
    implicitWidth: contentItem.implicitWidth + 24
    Accessible.role: Accessible.Button
    Accessible.name: text + (selected ? "，已选中" : "")
    Accessible.description: enabled ? "" : "不可用"

    contentItem: AppLabel {
        text: chip.text
        font.pixelSize: AppTheme.fontSmall
        font.weight: chip.selected ? Font.DemiBold : Font.Normal
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        color: chip.selected ? AppTheme.onPrimary : AppTheme.onSurface
    }
    background: Rectangle {
        radius: height / 2
        color: chip.selected ? AppTheme.primary : AppTheme.surfaceVariant
        border.width: chip.selected ? 0 : 1
        border.color: AppTheme.outlineVariant
    }
}
