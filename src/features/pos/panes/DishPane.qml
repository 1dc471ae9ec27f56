pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import CanteenDesk

// The centre column: the menu grouped by category, a search field, category chips that follow the
// scroll, and one card per dish. A tap on an enabled card asks the page to add the dish; a long
// press asks about the sold-out mark.
Rectangle {
    id: pane
    objectName: "dishPane"

    signal addRequested(var dishId)

    color: AppTheme.background

    DishPaneModel {
        id: dishes
        onAddRequested: (dishId) => pane.addRequested(dishId)
        onFieldTextReset: (text) => searchField.text = text
    }

    Component.onCompleted: searchField.text = dishes.keyword

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 12
        spacing: 8

        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            Label {
                text: "点菜"
                font.pixelSize: AppTheme.fontTitleSmall
                font.weight: Font.Bold
                color: AppTheme.onSurface
            }
            Label {
                objectName: "dishCount"
                Layout.fillWidth: true
                text: dishes.countText
                font.pixelSize: AppTheme.fontSmall
                color: AppTheme.onSurfaceVariant
            }
            TextField {
                id: searchField
                objectName: "dishSearch"
                Layout.preferredWidth: 220
                Layout.preferredHeight: 40
                placeholderText: "搜索菜品名"
                Accessible.name: "搜索菜品名"
                font.pixelSize: AppTheme.fontBody
                leftPadding: 34
                rightPadding: 34
                topPadding: 0
                bottomPadding: 0
                verticalAlignment: TextInput.AlignVCenter
                inputMethodHints: Qt.ImhNoPredictiveText
                EnterKey.type: Qt.EnterKeySearch
                onAccepted: dishes.search(text)
                background: Rectangle {
                    radius: 20
                    color: AppTheme.surface
                    border.width: searchField.activeFocus ? 2 : 1
                    border.color: searchField.activeFocus ? AppTheme.primary : AppTheme.outlineVariant
                    AppIcon {
                        x: 10
                        anchors.verticalCenter: parent.verticalCenter
                        name: "search"
                        size: 18
                        color: AppTheme.onSurfaceVariant
                    }
                }
                ToolButton {
                    objectName: "dishSearchClear"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    width: 34
                    height: 34
                    visible: searchField.text.length > 0
                    Accessible.name: "清除搜索"
                    contentItem: AppIcon { name: "close"; size: 16; color: AppTheme.onSurfaceVariant }
                    onClicked: {
                        searchField.text = ""
                        dishes.search("")
                    }
                }
            }
        }

        ListView {
            objectName: "dishChips"
            Layout.fillWidth: true
            id: chipList
            // Chips that do not fit scroll sideways, with the bar showing that there are more.
            readonly property bool overflows: contentWidth > width + 1
            implicitHeight: 40 + (overflows ? 10 : 0)
            orientation: ListView.Horizontal
            spacing: 6
            clip: true
            ScrollBar.horizontal: ScrollBar {
                policy: chipList.overflows ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
            }
            model: dishes.chips
            delegate: PaneChip {
                required property var modelData
                objectName: "dish-category-chip-" + modelData.id
                text: modelData.label
                selected: modelData.selected
                onClicked: groupList.jumpTo(modelData.id)
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            Label {
                objectName: "dishEmpty"
                anchors.centerIn: parent
                visible: dishes.empty
                text: dishes.emptyText
                color: AppTheme.onSurfaceVariant
                font.pixelSize: AppTheme.fontBodyLarge
            }

            ListView {
                id: groupList
                objectName: "dishGroups"
                anchors.fill: parent
                clip: true
                visible: !dishes.empty
                model: dishes.groups
                ScrollBar.vertical: ScrollBar {}

                readonly property int columns: Math.max(1, Math.ceil((width + 12) / (190 + 12)))
                readonly property real cardWidth: (width - 12 * (columns - 1)) / columns
                readonly property real cardHeight: cardWidth / 1.5

                // Every header's top against the top of the visible list; null when not laid out.
                function headerTops() {
                    const tops = []
                    for (let i = 0; i < count; ++i) {
                        const item = itemAtIndex(i)
                        tops.push(item ? item.y - contentY : null)
                    }
                    return tops
                }
                function syncHighlight() {
                    if (count === 0 || height <= 0)
                        return
                    dishes.syncHighlight(contentY - originY, Math.max(0, contentHeight - height), headerTops())
                }
                function jumpTo(categoryId) {
                    dishes.selectCategory(categoryId)
                    afterFrame.categoryId = categoryId
                    afterFrame.restart()
                }
                // The scroll starts once the selected chip has been drawn.
                Timer {
                    id: afterFrame
                    property var categoryId
                    interval: 0
                    onTriggered: groupList.scrollToCategory(categoryId)
                }
                Timer {
                    id: highlightLater
                    interval: 0
                    onTriggered: groupList.syncHighlight()
                }
                function scrollToCategory(categoryId) {
                    const i = dishes.indexOfCategory(categoryId)
                    if (i < 0)
                        return
                    const from = contentY
                    positionViewAtIndex(i, ListView.Beginning)
                    const target = Math.min(contentY, originY + Math.max(0, contentHeight - height))
                    contentY = from
                    scroll.to = target
                    scroll.restart()
                }
                NumberAnimation {
                    id: scroll
                    target: groupList
                    property: "contentY"
                    duration: 260
                    easing.type: Easing.OutCubic
                }
                onContentYChanged: syncHighlight()
                onCountChanged: highlightLater.restart()

                delegate: Column {
                    id: group
                    required property var categoryId
                    required property string name
                    required property int count
                    required property var cards

                    width: groupList.width
                    spacing: 8
                    bottomPadding: 16

                    Row {
                        spacing: 8
                        Label {
                            objectName: "dish-group-title-" + group.name
                            text: group.name
                            font.pixelSize: AppTheme.fontBodyLarge
                            font.weight: Font.Bold
                            color: AppTheme.onSurface
                        }
                        Label {
                            text: group.count
                            font.pixelSize: AppTheme.fontSmall
                            color: AppTheme.onSurfaceVariant
                            anchors.baseline: parent.children[0].baseline
                        }
                    }

                    Flow {
                        width: parent.width
                        spacing: 12
                        Repeater {
                            model: group.cards
                            delegate: DishCard {
                                required property var modelData
                                card: modelData
                                width: groupList.cardWidth
                                height: groupList.cardHeight
                                onTapped: dishes.tap(modelData.dishId)
                                onLongPressed: dishes.longPress(modelData.dishId)
                            }
                        }
                    }
                }
            }
        }
    }
}
