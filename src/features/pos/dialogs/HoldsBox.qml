pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import CanteenDesk

// "挂单箱": the shop's open orders, live while the box is open; a tap on a row answers with that
// order. Opened by showHoldsSheet with the workbench.
AppDialog {
    id: dialog
    objectName: "holdsBox"

    required property HoldsBoxModel model

    title: "挂单箱"
    maxWidth: 608

    // One held order: its table in a teal box, the status line and the numbers.
    component HoldRow: ItemDelegate {
        id: row
        required property int index
        required property string table
        required property string title
        required property string subtitle
        required property var orderId

        objectName: "hold-" + orderId
        implicitHeight: 68
        leftPadding: AppTheme.spacingTiny
        rightPadding: AppTheme.spacingTiny
        text: title
        Accessible.role: Accessible.Button
        Accessible.name: title + "，" + subtitle
        Accessible.onPressAction: row.clicked()

        contentItem: RowLayout {
            spacing: AppTheme.spacingMedium

            Rectangle {
                implicitWidth: AppTheme.tapSizeLarge
                implicitHeight: AppTheme.tapSizeLarge
                radius: 10
                color: AppTheme.primaryContainer
                AppLabel {
                    objectName: "holdTable"
                    anchors.fill: parent
                    anchors.margins: 3
                    text: row.table
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    font.pixelSize: AppTheme.fontCaption
                    font.weight: Font.Bold
                    color: AppTheme.primary
                }
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 3
                AppLabel {
                    objectName: "holdTitle"
                    Layout.fillWidth: true
                    text: row.title
                    elide: Text.ElideRight
                    font.pixelSize: AppTheme.fontBodyLarge
                    font.weight: Font.Bold
                    color: AppTheme.onSurface
                }
                AppLabel {
                    objectName: "holdSubtitle"
                    Layout.fillWidth: true
                    text: row.subtitle
                    elide: Text.ElideRight
                    font.pixelSize: AppTheme.fontSmall
                    color: AppTheme.onSurfaceVariant
                }
            }
            AppIcon {
                name: "chevron_right"
                size: AppTheme.iconXLarge
                color: AppTheme.outline
            }
        }

        Rectangle {
            visible: row.index > 0
            anchors.top: parent.top
            width: parent.width
            height: 1
            color: AppTheme.outlineVariant
        }
    }

    header: RowLayout {
        spacing: AppTheme.spacingSmall

        AppLabel {
            objectName: "dialogTitle"
            Layout.leftMargin: AppTheme.spacingXXLarge
            Layout.topMargin: AppTheme.spacingXLarge
            text: dialog.title
            font.pixelSize: AppTheme.fontHeadlineSmall
            font.weight: Font.Bold
            color: AppTheme.onSurface
        }
        AppLabel {
            objectName: "holdsCount"
            Layout.topMargin: AppTheme.spacingXLarge
            Layout.fillWidth: true
            text: dialog.model.countText
            font.pixelSize: AppTheme.fontBody
            color: AppTheme.onSurfaceVariant
        }
        ToolButton {
            objectName: "holdsRefresh"
            Layout.rightMargin: AppTheme.spacingMedium
            Layout.topMargin: AppTheme.spacingMedium
            ToolTip.text: "刷新"
            ToolTip.visible: hovered
            Accessible.role: Accessible.Button
            Accessible.name: "刷新"
            contentItem: AppIcon { name: "refresh"; size: AppTheme.iconXLarge; color: AppTheme.primary }
            onClicked: dialog.model.refresh()
        }
    }

    contentItem: Item {
        implicitWidth: 560
        implicitHeight: 420

        AppLabel {
            objectName: "holdsEmpty"
            anchors.centerIn: parent
            visible: dialog.model.count === 0
            text: dialog.model.emptyText
            font.pixelSize: AppTheme.fontBodyLarge
            color: AppTheme.onSurfaceVariant
        }

        ListView {
            objectName: "holdsList"
            anchors.fill: parent
            visible: dialog.model.count > 0
            clip: true
            model: dialog.model
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}

            delegate: HoldRow {
                width: ListView.view.width
                onClicked: dialog.model.choose(dialog.request, index)
            }
        }
    }

    buttons: [
        Button {
            objectName: "holdsClose"
            flat: true
            text: "关闭"
            font.pixelSize: AppTheme.fontSubtitle
            Material.foreground: AppTheme.primary
            Accessible.name: text
            onClicked: dialog.close()
        }
    ]
}
