import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import CanteenDesk

// A pane's outlined action button drawn from its description (PaneButton: key, text, enabled,
// tooltip, danger, filled, waitsWhileBusy); a tap reports the key. It draws itself whole, so it
// stands on the plain button template, with the style's sizes and paddings, rather than on the
// style's button, whose shadow, icon and colours it would work out for each of a pane's buttons,
// and again each time the pane turns busy, and not show.
T.Button {
    id: control

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    padding: 12

    property var spec: ({})
    // The pane's busy flag, and the same as the pane shows it (a moment later): a button that
    // waits while busy is greyed by the shown flag, and a tap acts by the flag itself.
    property bool busy: false
    property bool busyShown: false
    readonly property bool waits: spec.waitsWhileBusy === true
    readonly property bool filled: spec.filled === true
    signal activated(string key)

    objectName: "paneButton-" + (spec.key || "")
    text: spec.text || ""
    enabled: spec.enabled === true && !(busyShown && waits)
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

    onClicked: if (spec.enabled === true && !(busy && waits)) activated(spec.key)
}
