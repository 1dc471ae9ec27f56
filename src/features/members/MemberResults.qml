pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import CanteenDesk

// The pickers' results: a spinner while searching, "没有匹配的会员" when nothing came, else one row
// per member with 1 px dividers. The multi picker's rows carry a checkbox, the single picker's an
// avatar and, at the end, a chevron or "未开卡".
Item {
    id: results

    required property MemberPickerModel model
    signal tapped(int row)

    readonly property bool multi: results.model.multi

    BusyIndicator {
        anchors.centerIn: parent
        visible: results.model ? results.model.searching : false
        running: visible
    }

    AppLabel {
        objectName: "memberPickerEmpty"
        anchors.centerIn: parent
        visible: results.model ? results.model.empty : false
        text: "没有匹配的会员"
        color: AppTheme.onSurfaceVariant
    }

    ListView {
        id: list
        objectName: "memberPickerList"
        anchors.fill: parent
        clip: true
        visible: results.model ? !results.model.searching : false
        model: results.model
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        delegate: ItemDelegate {
            id: row

            required property int index
            required property string title
            required property string subtitle
            required property string avatar
            required property bool hasLevel
            required property bool ticked
            required property string spoken

            objectName: "memberRow_" + index
            width: ListView.view.width
            height: 64
            padding: AppTheme.spacingSmall
            // An item delegate reads as a list item (Qt sets that role over any other); in the
            // multi picker it says whether it is ticked.
            Accessible.name: row.spoken
            Accessible.checkable: results.multi
            Accessible.checked: ticked
            Accessible.onPressAction: results.tapped(index)
            onClicked: results.tapped(index)

            contentItem: RowLayout {
                spacing: AppTheme.spacingMedium
                CheckBox {
                    objectName: "memberCheck_" + row.index
                    visible: results.multi
                    checked: row.ticked
                    // The model keeps the selection: the box shows it and never ticks itself.
                    checkable: false
                    Accessible.name: row.title
                    onClicked: results.tapped(row.index)
                }
                Rectangle {
                    visible: !results.multi
                    Layout.preferredWidth: AppTheme.tapSize
                    Layout.preferredHeight: AppTheme.tapSize
                    radius: AppTheme.radiusLarge
                    color: AppTheme.primaryContainer
                    AppLabel {
                        anchors.centerIn: parent
                        text: row.avatar
                        font.pixelSize: AppTheme.fontSubtitle
                        font.weight: Font.DemiBold
                        color: AppTheme.onPrimaryContainer
                    }
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: AppTheme.spacingMicro
                    AppLabel {
                        Layout.fillWidth: true
                        text: row.title
                        elide: Text.ElideRight
                        font.pixelSize: AppTheme.fontBodyLarge
                        font.weight: Font.Bold
                        color: AppTheme.onSurface
                    }
                    AppLabel {
                        Layout.fillWidth: true
                        text: row.subtitle
                        elide: Text.ElideRight
                        font.pixelSize: AppTheme.fontSmall
                        color: AppTheme.onSurfaceVariant
                    }
                }
                AppIcon {
                    visible: !results.multi && row.hasLevel
                    name: "chevron_right"
                    color: AppTheme.onSurfaceVariant
                }
                AppLabel {
                    visible: !results.multi && !row.hasLevel
                    text: "未开卡"
                    font.pixelSize: AppTheme.fontSmall
                    color: AppTheme.onSurfaceVariant
                }
            }

            Rectangle {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                height: 1
                visible: row.index < list.count - 1
                color: AppTheme.outlineVariant
            }
        }
    }
}
