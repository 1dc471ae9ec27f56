import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import CanteenDesk

// A row of category chips. Chips that do not fit scroll sideways; an arrow at the end that has
// more chips says so and brings the next ones into view. The arrows stand beside the chips, so no
// bar or shade lies over or under them.
Item {
    id: bar

    property alias model: list.model
    property alias delegate: list.delegate
    // What the chips are, for the arrows' names ("分类" → "更多分类").
    property string what: "分类"

    // The chips' list, by this name in tests and tools; the arrows are it with "Back" and "More".
    property alias listName: list.objectName
    readonly property alias list: list
    // More chips than the bar shows.
    readonly property bool overflows: list.contentWidth > width + 1

    implicitHeight: AppTheme.tapSize

    RowLayout {
        anchors.fill: parent
        spacing: AppTheme.spacingMicro

        ToolButton {
            objectName: list.objectName + "Back"
            visible: bar.overflows && !list.atXBeginning
            implicitWidth: 28
            implicitHeight: AppTheme.tapSize
            padding: 0
            Accessible.name: "前面的" + bar.what
            contentItem: AppIcon { name: "chevron_left"; size: AppTheme.iconLarge; color: AppTheme.primary }
            onClicked: list.page(-1)
        }
        ListView {
            id: list
            Layout.fillWidth: true
            Layout.fillHeight: true
            orientation: ListView.Horizontal
            spacing: AppTheme.spacingXSmall
            clip: true
            boundsBehavior: Flickable.StopAtBounds

            // Moves by most of the visible width, keeping a chip of the last view in sight.
            function page(direction: int) {
                const last = Math.max(0, contentWidth - width)
                contentX = Math.max(0, Math.min(last, contentX + direction * width * 0.75))
            }
        }
        ToolButton {
            objectName: list.objectName + "More"
            visible: bar.overflows && !list.atXEnd
            implicitWidth: 28
            implicitHeight: AppTheme.tapSize
            padding: 0
            Accessible.name: "更多" + bar.what
            contentItem: AppIcon { name: "chevron_right"; size: AppTheme.iconLarge; color: AppTheme.primary }
            onClicked: list.page(1)
        }
    }
}
