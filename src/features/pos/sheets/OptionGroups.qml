pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import CanteenDesk

// The option groups of a dish sheet, scrolling when they are many: per group its name (and the
// tag of its rule, when it has one) over a row of chips. The model gives each group as
// {id, name, tag, options: [{id, key, objectName, text, note, enabled}]} and the keys of the
// chosen options; a tap on a chip says which group and option it was.
ScrollView {
    id: view

    required property var groups
    required property var selectedKeys

    signal picked(double groupId, double optionId)

    Layout.fillWidth: true
    Layout.fillHeight: true
    implicitHeight: column.implicitHeight
    contentWidth: availableWidth
    clip: true
    // Groups below the fold: the bar stays in sight so the cashier knows to scroll.
    ScrollBar.vertical.policy: contentHeight > height + 1 ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded

    ColumnLayout {
        id: column
        width: parent.width
        spacing: AppTheme.spacingRoomy

        Repeater {
            model: view.groups
            ColumnLayout {
                id: group
                required property var modelData
                Layout.fillWidth: true
                spacing: AppTheme.spacingSmall
                RowLayout {
                    spacing: AppTheme.spacingSmall
                    AppLabel {
                        text: group.modelData.name
                        font.pixelSize: AppTheme.fontBodyLarge
                        font.weight: Font.DemiBold
                        color: AppTheme.onSurface
                    }
                    AppLabel {
                        objectName: "optionTag-" + group.modelData.id
                        visible: text.length > 0
                        text: group.modelData.tag
                        font.pixelSize: AppTheme.fontCaption
                        color: AppTheme.primary
                    }
                }
                Flow {
                    Layout.fillWidth: true
                    spacing: AppTheme.spacingSmall
                    Repeater {
                        model: group.modelData.options
                        ChoiceChip {
                            required property var modelData
                            objectName: modelData.objectName
                            text: modelData.text
                            note: modelData.note
                            enabled: modelData.enabled
                            selected: view.selectedKeys.indexOf(modelData.key) >= 0
                            onClicked: view.picked(group.modelData.id, modelData.id)
                        }
                    }
                }
            }
        }
    }
}
