import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import CanteenDesk

// A tapped table already has an order: continue it, open another one beside it, or stop.
AppDialog {
    id: dialog
    objectName: "usingTableDialog"

    property var occupiedMinutes: null
    property var order
    property var table

    UsingTableDialogModel {
        id: info
        occupiedMinutes: dialog.occupiedMinutes
        order: dialog.order
        table: dialog.table
    }

    title: info.title
    iconName: "table"
    maxWidth: 428
    buttonsShown: false

    contentItem: ColumnLayout {
        spacing: 8

        Label {
            objectName: "usingLead"
            Layout.fillWidth: true
            text: info.lead
            wrapMode: Text.Wrap
            font.pixelSize: 14
            font.weight: info.stale ? Font.DemiBold : Font.Normal
            color: info.stale ? AppTheme.error : AppTheme.onSurfaceVariant
        }
        Label {
            Layout.fillWidth: true
            visible: info.stale
            text: info.staleNote
            wrapMode: Text.Wrap
            font.pixelSize: 13
            color: AppTheme.onSurfaceVariant
        }
        RowLayout {
            Label {
                text: info.tradeNo
                font.pixelSize: 15
                font.weight: Font.Bold
                color: AppTheme.onSurface
            }
            ToolButton {
                objectName: "copyTradeNo"
                Accessible.name: "复制单号"
                ToolTip.visible: hovered
                ToolTip.text: "复制单号"
                contentItem: AppIcon { name: "content_copy"; size: 16; color: AppTheme.primary }
                onClicked: {
                    info.copyTradeNo()
                    if (dialog.visible)
                        SnackBarService.show("单号已复制", 4000)
                }
            }
        }
        Label {
            objectName: "usingSummary"
            text: info.summary
            font.pixelSize: 14
            color: AppTheme.onSurface
        }
        Repeater {
            model: info.lines
            Label {
                required property var modelData
                Layout.fillWidth: true
                text: modelData.text
                elide: Text.ElideRight
                font.pixelSize: 13
                font.strikeout: modelData.cancelled
                color: modelData.cancelled ? AppTheme.outline : AppTheme.onSurfaceVariant
            }
        }
        Label {
            visible: info.moreLine.length > 0
            text: info.moreLine
            font.pixelSize: 13
            color: AppTheme.onSurfaceVariant
        }
        Label {
            Layout.topMargin: 6
            text: "请选择接下来的操作："
            font.pixelSize: 14
            color: AppTheme.onSurface
        }
        FilledButton {
            objectName: "usingContinue"
            Layout.fillWidth: true
            implicitHeight: 48
            text: info.continueText
            onClicked: dialog.answer(info.continueChoice)
        }
        OutlinedButton {
            objectName: "usingCreate"
            Layout.fillWidth: true
            implicitHeight: 48
            text: info.createText
            onClicked: dialog.answer(info.createChoice)
        }
        Label {
            Layout.fillWidth: true
            text: info.createNote
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            font.pixelSize: 12
            color: AppTheme.onSurfaceVariant
        }
        Button {
            objectName: "usingCancel"
            Layout.fillWidth: true
            implicitHeight: 48
            flat: true
            text: "取消"
            font.pixelSize: 16
            Material.foreground: AppTheme.primary
            onClicked: dialog.answer(info.cancelChoice)
        }
    }
}
