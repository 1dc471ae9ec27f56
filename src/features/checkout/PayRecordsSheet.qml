pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import CanteenDesk

// The payment records of one order, with "撤销" for payments recorded by hand. Rules and row
// texts in PayRecordsSheetModel.
AppDialog {
    id: dialog

    required property PayRecordsSheetModel model

    title: "收款记录"
    maxWidth: 468

    ColumnLayout {
        implicitWidth: 420
        width: parent ? parent.width : 420
        spacing: AppTheme.spacingCompact

        Item {
            visible: dialog.model ? dialog.model.loading : true
            Layout.fillWidth: true
            implicitHeight: 120
            BusyIndicator { anchors.centerIn: parent; running: parent.visible }
        }

        AppLabel {
            visible: dialog.model ? !dialog.model.loading : false
            Layout.fillWidth: true
            text: dialog.model ? dialog.model.subtitle : ""
            font.pixelSize: AppTheme.fontSmall
            color: AppTheme.onSurfaceVariant
        }
        AppLabel {
            objectName: "payRecordsError"
            visible: text.length > 0
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            text: dialog.model ? dialog.model.error : ""
            color: AppTheme.error
        }
        AppLabel {
            visible: dialog.model ? dialog.model.empty : false
            text: "这笔单还没有收款记录"
            color: AppTheme.onSurfaceVariant
        }

        ListView {
            objectName: "payRecordsList"
            Layout.fillWidth: true
            Layout.preferredHeight: Math.min(contentHeight, 360)
            clip: true
            spacing: AppTheme.spacingSmall
            model: dialog.model
            RefusedTaps {}
            delegate: Rectangle {
                id: row
                required property int index
                required property string amountLine
                required property string time
                required property string kind
                required property bool revokeEnabled
                required property string tooltip
                required property string refusal

                width: ListView.view.width
                implicitHeight: rowLayout.implicitHeight + 20
                radius: AppTheme.radiusSmall
                color: AppTheme.surface
                border.color: AppTheme.outlineVariant

                RowLayout {
                    id: rowLayout
                    anchors.fill: parent
                    anchors.margins: AppTheme.spacingCompact
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: AppTheme.spacingMicro
                        AppLabel {
                            text: row.amountLine
                            font.pixelSize: AppTheme.fontBodyLarge
                            font.weight: Font.DemiBold
                            color: row.kind === "refund" ? AppTheme.error : AppTheme.onSurface
                        }
                        AppLabel {
                            visible: row.time.length > 0
                            text: row.time
                            font.pixelSize: AppTheme.fontCaption
                            color: AppTheme.outline
                        }
                    }
                    Item { Layout.fillWidth: true }
                    AppLabel {
                        visible: row.kind === "online"
                        text: "线上收款 · 走退款"
                        font.pixelSize: AppTheme.fontCaption
                        color: AppTheme.outline
                        HoverHandler { id: onlineHover }
                        ToolTip.text: row.tooltip
                        ToolTip.visible: onlineHover.hovered
                    }
                    Button {
                        objectName: "revoke_" + row.index
                        visible: row.kind === "manual"
                        flat: true
                        text: "撤销"
                        enabled: row.revokeEnabled
                        // Greyed without the right: a tap says why (RefusedTaps below).
                        readonly property var spec: ({ refusal: row.refusal })
                        Material.foreground: enabled ? AppTheme.error : AppTheme.outlineVariant
                        ToolTip.text: row.tooltip
                        ToolTip.visible: hovered && row.tooltip.length > 0
                        onClicked: dialog.model.revoke(row.index)
                    }
                }
            }
        }
    }

    buttons: [
        Button {
            objectName: "payRecordsClose"
            flat: true
            text: "关闭"
            font.pixelSize: AppTheme.fontSubtitle
            Material.foreground: AppTheme.primary
            onClicked: dialog.close()
        }
    ]
}
