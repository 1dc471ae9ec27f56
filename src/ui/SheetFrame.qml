import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import CanteenDesk

// The common frame of the desk's bottom sheets: a drawer from the bottom edge with the title
// (and an optional red note), the sheet's body, and the button row. The whole frame rises by the
// on-screen keyboard's height so its buttons stay visible while a field is edited.
//
//   SheetFrame {
//       title: "整单折扣"
//       confirmText: "确认折扣"
//       confirmAction: model.canConfirm ? function() { request.finish(model.value) } : null
//       ColumnLayout { ... }    // the body
//   }
//
// Without confirmAction the confirm button is disabled; without cancelAction cancel closes the
// sheet, which completes its request with none.
Drawer {
    id: sheet

    property DialogRequest request
    property string title
    property string trailing
    property string confirmText: "确认"
    property var confirmAction: null
    property var cancelAction: null
    property string cancelText: "取消"
    property bool hideCancel: false
    // Wide windows keep the sheet's content at a readable width, centred.
    property real maxContentWidth: 760
    default property alias content: body.data

    // qmllint disable type
    readonly property real keyboardInset: Qt.inputMethod.visible ? Qt.inputMethod.keyboardRectangle.height : 0
    // qmllint enable type

    edge: Qt.BottomEdge
    modal: true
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

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            spacing: 12

            Label {
                objectName: "sheetTitle"
                Layout.fillWidth: true
                text: sheet.title
                elide: Text.ElideRight
                font.pixelSize: 18
                font.weight: Font.Bold
                color: AppTheme.onSurface
            }

            Label {
                objectName: "sheetTrailing"
                visible: sheet.trailing.length > 0
                text: sheet.trailing
                font.pixelSize: 14
                font.weight: Font.DemiBold
                color: AppTheme.notice
            }
        }

        ColumnLayout {
            id: body
            objectName: "sheetBody"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.topMargin: 16
            Layout.bottomMargin: 20
            spacing: 12
        }

        // One share for cancel, two for confirm; confirm alone takes the whole row.
        Item {
            id: buttons
            objectName: "sheetButtons"
            Layout.fillWidth: true
            implicitHeight: AppTheme.controlHeight

            readonly property real gap: 12
            readonly property real share: (width - gap) / 3

            OutlinedButton {
                objectName: "sheetCancel"
                visible: !sheet.hideCancel
                width: buttons.share
                height: parent.height
                text: sheet.cancelText
                onClicked: sheet.cancelAction ? sheet.cancelAction.call(sheet) : sheet.close()
            }

            FilledButton {
                objectName: "sheetConfirm"
                x: sheet.hideCancel ? 0 : buttons.share + buttons.gap
                width: sheet.hideCancel ? buttons.width : buttons.width - x
                height: parent.height
                text: sheet.confirmText
                enabled: sheet.confirmAction !== null && sheet.confirmAction !== undefined
                onClicked: sheet.confirmAction.call(sheet)
            }
        }
    }
}
