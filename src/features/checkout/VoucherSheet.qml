pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import CanteenDesk

// "券码核销": the code's source and the code, "查券" to preview, a table for a dine-in voucher, then
// redeemed. Rules and texts in VoucherSheetModel.
SheetFrame {
    id: sheet

    readonly property VoucherSheetModel voucher: sheet.model as VoucherSheetModel

    title: "券码核销"
    confirmText: sheet.voucher ? sheet.voucher.confirmText : ""
    canConfirm: sheet.voucher ? sheet.voucher.canConfirm : false
    onAccepted: sheet.voucher.confirm()

    onOpened: codeField.forceActiveFocus()

    Connections {
        target: sheet.voucher
        function onDone() { sheet.request.finish(true) }
    }

    AppLabel {
        text: "券码来源"
        font.pixelSize: AppTheme.fontBody
        color: AppTheme.onSurfaceVariant
    }

    Row {
        spacing: AppTheme.spacingSmall
        Repeater {
            model: sheet.voucher ? sheet.voucher.sources : []
            delegate: CheckoutChip {
                id: chip
                required property var modelData
                objectName: "source_" + chip.modelData.key
                // The code field keeps the focus: the cashier picks the source, then scans.
                focusPolicy: Qt.NoFocus
                text: chip.modelData.label
                selected: sheet.voucher ? sheet.voucher.source === chip.modelData.key : false
                onClicked: sheet.voucher.source = chip.modelData.key
            }
        }
    }

    AppLabel {
        text: "券码"
        font.pixelSize: AppTheme.fontBody
        color: AppTheme.onSurfaceVariant
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: AppTheme.spacingSmall
        TextField {
            id: codeField
            objectName: "voucherCode"
            Layout.fillWidth: true
            text: sheet.voucher ? sheet.voucher.codeText : ""
            onTextEdited: sheet.voucher.codeText = text
            // Enter looks the code up, also while the workbench is busy.
            onAccepted: sheet.voucher.lookUp()
            // Enter is the field's own (a scanner gun ends each scan with it): after the field's
            // accepted(), it goes no further.
            Keys.priority: Keys.AfterItem
            Keys.onReturnPressed: event => event.accepted = true
            Keys.onEnterPressed: event => event.accepted = true
            placeholderText: "输入或扫码券码"
            inputMethodHints: Qt.ImhPreferUppercase | Qt.ImhNoPredictiveText
            font.pixelSize: AppTheme.fontTitle
            Accessible.role: Accessible.EditableText
            Accessible.name: "券码"
        }
        FilledButton {
            objectName: "voucherLookup"
            Layout.preferredWidth: Math.max(88, implicitWidth)
            Layout.preferredHeight: 52
            text: "查券"
            enabled: sheet.voucher ? !sheet.voucher.busy : false
            onClicked: sheet.voucher.lookUp()
        }
    }

    AppLabel {
        objectName: "voucherNote"
        visible: sheet.voucher ? !sheet.voucher.hasPreview : true
        Layout.fillWidth: true
        wrapMode: Text.Wrap
        text: "查券只做预览，不会扣券；确认核销后才建单并写销。"
        font.pixelSize: AppTheme.fontCaption
        color: AppTheme.outline
    }

    Rectangle {
        objectName: "voucherPreview"
        visible: sheet.voucher ? sheet.voucher.hasPreview : false
        Layout.fillWidth: true
        implicitHeight: previewColumn.implicitHeight + 24
        radius: AppTheme.radiusMedium
        color: AppTheme.primaryTint

        ColumnLayout {
            id: previewColumn
            anchors.fill: parent
            anchors.margins: AppTheme.spacingMedium
            spacing: AppTheme.spacingTiny
            AppLabel {
                objectName: "voucherName"
                Layout.fillWidth: true
                elide: Text.ElideRight
                text: sheet.voucher ? sheet.voucher.previewName : ""
                font.pixelSize: AppTheme.fontBodyLarge
                font.weight: Font.Bold
                color: AppTheme.onSurface
            }
            AppLabel {
                objectName: "voucherTotal"
                text: sheet.voucher ? sheet.voucher.previewTotal : ""
                font.pixelSize: AppTheme.fontBody
                color: AppTheme.primary
            }
            // A long list of contents scrolls inside the box, so the sheet's buttons stay on screen.
            ListView {
                objectName: "voucherItems"
                visible: count > 0
                Layout.fillWidth: true
                Layout.preferredHeight: Math.min(contentHeight, 72)
                clip: true
                interactive: contentHeight > height
                model: sheet.voucher ? sheet.voucher.itemLines : []
                delegate: AppLabel {
                    required property string modelData
                    width: ListView.view.width
                    elide: Text.ElideRight
                    text: modelData
                    font.pixelSize: AppTheme.fontSmall
                    color: AppTheme.onSurfaceVariant
                }
            }
        }
    }

    AppLabel {
        visible: sheet.voucher ? sheet.voucher.needsTable : false
        text: "选择桌台（堂食券必须选桌台）"
        font.pixelSize: AppTheme.fontBody
        color: AppTheme.onSurfaceVariant
    }

    Item {
        objectName: "voucherTables"
        visible: sheet.voucher ? sheet.voucher.needsTable : false
        Layout.fillWidth: true
        implicitHeight: 132

        AppLabel {
            objectName: "voucherNoTables"
            anchors.centerIn: parent
            visible: sheet.voucher ? sheet.voucher.noTables : false
            text: "没有可用桌台"
            font.pixelSize: AppTheme.fontBody
            color: AppTheme.onSurfaceVariant
        }

        GridView {
            id: tiles
            anchors.fill: parent
            visible: count > 0
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            cellWidth: width / 4
            cellHeight: (cellWidth - 6) / 2.2 + 6
            model: sheet.voucher
            ScrollBar.vertical: ScrollBar {}

            delegate: AbstractButton {
                id: tile
                required property var tableId
                required property string name
                required property bool picked

                objectName: "voucherTable_" + tile.tableId
                width: tiles.cellWidth - 6
                height: tiles.cellHeight - 6
                text: tile.name
                Accessible.role: Accessible.Button
                Accessible.name: tile.name
                Accessible.onPressAction: tile.clicked()
                onClicked: sheet.voucher.pickTable(tile.tableId)

                background: Rectangle {
                    radius: AppTheme.radiusSmall
                    color: tile.picked ? AppTheme.primaryTint : AppTheme.surface
                    border.width: tile.picked ? 2 : 1
                    border.color: tile.picked ? AppTheme.primary : AppTheme.outlineVariant
                }
                contentItem: AppLabel {
                    text: tile.name
                    elide: Text.ElideRight
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    font.pixelSize: AppTheme.fontBody
                    font.weight: tile.picked ? Font.Bold : Font.Normal
                    color: tile.picked ? AppTheme.primary : AppTheme.onSurface
                }
            }
        }
    }

    LostAnswerNotice {
        text: sheet.voucher ? sheet.voucher.notice : ""
    }
}
