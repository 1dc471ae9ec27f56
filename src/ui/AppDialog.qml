import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import CanteenDesk

// The centred dialog of the desk: modal, rounded, on the surface colour, at most maxWidth wide;
// the bold title (after an optional icon in the brand colour) and the buttons at the right of the
// footer, the main one last. A dialog opened by the dialog service answers with answer(value).
//
//   AppDialog {
//       id: dialog
//       title: "退出登录"
//       contentItem: AppLabel { text: "确认退出当前账号？" }
//       buttons: [
//           FilledButton { text: "确认"; onClicked: dialog.answer(true) }
//       ]
//   }
Dialog {
    id: dialog

    property DialogRequest request
    property string iconName
    property real maxWidth: 440
    property alias buttons: buttonRow.data
    property bool buttonsShown: true
    // What Enter runs: the last of the buttons (the main one), while it is shown and enabled.
    readonly property var mainButton: buttonRow.children.length > 0
                                       ? buttonRow.children[buttonRow.children.length - 1] : null

    // A digit typed while the dialog has the keyboard and no field takes it.
    signal digitTyped(int digit)

    function confirmByKey(event: KeyEvent) {
        event.accepted = true
        const main = dialog.mainButton
        if (!event.isAutoRepeat && dialog.opened && main && main.visible && main.enabled)
            main.clicked()
    }

    // Completes the request with value (the service then closes the dialog); without a request
    // the dialog just closes.
    function answer(value: var) {
        if (request)
            request.finish(value)
        else
            close()
    }

    // A screen reader names the dialog by its title. Qt 6.4 reads a popup's accessible name from
    // its item alone, and names it by its title only where its accessibility was on before.
    Binding {
        target: dialog.background && dialog.background.parent ? dialog.background.parent.Accessible : null
        property: "name"
        value: dialog.title
    }
    modal: true
    // The dialog takes the keyboard when it opens, so Enter reaches it.
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    anchors.centerIn: parent
    width: Math.min(maxWidth, parent ? parent.width - 48 : maxWidth)
    topPadding: AppTheme.spacingLarge
    leftPadding: AppTheme.spacingXXLarge
    rightPadding: AppTheme.spacingXXLarge
    bottomPadding: AppTheme.spacingSmall

    background: Rectangle {
        radius: AppTheme.radiusExtraLarge
        color: AppTheme.surface
    }

    header: RowLayout {
        visible: dialog.title.length > 0
        spacing: AppTheme.spacingCompact

        AppIcon {
            id: headerIcon
            visible: dialog.iconName.length > 0
            Layout.leftMargin: AppTheme.spacingXXLarge
            Layout.topMargin: AppTheme.spacingXXLarge
            name: dialog.iconName
            color: AppTheme.primary
            size: 26
        }

        AppLabel {
            objectName: "dialogTitle"
            Layout.fillWidth: true
            Layout.leftMargin: headerIcon.visible ? 0 : 24
            Layout.rightMargin: AppTheme.spacingXXLarge
            Layout.topMargin: AppTheme.spacingXXLarge
            text: dialog.title
            wrapMode: Text.Wrap
            font.pixelSize: AppTheme.fontHeadlineSmall
            font.weight: Font.Bold
            color: AppTheme.onSurface
        }
    }

    // A control that had the keyboard went away or was disabled: the keyboard comes back to the
    // footer, so Enter still reaches the dialog.
    Connections {
        target: buttonRow.Window.window
        function onActiveFocusItemChanged() {
            const owner = buttonRow.Window.activeFocusItem
            if (dialog.opened && dialog.contentItem && owner === dialog.contentItem.parent)
                refocusFooter.restart()
        }
    }
    Timer { id: refocusFooter; interval: 0; onTriggered: keyHolder.forceActiveFocus() }

    footer: Item {
        id: keyHolder
        visible: dialog.buttonsShown
        // Holds the keyboard focus while no field has it; a one-line field passes Enter up to the
        // dialog as well.
        focus: true
        Keys.onReturnPressed: event => dialog.confirmByKey(event)
        Keys.onEnterPressed: event => dialog.confirmByKey(event)
        Keys.onPressed: event => {
            if (event.key >= Qt.Key_0 && event.key <= Qt.Key_9 && !event.isAutoRepeat) {
                dialog.digitTyped(event.key - Qt.Key_0)
                event.accepted = true
            }
        }
        implicitWidth: buttonRow.implicitWidth + 48
        implicitHeight: buttonRow.implicitHeight + 28

        RowLayout {
            id: buttonRow
            anchors.top: parent.top
            anchors.topMargin: AppTheme.spacingSmall
            anchors.right: parent.right
            anchors.rightMargin: AppTheme.spacingXXLarge
            spacing: AppTheme.spacingMedium
        }
    }
}
