import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import CanteenDesk

// A pane's outlined action button drawn from its description (PaneButton: key, text, enabled,
// tooltip, danger, filled, and busyEnabled, busyFilled for while its pane is busy); a tap reports
// the key. It draws itself whole, so it stands on the plain button template, with the style's
// sizes and paddings, rather than on the style's button, whose shadow, icon and colours it would
// work out for each of a pane's buttons, and again each time the pane turns busy, and not show.
T.Button {
    id: control

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    padding: 12

    property var spec: ({})
    // The pane's busy flag (none for a button without a busy look): the description's busy look is
    // drawn as the frames show the flag (one without it stays as it is), and a tap acts by the flag
    // itself, for the look goes on only with the next frame.
    property BusyLook busyLook: null
    readonly property bool drawsBusy: busyLook !== null && busyLook.shown && spec.busyEnabled !== undefined
    readonly property bool filled: drawsBusy ? spec.busyFilled === true : spec.filled === true
    signal activated(string key)

    objectName: "paneButton-" + (spec.key || "")
    text: spec.text || ""
    enabled: drawsBusy ? spec.busyEnabled === true : spec.enabled === true
    topInset: 0
    bottomInset: 0
    leftPadding: AppTheme.spacingSmall
    rightPadding: AppTheme.spacingSmall
    implicitHeight: AppTheme.tapSize
    font.pixelSize: AppTheme.fontSmall
    hoverEnabled: true

    readonly property color tone: spec.danger ? AppTheme.error : AppTheme.primary

    Accessible.name: text + (spec.tooltip && spec.tooltip !== text ? "，" + spec.tooltip : "")
    Accessible.description: enabled ? "" : "不可用"
    ToolTip.visible: hovered && (spec.tooltip || "").length > 0
    ToolTip.text: spec.tooltip || ""

    contentItem: AppLabel {
        text: control.text
        font: control.font
        fontSizeMode: Text.HorizontalFit
        minimumPixelSize: AppTheme.fontFitMinimum
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        color: !control.enabled ? AppTheme.disabledContent
             : control.filled ? AppTheme.onPrimary : control.tone
    }

    background: Rectangle {
        implicitWidth: 64
        implicitHeight: AppTheme.tapSize
        radius: AppTheme.radiusSmall
        color: !control.enabled ? AppTheme.surfaceVariant
             : control.filled ? control.tone
             : Qt.rgba(control.tone.r, control.tone.g, control.tone.b, control.down ? 0.18 : 0.07)
        border.width: 1
        border.color: control.enabled ? control.tone : AppTheme.outlineVariant
    }

    onClicked: {
        if (busyLook !== null && busyLook.busy && spec.busyEnabled !== undefined ? spec.busyEnabled === true
                                                                               : spec.enabled === true)
            activated(spec.key)
    }
}
