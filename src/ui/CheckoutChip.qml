import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import CanteenDesk

// A choice chip of the checkout sheets: filled teal with white text when selected, a check mark
// when checked.
AbstractButton {
    id: chip

    property bool selected: false
    property bool checkedMark: false

    implicitHeight: AppTheme.tapSize
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    leftPadding: AppTheme.spacingRoomy
    rightPadding: AppTheme.spacingRoomy
    Accessible.role: Accessible.Button
    Accessible.name: text
    Accessible.description: enabled ? "" : "不可用"
    Accessible.onPressAction: chip.clicked()

    background: Rectangle {
        radius: AppTheme.radiusSmall
        color: chip.selected ? AppTheme.primary : (chip.checkedMark ? AppTheme.primaryContainer : AppTheme.surface)
        border.width: chip.selected ? 0 : 1
        border.color: chip.enabled ? AppTheme.outline : AppTheme.outlineVariant
    }

    contentItem: Row {
        spacing: AppTheme.spacingTiny
        AppLabel {
            visible: chip.checkedMark
            anchors.verticalCenter: parent.verticalCenter
            text: "✓"
            font.pixelSize: AppTheme.fontBodyLarge
            color: chip.selected ? AppTheme.onPrimary : AppTheme.primary
        }
        AppLabel {
            anchors.verticalCenter: parent.verticalCenter
            text: chip.text
            font.pixelSize: AppTheme.fontBodyLarge
            color: !chip.enabled ? AppTheme.disabledContent
                                 : (chip.selected ? AppTheme.onPrimary : AppTheme.onSurface)
        }
    }
}
