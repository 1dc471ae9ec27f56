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

    readonly property ComboSheetModel combo: sheet.model as ComboSheetModel

    title: sheet.combo ? sheet.combo.name : ""
    trailing: sheet.combo ? sheet.combo.priceText : ""
    confirmText: sheet.combo ? sheet.combo.confirmText : ""
    canConfirm: sheet.combo ? sheet.combo.canConfirm : false
    onAccepted: sheet.combo.confirm(sheet.request)

    RowLayout {
        Layout.fillWidth: true
        spacing: AppTheme.spacingCompact
        AppLabel {
            objectName: "comboOriginal"
            visible: sheet.combo ? sheet.combo.showOriginal : false
            text: sheet.combo ? sheet.combo.originalText : ""
            font.pixelSize: AppTheme.fontSmall
            font.strikeout: true
            color: AppTheme.onSurfaceVariant
        }
        AppLabel {
            objectName: "comboSaved"
            visible: sheet.combo ? sheet.combo.showOriginal : false
            text: sheet.combo ? sheet.combo.savedText : ""
            font.pixelSize: AppTheme.fontSmall
            font.weight: Font.DemiBold
            color: AppTheme.error
        }
        AppLabel {
            objectName: "comboNote"
            visible: sheet.combo ? !sheet.combo.showOriginal : false
            Layout.fillWidth: true
            text: sheet.combo ? sheet.combo.note : ""
            font.pixelSize: AppTheme.fontSmall
            color: AppTheme.onSurfaceVariant
        }
    }

    OptionGroups {
        groups: sheet.combo ? sheet.combo.groups : []
        selectedKeys: sheet.combo ? sheet.combo.pickedKeys : []
        onPicked: (groupId, optionId) => sheet.combo.toggle(groupId, optionId)
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: AppTheme.spacingSmall
        AppLabel {
            text: "合计"
            font.pixelSize: AppTheme.fontBodyLarge
            color: AppTheme.onSurface
        }
        AppLabel {
            objectName: "combo-total"
            text: sheet.combo ? sheet.combo.totalText : ""
            font.pixelSize: AppTheme.fontTitle
            font.weight: Font.Bold
            color: AppTheme.primary
        }
        AppLabel {
            objectName: "comboExtra"
            visible: text.length > 0
            text: sheet.combo ? sheet.combo.extraText : ""
            font.pixelSize: AppTheme.fontSmall
            color: AppTheme.onSurfaceVariant
        }
        Item { Layout.fillWidth: true }
        AppLabel {
            objectName: "comboHint"
            visible: text.length > 0
            text: sheet.combo ? sheet.combo.hint : ""
            font.pixelSize: AppTheme.fontSmall
            font.weight: Font.DemiBold
            color: AppTheme.error
        }
    }
}
