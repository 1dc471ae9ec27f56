import QtQuick
import QtQuick.Controls
import CanteenDesk

// A free table offered for a move: its name centred, the whole tile the tap target.
Rectangle {
    id: tile

    property string name
    signal tapped()

    radius: AppTheme.radiusSmall
    color: AppTheme.primaryTint
    border.color: AppTheme.primary
    Accessible.role: Accessible.Button
    Accessible.name: name
    Accessible.onPressAction: tile.tapped()

    AppLabel {
        anchors.fill: parent
        anchors.margins: AppTheme.spacingXSmall
        text: tile.name
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        wrapMode: Text.Wrap
        maximumLineCount: 2
        elide: Text.ElideRight
        font.pixelSize: AppTheme.fontBodyLarge
        font.weight: Font.DemiBold
        color: AppTheme.primaryDark
    }
    TapHandler {
        // Off the screen while pressed (the list rebuilt): stop listening.
        enabled: tile.Window.window !== null
        onTapped: tile.tapped()
    }
}
