pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import CanteenDesk

// The shift sheet: opening a shift with its float, the handover form of the open shift with the
// counted cash, and the closing figures. Views, texts and rules in ShiftSheetModel.
SheetFrame {
    id: sheet

    readonly property ShiftSheetModel shift: sheet.model as ShiftSheetModel
    readonly property int view: sheet.shift ? sheet.shift.view : ShiftSheetModel.Loading
    readonly property bool form: sheet.view === ShiftSheetModel.Open || sheet.view === ShiftSheetModel.Close

    function confirmIfEnabled() {
        if (sheet.canConfirm)
            sheet.shift.confirm()
    }

    title: sheet.shift ? sheet.shift.title : ""
    trailing: sheet.shift ? sheet.shift.trailing : ""
    confirmText: sheet.shift ? sheet.shift.confirmText : ""
    cancelText: sheet.shift ? sheet.shift.cancelText : ""
    canConfirm: sheet.shift ? sheet.shift.canConfirm : false
    onAccepted: sheet.shift.confirm()

    // The cash field has the focus whenever a form is shown; otherwise the sheet keeps it, so Esc
    // still closes it.
    function focusView() {
        if (sheet.form)
            cashField.forceActiveFocus()
        else
            sheet.takeFocus()
    }

    onOpened: sheet.focusView()
    onViewChanged: if (sheet.visible) refocus.restart()
    // After the next frame, once the new view's fields are shown.
    Timer { id: refocus; interval: 0; onTriggered: sheet.focusView() }

    // Enter presses "完成" once the shift is handed over (in the forms, Enter in a field confirms).
    Shortcut {
        sequences: ["Return", "Enter"]
        enabled: sheet.opened && sheet.view === ShiftSheetModel.Done
        onActivated: sheet.confirmIfEnabled()
    }

    Connections {
        target: sheet.shift
        function onCloseRequested() { sheet.request.finish(true) }
    }

    Item {
        objectName: "shiftSpinner"
        visible: sheet.view === ShiftSheetModel.Loading
        Layout.fillWidth: true
        implicitHeight: 160
        BusyIndicator { anchors.centerIn: parent; running: parent.visible }
    }

    AppLabel {
        objectName: "shiftLine"
        visible: sheet.view === ShiftSheetModel.Close
        Layout.fillWidth: true
        text: sheet.shift ? sheet.shift.shiftLine : ""
        elide: Text.ElideRight
        font.pixelSize: AppTheme.fontSmall
        color: AppTheme.onSurfaceVariant
    }

    ScrollView {
        id: summaryScroll
        objectName: "shiftSummaryScroll"
        visible: sheet.view === ShiftSheetModel.Close || sheet.view === ShiftSheetModel.Done
        Layout.fillWidth: true
        Layout.preferredHeight: Math.min(summaryColumn.implicitHeight,
                                         (sheet.parent ? sheet.parent.height : 768)
                                         * (sheet.view === ShiftSheetModel.Close ? 0.42 : 0.6))
        contentWidth: availableWidth
        // Shown for as long as rows lie below the box, so the cashier sees that it scrolls.
        ScrollBar.vertical.policy: summaryColumn.implicitHeight > summaryScroll.height + 1 ? ScrollBar.AlwaysOn
                                                                                          : ScrollBar.AsNeeded
        // The scroll bar stands beside the amounts, never over them.
        rightPadding: summaryScroll.ScrollBar.vertical.visible ? summaryScroll.ScrollBar.vertical.width : 0
        clip: true

        ColumnLayout {
            id: summaryColumn
            width: summaryScroll.availableWidth
            spacing: AppTheme.spacingXSmall

            AppLabel {
                objectName: "shiftSummaryPlaceholder"
                visible: text.length > 0
                Layout.fillWidth: true
                Layout.topMargin: AppTheme.spacingMedium
                Layout.bottomMargin: AppTheme.spacingMedium
                horizontalAlignment: Text.AlignHCenter
                text: sheet.shift ? sheet.shift.summaryPlaceholder : ""
                font.pixelSize: AppTheme.fontBody
                color: AppTheme.onSurfaceVariant
            }
            SettlementSummaryView {
                objectName: "shiftSummary"
                Layout.fillWidth: true
                rows: sheet.shift ? sheet.shift.summary : null
            }
        }
    }

    // What the drawer should hold, right above the counted cash and its difference: the three
    // figures show together however far the summary scrolls.
    AppLabel {
        objectName: "shiftExpected"
        visible: sheet.view === ShiftSheetModel.Close && text.length > 0
        Layout.fillWidth: true
        Layout.topMargin: AppTheme.spacingTiny
        text: sheet.shift ? sheet.shift.expectedLine : ""
        font.pixelSize: AppTheme.fontSubtitle
        font.weight: Font.Bold
        color: AppTheme.onSurface
    }

    AppLabel {
        visible: sheet.form
        Layout.topMargin: sheet.view === ShiftSheetModel.Close ? 4 : 0
        text: sheet.shift ? sheet.shift.cashCaption : ""
        font.pixelSize: AppTheme.fontSmall
        color: AppTheme.onSurfaceVariant
    }

    TextField {
        id: cashField
        objectName: "shiftCash"
        visible: sheet.form
        Layout.fillWidth: true
        text: sheet.shift ? sheet.shift.cashText : ""
        onTextEdited: sheet.shift.cashText = text
        onAccepted: sheet.confirmIfEnabled()
        placeholderText: "0.00"
        inputMethodHints: Qt.ImhFormattedNumbersOnly
        font.pixelSize: AppTheme.fontDisplay
        font.weight: Font.Bold
        leftPadding: cashPrefix.implicitWidth + 12
        Accessible.role: Accessible.EditableText
        Accessible.name: sheet.shift ? sheet.shift.cashCaption : ""

        AppLabel {
            id: cashPrefix
            anchors.left: parent.left
            anchors.leftMargin: AppTheme.spacingTiny
            anchors.verticalCenter: parent.verticalCenter
            text: "¥ "
            font.pixelSize: AppTheme.fontHeadlineLarge
            font.weight: Font.Bold
            color: AppTheme.onSurface
        }
    }

    AppLabel {
        objectName: "shiftCashError"
        visible: sheet.form && text.length > 0
        Layout.fillWidth: true
        text: sheet.shift ? sheet.shift.cashError : ""
        font.pixelSize: AppTheme.fontSmall
        color: AppTheme.error
    }

    AppLabel {
        objectName: "shiftDifference"
        visible: sheet.view === ShiftSheetModel.Close && text.length > 0
        Layout.fillWidth: true
        text: sheet.shift ? sheet.shift.differenceLine : ""
        font.pixelSize: AppTheme.fontSubtitle
        font.weight: Font.Bold
        color: AppTheme.toneColor(sheet.shift ? sheet.shift.differenceTone : Tone.Plain)
    }

    AppLabel {
        visible: sheet.form
        text: sheet.shift ? sheet.shift.notesCaption : ""
        font.pixelSize: AppTheme.fontSmall
        color: AppTheme.onSurfaceVariant
    }

    TextField {
        id: notesField
        objectName: "shiftNotes"
        visible: sheet.form
        Layout.fillWidth: true
        text: sheet.shift ? sheet.shift.notesText : ""
        onTextEdited: sheet.shift.notesText = text
        onAccepted: sheet.confirmIfEnabled()
        placeholderText: sheet.shift ? sheet.shift.notesHint : ""
        font.pixelSize: AppTheme.fontBody
        Accessible.role: Accessible.EditableText
        Accessible.name: sheet.shift ? sheet.shift.notesCaption : ""
    }

    AppLabel {
        objectName: "shiftFootNote"
        visible: sheet.view === ShiftSheetModel.Open
        Layout.fillWidth: true
        wrapMode: Text.Wrap
        text: sheet.shift ? sheet.shift.footNote : ""
        font.pixelSize: AppTheme.fontCaption
        color: AppTheme.onSurfaceVariant
    }

    LostAnswerNotice {
        text: sheet.shift ? sheet.shift.notice : ""
    }
}
