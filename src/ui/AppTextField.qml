import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import CanteenDesk

// The outlined text field of the desk: a leading icon and a label that sits inside the field
// while it is empty and floats onto its border once it has the focus or a text.
TextField {
    id: field

    property string label
    property string iconName
    // Enter runs an action of the field's own (a search, a look-up, a code check) and goes no
    // further: a scanner gun ends every scan with Enter, which must not also confirm or close the
    // sheet or dialog around the field.
    property bool ownsEnter: false

    // After the field itself, which says accepted() and passes the key on.
    Keys.priority: Keys.AfterItem
    Keys.onReturnPressed: event => event.accepted = field.ownsEnter
    Keys.onEnterPressed: event => event.accepted = field.ownsEnter

    readonly property real labelWidth: labelMetrics.advanceWidth(label)
    readonly property real labelHeight: labelMetrics.height

    FontMetrics { id: labelMetrics; font.pixelSize: field.floated ? 12 : 16 }

    readonly property bool floated: activeFocus || length > 0 || preeditText.length > 0

    // A screen reader names the field by its label (it has no placeholder of its own). Qt names no
    // password field (its name reads empty once it says it is one, so that its text is never
    // spoken): there the label is read from the description.
    readonly property bool hidesText: echoMode === TextInput.Password || echoMode === TextInput.PasswordEchoOnEdit
    readonly property string readDescription: hidesText ? (enabled ? label : label + "，不可用")
                                                        : (enabled ? "" : "不可用")
    Accessible.role: Accessible.EditableText
    Accessible.name: label
    Accessible.description: readDescription
    // A text field puts its placeholder there when a screen reader starts: ours goes back.
    Accessible.onDescriptionChanged: {
        if (Accessible.description !== readDescription)
            Accessible.description = Qt.binding(() => field.readDescription)
    }

    implicitHeight: AppTheme.fieldHeight
    leftPadding: iconName.length > 0 ? 48 : 16
    rightPadding: AppTheme.spacingLarge
    topPadding: AppTheme.spacingLarge
    bottomPadding: AppTheme.spacingLarge
    font.pixelSize: AppTheme.fontSubtitle
    color: enabled ? AppTheme.onSurface : AppTheme.disabledContent
    selectionColor: AppTheme.primary
    selectedTextColor: AppTheme.onPrimary
    verticalAlignment: TextInput.AlignVCenter
    placeholderText: ""

    background: Rectangle {
        implicitWidth: 240
        implicitHeight: AppTheme.fieldHeight
        radius: AppTheme.radiusMedium
        color: "transparent"
        border.width: field.activeFocus ? 2 : 1
        border.color: field.activeFocus ? AppTheme.primary : AppTheme.outline

        AppIcon {
            visible: field.iconName.length > 0
            name: field.iconName
            x: 14
            anchors.verticalCenter: parent.verticalCenter
            color: field.activeFocus ? AppTheme.primary : AppTheme.onSurfaceVariant
        }

        // The label; on the border it cuts the outline with the card's colour behind it.
        Rectangle {
            x: field.floated ? 12 : field.leftPadding - 4
            y: field.floated ? -height / 2 : (parent.height - height) / 2
            width: field.labelWidth + 8
            height: field.labelHeight
            color: field.floated ? AppTheme.surface : "transparent"

            AppLabel {
                objectName: "fieldLabel"
                anchors.centerIn: parent
                text: field.label
                font.pixelSize: field.floated ? 12 : 16
                color: field.activeFocus ? AppTheme.primary : AppTheme.onSurfaceVariant
            }
        }
    }
}
