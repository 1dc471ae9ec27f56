import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import CanteenDesk

// Draws the window's snack bar (SnackBarService): floating above the content and every sheet,
// near the bottom edge, without taking the focus or blocking taps around it. An open sheet or
// dialog that reaches down there keeps it above itself (SnackBarPlacement), clear of its buttons.
Popup {
    id: bar

    objectName: "snackBar"
    parent: Overlay.overlay
    z: 1000
    visible: SnackBarService.showing
    modal: false
    dim: false
    focus: false
    closePolicy: Popup.NoAutoClose
    // At most 560 wide across the window's middle; within the page's lane where it has one.
    readonly property real fullWidth: Math.min(560, parent ? parent.width - 32 : 560)
    width: placement.width > 0 ? placement.width : fullWidth
    x: placement.x
    y: placement.y
    padding: 0

    SnackBarPlacement {
        id: placement
        overlay: bar.parent
        popup: bar
        barWidth: bar.fullWidth
        barHeight: bar.height
    }

    background: Rectangle {
        radius: AppTheme.radiusSmall
        color: AppTheme.inverseSurface
    }

    AppLabel {
        id: label
        anchors.fill: parent
        objectName: "snackBarText"
        text: SnackBarService.text
        wrapMode: Text.Wrap
        leftPadding: AppTheme.spacingLarge
        rightPadding: AppTheme.spacingLarge
        topPadding: AppTheme.spacingRoomy
        bottomPadding: AppTheme.spacingRoomy
        font.pixelSize: AppTheme.fontBodyLarge
        color: AppTheme.onInverseSurface
    }

    enter: Transition {
        NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 150 }
    }
    exit: Transition {
        NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 120 }
    }

    // A new bar replaces the one showing: flash the text in again.
    Connections {
        target: SnackBarService
        function onChanged() {
            if (SnackBarService.showing && bar.opened)
                swap.restart()
        }
    }
    NumberAnimation { id: swap; target: label; property: "opacity"; from: 0; to: 1; duration: 150 }
}
