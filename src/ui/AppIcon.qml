import QtQuick
import CanteenDesk

// A single-colour icon of the desk by name (IconItem holds the outlines), in any colour and size.
IconItem {
    property real size: AppTheme.iconXXLarge

    color: AppTheme.onSurface
    implicitWidth: size
    implicitHeight: size
}
