pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import CanteenDesk

// "秒杀活动": the shop's flash sales, and in their place the editor of one. Rules, labels and the
// date range in SeckillSheetModel; the list and the editor share the frame.
SheetFrame {
    id: sheet

    readonly property SeckillSheetModel seckill: sheet.model as SeckillSheetModel
    readonly property bool editing: sheet.seckill ? sheet.seckill.editing : false

    // Which end the pickers are choosing, and the date chosen so far.
    property bool pickingStart: true
    property date pickedDate

    function pickTime(start: bool) {
        pickingStart = start
        sheet.seckill.showDatePicker(start)
        datePicker.open()
    }

    title: sheet.editing ? (sheet.seckill ? sheet.seckill.editorTitle : "") : "秒杀活动"
    trailing: sheet.seckill ? (sheet.editing ? sheet.seckill.editorTrailing : sheet.seckill.listTrailing) : ""
    confirmText: sheet.editing ? "保存" : "新建活动"
    canConfirm: sheet.editing ? (sheet.seckill ? sheet.seckill.saveEnabled : false) : true
    onAccepted: {
        if (sheet.editing)
            sheet.seckill.save()
        else
            sheet.seckill.newEvent()
    }
    // In the editor the second button goes back to the list; on the list it closes the sheet.
    cancelCloses: false
    onRejected: {
        if (sheet.editing)
            sheet.seckill.cancelEditor()
        else
            sheet.close()
    }
    onOpened: sheet.seckill.opened()

    // ---- The list ----
    Item {
        visible: !sheet.editing
        Layout.fillWidth: true
        Layout.preferredHeight: 268

        BusyIndicator {
            anchors.centerIn: parent
            visible: sheet.seckill ? sheet.seckill.loading : false
            running: visible
        }
        AppLabel {
            objectName: "seckillEmpty"
            anchors.centerIn: parent
            visible: sheet.seckill ? sheet.seckill.empty : false
            text: "还没有秒杀活动，点「新建活动」开一个"
            color: AppTheme.onSurfaceVariant
        }
        ListView {
            objectName: "seckillEvents"
            anchors.fill: parent
            visible: sheet.seckill ? !sheet.seckill.loading && !sheet.seckill.empty : false
            clip: true
            spacing: AppTheme.spacingSmall
            model: sheet.seckill
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}
            delegate: Rectangle {
                id: tile

                required property int index
                required property string dishName
                required property string subtitle
                required property string period
                required property string statusLabel
                required property int statusTone
                required property string toggleText

                readonly property color toneColor: AppTheme.toneColor(statusTone)

                objectName: "seckillEvent_" + index
                width: ListView.view.width
                implicitHeight: tileRow.implicitHeight + 20
                radius: AppTheme.radiusMedium
                color: AppTheme.surface
                border.color: AppTheme.outlineVariant

                RowLayout {
                    id: tileRow
                    anchors.fill: parent
                    anchors.margins: AppTheme.spacingCompact
                    spacing: AppTheme.spacingSmall
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: AppTheme.spacingMicro
                        RowLayout {
                            spacing: AppTheme.spacingSmall
                            AppLabel {
                                Layout.maximumWidth: tileRow.width - 260
                                text: tile.dishName
                                elide: Text.ElideRight
                                maximumLineCount: 1
                                font.pixelSize: AppTheme.fontBodyLarge
                                font.weight: Font.Bold
                                color: AppTheme.onSurface
                            }
                            Rectangle {
                                implicitWidth: chipLabel.implicitWidth + 14
                                implicitHeight: 22
                                radius: 11
                                color: Qt.rgba(tile.toneColor.r, tile.toneColor.g, tile.toneColor.b, 0.12)
                                AppLabel {
                                    id: chipLabel
                                    objectName: "seckillStatus_" + tile.index
                                    anchors.centerIn: parent
                                    text: tile.statusLabel
                                    font.pixelSize: AppTheme.fontCaption
                                    color: tile.toneColor
                                }
                            }
                        }
                        AppLabel {
                            Layout.fillWidth: true
                            text: tile.subtitle
                            elide: Text.ElideRight
                            font.pixelSize: AppTheme.fontSmall
                            color: AppTheme.onSurfaceVariant
                        }
                        AppLabel {
                            Layout.fillWidth: true
                            text: tile.period
                            font.pixelSize: AppTheme.fontSmall
                            color: AppTheme.onSurfaceVariant
                        }
                    }
                    ToolButton {
                        objectName: "seckillEdit_" + tile.index
                        implicitWidth: AppTheme.tapSizeLarge
                        implicitHeight: AppTheme.tapSizeLarge
                        // Not once the list gives way to the editor under the pointer.
                        ToolTip.visible: hovered && visible
                        ToolTip.text: "编辑"
                        Accessible.name: "编辑 " + tile.dishName
                        onClicked: sheet.seckill.edit(tile.index)
                        contentItem: AppIcon { name: "edit"; color: AppTheme.onSurfaceVariant }
                    }
                    Button {
                        objectName: "seckillToggle_" + tile.index
                        flat: true
                        implicitHeight: AppTheme.tapSizeLarge
                        text: tile.toggleText
                        Accessible.name: text + " " + tile.dishName
                        onClicked: sheet.seckill.toggle(tile.index)
                    }
                }
            }
        }
    }

    // ---- The editor ----
    Flickable {
        visible: sheet.editing
        Layout.fillWidth: true
        Layout.preferredHeight: Math.min(editor.implicitHeight, 360)
        contentHeight: editor.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: editor
            width: parent.width
            spacing: AppTheme.spacingMedium

            Item {
                Layout.fillWidth: true
                Layout.preferredHeight: 88
                visible: sheet.seckill ? sheet.seckill.loadingDishes || sheet.seckill.dishesEmpty : false
                BusyIndicator {
                    anchors.centerIn: parent
                    visible: sheet.seckill ? sheet.seckill.loadingDishes : false
                    running: visible
                }
                AppLabel {
                    anchors.centerIn: parent
                    visible: sheet.seckill ? sheet.seckill.dishesEmpty : false
                    text: "本店没有可参与秒杀的菜品"
                    color: AppTheme.onSurfaceVariant
                }
            }
            ListView {
                objectName: "seckillDishes"
                Layout.fillWidth: true
                Layout.preferredHeight: 96
                visible: sheet.seckill ? !sheet.seckill.loadingDishes && !sheet.seckill.dishesEmpty : false
                orientation: ListView.Horizontal
                spacing: AppTheme.spacingCompact
                clip: true
                model: sheet.seckill ? sheet.seckill.dishes : null
                boundsBehavior: Flickable.StopAtBounds
                delegate: AbstractButton {
                    id: chip

                    required property int index
                    required property string name
                    required property string priceText
                    required property bool picked

                    objectName: "seckillDish_" + index
                    width: 132
                    height: 96
                    padding: AppTheme.spacingCompact
                    Accessible.role: Accessible.RadioButton
                    Accessible.name: name + " " + priceText
                    Accessible.checked: picked
                    Accessible.onPressAction: chip.clicked()
                    onClicked: sheet.seckill.pickDish(index)
                    background: Rectangle {
                        radius: AppTheme.radiusSmall
                        color: AppTheme.surface
                        border.width: chip.picked ? 2 : 1
                        border.color: chip.picked ? AppTheme.primary : AppTheme.outlineVariant
                    }
                    contentItem: ColumnLayout {
                        spacing: AppTheme.spacingTiny
                        AppLabel {
                            Layout.fillWidth: true
                            text: chip.name
                            wrapMode: Text.Wrap
                            maximumLineCount: 2
                            elide: Text.ElideRight
                            font.pixelSize: AppTheme.fontBody
                            font.weight: Font.Bold
                            color: AppTheme.onSurface
                        }
                        Item { Layout.fillHeight: true }
                        AppLabel {
                            text: chip.priceText
                            font.pixelSize: AppTheme.fontSmall
                            color: AppTheme.onSurfaceVariant
                        }
                    }
                }
            }

            RowLayout {
                Layout.fillWidth: true
                spacing: AppTheme.spacingCompact
                AppTextField {
                    objectName: "seckillPrice"
                    Layout.fillWidth: true
                    label: "秒杀价（元）"
                    inputMethodHints: Qt.ImhFormattedNumbersOnly
                    text: sheet.seckill ? sheet.seckill.priceText : ""
                    onTextEdited: sheet.seckill.priceText = text
                }
                AppTextField {
                    objectName: "seckillStock"
                    Layout.fillWidth: true
                    label: "活动库存"
                    inputMethodHints: Qt.ImhDigitsOnly
                    text: sheet.seckill ? sheet.seckill.stockText : ""
                    onTextEdited: sheet.seckill.stockText = text
                }
                AppTextField {
                    objectName: "seckillLimit"
                    Layout.fillWidth: true
                    label: "每人限购"
                    inputMethodHints: Qt.ImhDigitsOnly
                    text: sheet.seckill ? sheet.seckill.limitText : ""
                    onTextEdited: sheet.seckill.limitText = text
                }
            }

            RowLayout {
                Layout.fillWidth: true
                spacing: AppTheme.spacingCompact
                Repeater {
                    model: 2
                    delegate: OutlinedButton {
                        id: timeButton
                        required property int index
                        objectName: index === 0 ? "seckillStartTime" : "seckillEndTime"
                        Layout.fillWidth: true
                        Layout.preferredHeight: AppTheme.mainButtonHeight
                        text: sheet.seckill ? (index === 0 ? sheet.seckill.startButtonText : sheet.seckill.endButtonText) : ""
                        onClicked: sheet.pickTime(index === 0)
                        contentItem: Row {
                            spacing: AppTheme.spacingSmall
                            AppIcon {
                                anchors.verticalCenter: parent.verticalCenter
                                name: "schedule"
                                size: AppTheme.iconLarge
                                color: AppTheme.primary
                            }
                            AppLabel {
                                anchors.verticalCenter: parent.verticalCenter
                                text: timeButton.text
                                font.pixelSize: AppTheme.fontBodyLarge
                                color: AppTheme.primary
                            }
                        }
                    }
                }
            }
        }
    }

    DatePicker {
        id: datePicker
        parent: Overlay.overlay
        model: sheet.seckill.datePicker
        onPicked: answer => {
            if (!sheet.opened)
                return
            // A C++ QDate, which qmllint has no type for.
            // qmllint disable type
            sheet.pickedDate = sheet.seckill.pickedDay(answer)
            // qmllint enable type
            const initial = sheet.seckill.initialTime(sheet.pickingStart)
            timePicker.openAt(initial.getHours(), initial.getMinutes())
        }
    }
    TimePickerPopup {
        id: timePicker
        onPicked: (hour, minute) => {
            if (sheet.opened)
                sheet.seckill.applyTime(sheet.pickingStart, sheet.pickedDate, hour, minute)
        }
    }
}
