import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import CanteenDesk

// A small square icon button of an order line, from its description (PaneButton); its tooltip is
// its label, or the refusal without the permission; a tap reports activated() when the description
// lets the button act. It draws itself whole, so it stands on the plain template rather than the
// style's tool button, whose icon colour and sizes it would work out for every one of an order's
// lines and not show.
T.ToolButton {
    id: control

    property var spec: ({})
    // The line's busy flag, and the same as the pane shows it (a moment later): a button that
    // waits while busy (spec.waitsWhileBusy) is greyed by the shown flag, and a tap acts by the
    // flag itself.
    property bool busy: false
    property bool busyShown: false
    readonly property bool waits: spec.waitsWhileBusy === true
    property string iconName
    property string label
    property color tone: AppTheme.primary

    implicitWidth: 36
    implicitHeight: AppTheme.tapSize
    padding: 0
    signal activated()

    enabled: spec.enabled === true && !(busyShown && waits)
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
    onClicked: if (spec.enabled === true && !(busy && waits)) activated()

    background: Rectangle {
        radius: 6
        color: control.down ? Qt.rgba(control.tone.r, control.tone.g, control.tone.b, 0.15) : "transparent"
        border.width: 1
        border.color: control.enabled ? AppTheme.outlineVariant : "transparent"
    }
}
