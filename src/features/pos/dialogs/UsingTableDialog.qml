import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import CanteenDesk

// A tapped table already has an order: continue it, open another one beside it, or stop.
AppDialog {
    id: dialog
    objectName: "usingTableDialog"

    required property UsingTableDialogModel model

    title: dialog.model.title
    iconName: "table"
    maxWidth: 428
    buttonsShown: false

    contentItem: ColumnLayout {
        spacing: AppTheme.spacingSmall

        AppLabel {
            objectName: "usingLead"
            Layout.fillWidth: true
            text: dialog.model.lead
            wrapMode: Text.Wrap
            font.pixelSize: AppTheme.fontBody
            font.weight: dialog.model.stale ? Font.DemiBold : Font.Normal
            color: dialog.model.stale ? AppTheme.error : AppTheme.onSurfaceVariant
        }
        AppLabel {
            Layout.fillWidth: true
            visible: dialog.model.stale
            text: dialog.model.staleNote
            wrapMode: Text.Wrap
            font.pixelSize: AppTheme.fontSmall
            color: AppTheme.onSurfaceVariant
        }
        RowLayout {
            AppLabel {
                text: dialog.model.tradeNo
                font.pixelSize: AppTheme.fontBodyLarge
                font.weight: Font.Bold
                color: AppTheme.onSurface
            }
            ToolButton {
                objectName: "copyTradeNo"
                Accessible.name: "复制单号"
                ToolTip.visible: hovered
                ToolTip.text: "复制单号"
                contentItem: AppIcon { name: "content_copy"; size: AppTheme.iconSmall; color: AppTheme.primary }
                onClicked: {
                    dialog.model.copyTradeNo()
                    if (dialog.visible)
                        SnackBarService.show("单号已复制", 4000)
                }
            }
        }
        AppLabel {
            objectName: "usingSummary"
            text: dialog.model.summary
            font.pixelSize: AppTheme.fontBody
            color: AppTheme.onSurface
        }
        Repeater {
            model: dialog.model.lines
            AppLabel {
                required property var modelData
                Layout.fillWidth: true
                text: modelData.text
                elide: Text.ElideRight
                font.pixelSize: AppTheme.fontSmall
                font.strikeout: modelData.cancelled
                color: modelData.cancelled ? AppTheme.outline : AppTheme.onSurfaceVariant
            }
        }
        AppLabel {
            visible: dialog.model.moreLine.length > 0
            text: dialog.model.moreLine
            font.pixelSize: AppTheme.fontSmall
            color: AppTheme.onSurfaceVariant
        }
        AppLabel {
            Layout.topMargin: AppTheme.spacingXSmall
            text: "请选择接下来的操作："
            font.pixelSize: AppTheme.fontBody
            color: AppTheme.onSurface
        }
        FilledButton {
            objectName: "usingContinue"
            Layout.fillWidth: true
            implicitHeight: AppTheme.mainButtonHeight
            text: dialog.model.continueText
            onClicked: dialog.answer(dialog.model.continueChoice)
        }
        OutlinedButton {
            objectName: "usingCreate"
            Layout.fillWidth: true
            implicitHeight: AppTheme.mainButtonHeight
            text: dialog.model.createText
            onClicked: dialog.answer(dialog.model.createChoice)
        }
        AppLabel {
            Layout.fillWidth: true
            text: dialog.model.createNote
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            font.pixelSize: AppTheme.fontCaption
            color: AppTheme.onSurfaceVariant
        }
        Button {
            objectName: "usingCancel"
            Layout.fillWidth: true
            implicitHeight: AppTheme.mainButtonHeight
            flat: true
            text: "取消"
            font.pixelSize: AppTheme.fontSubtitle
            Material.foreground: AppTheme.primary
            onClicked: dialog.answer(dialog.model.cancelChoice)
        }
    }
}
