import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import CanteenDesk

// The one frame of the desk's bottom sheets: a drawer from the bottom edge with the title row
// (an optional icon, the title and an optional red note), the sheet's body, the button row and an
// optional footer under it. The whole frame rises by the on-screen keyboard's height so its
// buttons stay visible while a field is edited.
//
//   SheetFrame {
//       id: sheet
//       readonly property OrderDiscountSheetModel discount: sheet.model as OrderDiscountSheetModel
//       title: "整单折扣"
//       confirmText: "确认折扣"
//       canConfirm: sheet.discount.canConfirm
//       onAccepted: sheet.discount.confirm()
//       ColumnLayout { ... }    // the body
//   }
//
// The dialog service makes it with its request and the view-model its showXxx made. The confirm
// button emits accepted() while canConfirm holds; the cancel button emits rejected() and then
// closes the sheet, which completes the request with none (a sheet whose second button does
// something else sets cancelCloses to false). A button without a text is not shown; with neither,
// the row goes. Enter does what the confirm button does while it can; Esc closes.
Drawer {
    id: sheet

    required property DialogRequest request
    // The sheet's view-model; a sheet reads it through a typed property of its own.
    required property QtObject model

    property string iconName
    property string title
    property string trailing
    // The red note as large as the title (the amounts of the payment sheets).
    property bool trailingProminent: false
    property string confirmText: "确认"
    property bool canConfirm: true
    property string cancelText: "取消"
    property bool hideCancel: false
    property bool cancelCloses: true
    // Wide windows keep the sheet's content at a readable width, centred.
    property real maxContentWidth: 760
    default property alias content: body.data
    property alias footer: footerColumn.data

    signal accepted()
    signal rejected()

    // qmllint disable type
    readonly property real keyboardInset: Qt.inputMethod.visible ? Qt.inputMethod.keyboardRectangle.height : 0
    // qmllint enable type

    // A screen reader names the sheet by its title (on its popup item, where Qt 6.4 reads it).
    Binding {
        target: sheet.background && sheet.background.parent ? sheet.background.parent.Accessible : null
        property: "name"
        value: sheet.title
    }
    edge: Qt.BottomEdge
    modal: true
    // The sheet takes the keyboard focus when it opens, so Esc reaches it.
    focus: true
    interactive: false
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    width: parent ? parent.width : 0
    height: Math.min(implicitHeight, parent ? parent.height - 24 : implicitHeight)
    topPadding: 18
    bottomPadding: 20 + keyboardInset
    leftPadding: Math.max(20, (width - maxContentWidth) / 2)
    rightPadding: leftPadding

    background: Item {
        // Rounded top corners only: the square lower part hides the bottom radius.
        Rectangle {
            anchors.fill: parent
            radius: AppTheme.radiusExtraLarge
            color: AppTheme.surface
        }
        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: parent.height / 2
            color: AppTheme.surface
        }
    }

    function confirmByKey(event: KeyEvent) {
        if (event.isAutoRepeat || !sheet.opened || !buttons.confirmShown || !sheet.canConfirm) {
            event.accepted = !event.isAutoRepeat && sheet.opened
            return
        }
        sheet.accepted()
    }

    // A control that had the keyboard went away or was disabled (a day button at its last day):
    // the keyboard comes back to the frame, so Enter and Esc still reach the sheet.
    Connections {
        target: frame.Window.window
        function onActiveFocusItemChanged() {
            const owner = frame.Window.activeFocusItem
            if (sheet.opened && sheet.contentItem && owner === sheet.contentItem.parent)
                refocusFrame.restart()
        }
    }
    Timer { id: refocusFrame; interval: 0; onTriggered: frame.forceActiveFocus() }

    // Gives the keyboard focus back to the sheet itself (when the field that had it goes away).
    function takeFocus() {
        frame.forceActiveFocus()
    }

    ColumnLayout {
        id: frame
        anchors.fill: parent
        spacing: 0
        focus: true

        // A drawer that cannot be swiped ignores its close policy, Esc included: Esc closes the
        // sheet here unless the sheet keeps itself open.
        Keys.onEscapePressed: event => {
            if (sheet.closePolicy & Popup.CloseOnEscape)
                sheet.close()
            else
                event.accepted = false
        }
        // Enter runs the confirm button while it is shown and enabled, also from a one-line field
        // (a field that takes new lines, or whose Enter is an action of its own, keeps its Enter).
        Keys.onReturnPressed: event => sheet.confirmByKey(event)
        Keys.onEnterPressed: event => sheet.confirmByKey(event)

        RowLayout {
            Layout.fillWidth: true
            spacing: sheet.iconName.length > 0 ? 10 : 12

            AppIcon {
                visible: sheet.iconName.length > 0
                name: sheet.iconName
                size: AppTheme.iconXXLarge
                color: AppTheme.primary
            }

            AppLabel {
                objectName: "sheetTitle"
                Layout.fillWidth: true
                text: sheet.title
                elide: Text.ElideRight
                font.pixelSize: AppTheme.fontTitle
                font.weight: Font.Bold
                color: AppTheme.onSurface
            }

            AppLabel {
                objectName: "sheetTrailing"
                visible: sheet.trailing.length > 0
                text: sheet.trailing
                font.pixelSize: sheet.trailingProminent ? AppTheme.fontTitle : AppTheme.fontBody
                font.weight: sheet.trailingProminent ? Font.Bold : Font.DemiBold
                color: AppTheme.notice
            }
        }

        ColumnLayout {
            id: body
            objectName: "sheetBody"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.topMargin: AppTheme.spacingLarge
            Layout.bottomMargin: AppTheme.spacingXLarge
            spacing: AppTheme.spacingMedium
        }

        // One share for cancel, two for confirm; either alone takes the whole row.
        Item {
            id: buttons
            objectName: "sheetButtons"
            Layout.fillWidth: true
            visible: buttons.cancelShown || buttons.confirmShown
            implicitHeight: AppTheme.controlHeight

            readonly property real gap: 12
            readonly property bool cancelShown: !sheet.hideCancel && sheet.cancelText.length > 0
            readonly property bool confirmShown: sheet.confirmText.length > 0
            readonly property real share: (width - gap) / 3

            OutlinedButton {
                objectName: "sheetCancel"
                visible: buttons.cancelShown
                width: buttons.confirmShown ? buttons.share : buttons.width
                height: parent.height
                text: sheet.cancelText
                onClicked: {
                    sheet.rejected()
                    if (sheet.cancelCloses)
                        sheet.close()
                }
            }

            FilledButton {
                objectName: "sheetConfirm"
                visible: buttons.confirmShown
                x: buttons.cancelShown ? buttons.share + buttons.gap : 0
                width: buttons.width - x
                height: parent.height
                text: sheet.confirmText
                enabled: sheet.canConfirm
                onClicked: sheet.accepted()
            }
        }

        ColumnLayout {
            id: footerColumn
            Layout.fillWidth: true
            Layout.topMargin: children.length > 0 ? 12 : 0
            spacing: AppTheme.spacingXSmall
        }
    }
}
