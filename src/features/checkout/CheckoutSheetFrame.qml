import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import CanteenDesk

// The frame of the checkout sheets whose buttons change with their stage: a bottom drawer with a
// header row (optional icon, title, red text at the right), the body, up to two buttons (the
// secondary one a third of the width, the primary two thirds, either alone the whole row; none
// when both texts are empty) and an optional footer under them. It rises by the on-screen
// keyboard's height so the field and the buttons stay visible.
Drawer {
    id: sheet

    property DialogRequest request
    property string iconName
    property string title
    property string trailing
    property string secondaryText
    property var secondaryAction: null
    property string primaryText
    property var primaryAction: null
    property bool primaryEnabled: true
    property real maxContentWidth: 760
    default property alias content: body.data
    property alias footer: footerColumn.data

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
            spacing: 10

            AppIcon {
                visible: sheet.iconName.length > 0
                name: sheet.iconName
                size: 24
                color: AppTheme.primary
            }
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
                font.pixelSize: 18
                font.weight: Font.Bold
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

        Item {
            id: buttons
            objectName: "sheetButtons"
            Layout.fillWidth: true
            visible: sheet.secondaryText.length > 0 || sheet.primaryText.length > 0
            implicitHeight: AppTheme.controlHeight

            readonly property real gap: 12
            readonly property bool both: sheet.secondaryText.length > 0 && sheet.primaryText.length > 0
            readonly property real share: (width - gap) / 3

            OutlinedButton {
                objectName: "sheetCancel"
                visible: sheet.secondaryText.length > 0
                width: buttons.both ? buttons.share : buttons.width
                height: parent.height
                text: sheet.secondaryText
                onClicked: if (sheet.secondaryAction) sheet.secondaryAction.call(sheet)
            }

            FilledButton {
                objectName: "sheetConfirm"
                visible: sheet.primaryText.length > 0
                x: buttons.both ? buttons.share + buttons.gap : 0
                width: buttons.width - x
                height: parent.height
                text: sheet.primaryText
                enabled: sheet.primaryEnabled && sheet.primaryAction !== null
                onClicked: sheet.primaryAction.call(sheet)
            }
        }

        ColumnLayout {
            id: footerColumn
            Layout.fillWidth: true
            Layout.topMargin: children.length > 0 ? 12 : 0
            spacing: 6
        }
    }
}
