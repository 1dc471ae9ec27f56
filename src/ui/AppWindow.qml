import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import CanteenDesk

// The desk's application window: its size, the theme applied to the Material style, the overlay
// anchor of every dialog and sheet (AppNavigatorKey), and the snack bar above everything. The root
// window is one; so are the windows the view tests show dialogs and widgets in.
ApplicationWindow {
    width: 1280
    height: 800
    visible: true
    color: AppTheme.background

    Material.theme: Material.Light
    Material.primary: AppTheme.primary
    Material.accent: AppTheme.primary
    Material.foreground: AppTheme.onSurface

    Component.onCompleted: AppNavigatorKey.overlay = Overlay.overlay

    // Every `ToolTip.text` of the desk is shown by the engine's one shared tip. It shows reasons and
    // records' texts, plain like every label: the style's own would read them as markup.
    Item {
        Component.onCompleted: (ToolTip.toolTip.contentItem as Text).textFormat = Text.PlainText
    }

    // A wheel over a sheet opened over another reaches its lists.
    StackedPopupWheel {}

    // The snack bar is made when the first one shows, not with the window.
    Loader {
        id: snackBars
        active: false
        sourceComponent: SnackBarHost {}

        Connections {
            target: SnackBarService
            enabled: !snackBars.active
            function onChanged() {
                if (SnackBarService.showing)
                    snackBars.active = true
            }
        }
    }
}
