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

    property var dish

    title: spec.name
    trailing: spec.priceText
    confirmText: "加入点单"
    confirmAction: function() { spec.confirm(sheet.request) }

    SpecSheetModel {
        id: spec
        dish: sheet.dish
    }

    Label {
        objectName: "specNote"
        Layout.fillWidth: true
        text: spec.note
        font.pixelSize: 13
        color: AppTheme.onSurfaceVariant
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
                model: spec.groups
                ColumnLayout {
                    id: group
                    required property var modelData
                    Layout.fillWidth: true
                    spacing: 8
                    Label {
                        text: group.modelData.name
                        font.pixelSize: 15
                        font.weight: Font.DemiBold
                        color: AppTheme.onSurface
                    }
                    Flow {
                        Layout.fillWidth: true
                        spacing: 8
                        Repeater {
                            model: group.modelData.values
                            ChoiceChip {
                                required property var modelData
                                objectName: "spec-option-" + group.modelData.id + "-" + modelData.id
                                text: modelData.text
                                selected: spec.selectedKeys.indexOf(modelData.key) >= 0
                                onClicked: spec.choose(group.modelData.id, modelData.id)
                            }
                        }
                    }
                }
            }
            // qmllint enable unqualified
        }
    }

    Label {
        objectName: "specSubtotal"
        Layout.alignment: Qt.AlignRight
        text: spec.subtotalText
        font.pixelSize: 17
        font.weight: Font.Bold
        color: AppTheme.primary
    }
}
