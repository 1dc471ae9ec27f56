import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import CanteenDesk

// The filled button of the desk: rounded, in the brand colour (or tone, e.g. red for a dangerous
// action). While busy it is disabled and shows a small spinner instead of its label.
Button {
    id: control

    property color tone: AppTheme.primary
    property bool busy: false

    // The label's size, so the spinner does not change the button's size.
    readonly property real implicitLabelWidth: metrics.advanceWidth(control.text)
    readonly property real implicitLabelHeight: metrics.height

    FontMetrics { id: metrics; font: control.font }

    enabled: !busy
    // What a screen reader says: the title, and that the button cannot be used while it cannot
    // (Qt 6.4 does not read a disabled item's state itself).
    Accessible.role: Accessible.Button
    Accessible.name: text
    Accessible.description: enabled ? "" : "不可用"
    topInset: 0
    bottomInset: 0
    leftPadding: AppTheme.spacingXLarge
    rightPadding: AppTheme.spacingXLarge
    font.pixelSize: AppTheme.fontSubtitle
    font.weight: Font.DemiBold

    contentItem: Item {
        implicitWidth: control.implicitLabelWidth
        implicitHeight: control.implicitLabelHeight

        AppLabel {
            anchors.centerIn: parent
            visible: !control.busy
            text: control.text
            font: control.font
            color: control.enabled ? AppTheme.onPrimary : AppTheme.disabledContent
        }

        // Made only while busy.
        Loader {
            anchors.centerIn: parent
            active: control.busy
            sourceComponent: BusyIndicator {
                width: 24
                height: 24
                padding: 0
                running: true
                Material.accent: AppTheme.onPrimary
            }
        }
    }

    background: Rectangle {
        implicitWidth: 88
        implicitHeight: AppTheme.controlHeight
        radius: AppTheme.radiusMedium
        color: control.busy ? Qt.rgba(control.tone.r, control.tone.g, control.tone.b, 0.7)
             : !control.enabled ? AppTheme.disabledContainer
             : control.down ? Qt.darker(control.tone, 1.2)
             : control.hovered ? Qt.lighter(control.tone, 1.1)
             : control.tone
    }
}
