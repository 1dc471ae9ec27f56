pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import CanteenDesk

// The centre column: the menu grouped by category, a search field, category chips that follow the
// scroll, and one card per dish, made only for the rows in view. A tap on an enabled card asks the
// page to add the dish; a long press asks about the sold-out mark.
Rectangle {
    id: pane
    objectName: "dishPane"

    signal addRequested(var dishId)

    color: AppTheme.background

    DishPaneModel {
        id: dishes
        viewWidth: groupList.width
        titleHeight: titleProbe.implicitHeight
        onAddRequested: (dishId) => pane.addRequested(dishId)
        onFieldTextReset: (text) => searchField.text = text
    }

    Component.onCompleted: searchField.text = dishes.keyword

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: AppTheme.spacingMedium
        spacing: AppTheme.spacingSmall

        RowLayout {
            Layout.fillWidth: true
            spacing: AppTheme.spacingSmall
            AppLabel {
                text: "点菜"
                font.pixelSize: AppTheme.fontTitleSmall
                font.weight: Font.Bold
                color: AppTheme.onSurface
            }
            AppLabel {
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
                Layout.preferredHeight: AppTheme.tapSize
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
                    radius: AppTheme.radiusLarge
                    color: AppTheme.surface
                    border.width: searchField.activeFocus ? 2 : 1
                    border.color: searchField.activeFocus ? AppTheme.primary : AppTheme.outlineVariant
                    AppIcon {
                        x: 10
                        anchors.verticalCenter: parent.verticalCenter
                        name: "search"
                        size: AppTheme.iconMedium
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
                    contentItem: AppIcon { name: "close"; size: AppTheme.iconSmall; color: AppTheme.onSurfaceVariant }
                    onClicked: {
                        searchField.text = ""
                        dishes.search("")
                    }
                }
            }
        }

        ChipBar {
            id: chipList
            listName: "dishChips"
            Layout.fillWidth: true
            model: dishes.chips
            delegate: PaneChip {
                required property var chipId
                required property string chipLabel
                required property bool chipSelected
                objectName: "dish-category-chip-" + chipId
                text: chipLabel
                selected: chipSelected
                onClicked: groupList.jumpTo(chipId)
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            AppLabel {
                objectName: "dishEmpty"
                anchors.centerIn: parent
                visible: dishes.empty
                text: dishes.emptyText
                color: AppTheme.onSurfaceVariant
                font.pixelSize: AppTheme.fontBodyLarge
            }

            // A group's title as the headers draw it: its height places the rows.
            AppLabel {
                id: titleProbe
                visible: false
                text: "分类"
                font.pixelSize: AppTheme.fontBodyLarge
                font.weight: Font.Bold
            }

            // One row per row of a group's cards; the view makes the rows in view and its buffer
            // around them, and a row that leaves the view lends its items to the one that comes in.
            ListView {
                id: groupList
                objectName: "dishGroups"
                anchors.fill: parent
                clip: true
                visible: !dishes.empty
                model: dishes.rows
                reuseItems: true
                cacheBuffer: Math.max(320, height / 2)
                ScrollBar.vertical: ScrollBar {}

                function jumpTo(categoryId) {
                    dishes.selectCategory(categoryId)
                    afterFrame.categoryId = categoryId
                    afterFrame.restart()
                }
                function syncHighlight() {
                    dishes.syncHighlight(contentY - originY, contentHeight - height,
                                         indexAt(0, contentY + dishes.reachedWithin))
                }
                // The scroll starts once the selected chip has been drawn: from here to where the
                // header stands at the top (or the list's end), and on its last step the header
                // placed exactly, as the rows far off were only estimated.
                Timer {
                    id: afterFrame
                    property var categoryId
                    interval: 0
                    onTriggered: {
                        const row = dishes.headerRowOf(categoryId)
                        if (row < 0)
                            return
                        scroll.stop()
                        const from = groupList.contentY
                        groupList.positionViewAtIndex(row, ListView.Beginning)
                        scroll.row = row
                        scroll.from = from
                        scroll.to = groupList.contentY
                        groupList.contentY = from
                        scroll.start()
                    }
                }
                Timer {
                    id: highlightLater
                    interval: 0
                    onTriggered: groupList.syncHighlight()
                }
                NumberAnimation {
                    id: scroll
                    property int row: -1
                    target: groupList
                    property: "contentY"
                    duration: 260
                    easing.type: Easing.OutCubic
                    onFinished: groupList.positionViewAtIndex(row, ListView.Beginning)
                }
                onContentYChanged: syncHighlight()
                onContentHeightChanged: highlightLater.restart()

                // A group's first row shows its header over its cards.
                delegate: Item {
                    id: row
                    required property bool first
                    required property string name
                    required property int count
                    required property var cards
                    required property int cardCount
                    required property real rowHeight
                    width: groupList.width
                    height: rowHeight

                    Row {
                        visible: row.first
                        spacing: AppTheme.spacingSmall
                        AppLabel {
                            id: groupName
                            objectName: "dish-group-title-" + row.name
                            text: row.name
                            font.pixelSize: AppTheme.fontBodyLarge
                            font.weight: Font.Bold
                            color: AppTheme.onSurface
                        }
                        AppLabel {
                            text: row.count
                            font.pixelSize: AppTheme.fontSmall
                            color: AppTheme.onSurfaceVariant
                            anchors.baseline: groupName.baseline
                        }
                    }

                    Row {
                        y: row.first ? dishes.headerHeight : 0
                        spacing: dishes.cardGap
                        // By position, as many as a row holds: a card keeps its item when the row
                        // is filled with other dishes.
                        Repeater {
                            model: dishes.columns
                            delegate: DishCard {
                                required property int index
                                visible: index < row.cardCount
                                card: row.cards[index] ?? ({})
                                // Dimmed as the pane shows busy; a tap asks the model, which goes by the flag itself.
                                busy: dishes.busyShown
                                width: dishes.cardWidth
                                height: dishes.cardHeight
                                onTapped: dishes.tap(card.dishId)
                                onLongPressed: dishes.longPress(card.dishId)
                            }
                        }
                    }
                }
            }
        }
    }
}
