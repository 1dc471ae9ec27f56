import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import CanteenDesk

// A small square icon button of an order line, from its description (PaneButton); its tooltip is
// its label, or the refusal without the permission. While busy it draws the busy look given, and a
// tap reports activated() when the description lets the button act. It
// draws itself whole, so it stands on the plain template rather than the style's tool button,
// whose icon colour and sizes it would work out for every one of an order's lines and not show.
T.ToolButton {
    id: control

    property var spec: ({})
    // The line's busy flag: the busy look is drawn as the frames show the flag, and a tap acts by
    // the flag itself, for the look goes on only with the next frame.
    property BusyLook busyLook: null
    property string iconName
    property string label
    property color tone: AppTheme.primary

    implicitWidth: 36
    implicitHeight: AppTheme.tapSize
    padding: 0
    signal activated()

    enabled: busyLook !== null && busyLook.shown && spec.busyEnabled !== undefined ? spec.busyEnabled === true
                                                                                  : spec.enabled === true
    hoverEnabled: true
    Accessible.role: Accessible.Button
    Accessible.name: label + (spec.tooltip && spec.tooltip !== label ? "，" + spec.tooltip : "")
    Accessible.description: enabled ? "" : "不可用"
    ToolTip.visible: hovered && (spec.tooltip || "").length > 0
    ToolTip.text: spec.tooltip || ""

    contentItem: Item {
        AppIcon {
            anchors.centerIn: parent
            name: control.iconName
            size: AppTheme.iconMedium
            color: control.enabled ? control.tone : AppTheme.disabledContent
        }
    }
    onClicked: {
        if (busyLook !== null && busyLook.busy && spec.busyEnabled !== undefined ? spec.busyEnabled === true
                                                                               : spec.enabled === true)
            activated()
    }

    background: Rectangle {
        radius: 6
        color: control.down ? Qt.rgba(control.tone.r, control.tone.g, control.tone.b, 0.15) : "transparent"
        border.width: 1
        border.color: control.enabled ? AppTheme.outlineVariant : "transparent"
    }
}
