import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import CanteenDesk

// The option sheet of a dish: one row of chips per option group, one value chosen in each, and the
// subtotal the choices make. "加入点单" answers with the chosen value ids. Opened by
// showDishSpecSheet.
SheetFrame {
    id: sheet
    objectName: "specSheet"

    readonly property SpecSheetModel spec: sheet.model as SpecSheetModel

    title: sheet.spec ? sheet.spec.name : ""
    trailing: sheet.spec ? sheet.spec.priceText : ""
    confirmText: "加入点单"
    onAccepted: sheet.spec.confirm(sheet.request)

    AppLabel {
        objectName: "specNote"
        Layout.fillWidth: true
        text: sheet.spec ? sheet.spec.note : ""
        font.pixelSize: AppTheme.fontSmall
        color: AppTheme.onSurfaceVariant
    }

    OptionGroups {
        groups: sheet.spec ? sheet.spec.groups : []
        selectedKeys: sheet.spec ? sheet.spec.selectedKeys : []
        onPicked: (groupId, optionId) => sheet.spec.choose(groupId, optionId)
    }

    AppLabel {
        objectName: "specSubtotal"
        Layout.alignment: Qt.AlignRight
        text: sheet.spec ? sheet.spec.subtotalText : ""
        font.pixelSize: AppTheme.fontTitleSmall
        font.weight: Font.Bold
        color: AppTheme.primary
    }
}
