import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import CanteenDesk

// The set-meal sheet: the choice groups with their rules, the picks as chips, the price with
// surcharges and the saving; confirm waits until every required group is complete. It answers
// with the picks per group. Opened by showDishComboSheet.
SheetFrame {
    id: sheet
    objectName: "comboSheet"

    property var dish

    title: combo.name
    trailing: combo.priceText
    confirmText: combo.confirmText
    confirmAction: combo.canConfirm ? function() { combo.confirm(sheet.request) } : null

    ComboSheetModel {
        id: combo
        dish: sheet.dish
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: 10
        Label {
            objectName: "comboOriginal"
            visible: combo.showOriginal
            text: combo.originalText
            font.pixelSize: 13
            font.strikeout: true
            color: AppTheme.onSurfaceVariant
        }
        Label {
            objectName: "comboSaved"
            visible: combo.showOriginal
            text: combo.savedText
            font.pixelSize: 13
            font.weight: Font.DemiBold
            color: AppTheme.error
        }
        Label {
            objectName: "comboNote"
            visible: !combo.showOriginal
            Layout.fillWidth: true
            text: combo.note
            font.pixelSize: 13
            color: AppTheme.onSurfaceVariant
        }
    }

    ScrollView {
        Layout.fillWidth: true
        Layout.fillHeight: true
        implicitHeight: groups.implicitHeight
        contentWidth: availableWidth
        clip: true

        ColumnLayout {
            id: groups
            width: parent.width
            spacing: 14

            // The QML linter of Qt 6.4 does not follow the ids of this file into a delegate.
            // qmllint disable unqualified
            Repeater {
                model: combo.groups
                ColumnLayout {
                    id: group
                    required property var modelData
                    Layout.fillWidth: true
                    spacing: 8
                    RowLayout {
                        spacing: 8
                        Label {
                            text: group.modelData.name
                            font.pixelSize: 15
                            font.weight: Font.DemiBold
                            color: AppTheme.onSurface
                        }
                        Label {
                            objectName: "comboTag-" + group.modelData.id
                            text: group.modelData.tag
                            font.pixelSize: 12
                            color: AppTheme.primary
                        }
                    }
                    Flow {
                        Layout.fillWidth: true
                        spacing: 8
                        Repeater {
                            model: group.modelData.items
                            ChoiceChip {
                                required property var modelData
                                objectName: modelData.key
                                text: modelData.text
                                note: modelData.soldOut ? "售罄" : ""
                                enabled: !modelData.soldOut
                                selected: combo.pickedKeys.indexOf(modelData.key) >= 0
                                onClicked: combo.toggle(group.modelData.id, modelData.dishId)
                            }
                        }
                    }
                }
            }
            // qmllint enable unqualified
        }
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: 8
        Label {
            text: "合计"
            font.pixelSize: 15
            color: AppTheme.onSurface
        }
        Label {
            objectName: "combo-total"
            text: combo.totalText
            font.pixelSize: 18
            font.weight: Font.Bold
            color: AppTheme.primary
        }
        Label {
            objectName: "comboExtra"
            visible: text.length > 0
            text: combo.extraText
            font.pixelSize: 13
            color: AppTheme.onSurfaceVariant
        }
        Item { Layout.fillWidth: true }
        Label {
            objectName: "comboHint"
            visible: text.length > 0
            text: combo.hint
            font.pixelSize: 13
            font.weight: Font.DemiBold
            color: AppTheme.error
        }
    }
}
