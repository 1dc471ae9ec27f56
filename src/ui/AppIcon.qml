import QtQuick
import QtQuick.Controls.impl
import CanteenDesk

// A single-colour icon of the desk by name, in any colour and size: ui/icons/<name>.svg (one path on
// a 24 × 24 grid) drawn by the controls' own icon image, which paints it in color at the pixels it
// shows at. A new icon is a new file there, nothing else. The image sits inside: its own name is
// final and would look the icon up in the system's icon theme.
Item {
    id: icon

    property string name
    property color color: AppTheme.onSurface
    property real size: AppTheme.iconXXLarge

    implicitWidth: size
    implicitHeight: size

    IconImage {
        anchors.fill: parent
        source: icon.name.length > 0 ? "icons/" + icon.name + ".svg" : ""
        sourceSize.width: icon.width
        sourceSize.height: icon.height
        color: icon.color
    }
}
