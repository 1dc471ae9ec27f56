import QtQuick
import QtQuick.Controls
import CanteenDesk

// A rounded, bordered option with one name in teal that reacts to a tap.
ItemDelegate {
    id: option

    implicitHeight: AppTheme.tapSizeLarge
    Accessible.name: text

    contentItem: AppLabel {
        text: option.text
        elide: Text.ElideRight
        verticalAlignment: Text.AlignVCenter
        color: AppTheme.primary
        font.pixelSize: AppTheme.fontBodyLarge
    }
    background: Rectangle {
        radius: AppTheme.radiusSmall
        border.color: AppTheme.outlineVariant
        color: option.down ? AppTheme.primaryContainer : "transparent"
    }
}
