pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import CanteenDesk

// The left column: the tables as cards by status, their category chips and the takeaway button;
// collapsed, a 44-wide rail with the expand and takeaway buttons and the occupancy count.
Rectangle {
    id: pane
    objectName: "tablePane"

    signal tableTapped(var tableId)
    signal pickupRequested()

    readonly property alias collapsed: tables.collapsed

    implicitWidth: tables.collapsed ? 44 : 272
    color: AppTheme.surface

    TablePaneModel { id: tables }
    // The takeaway buttons wait while the workbench is busy: greyed by the flag as the pane shows
    // it, and a tap acts by the flag itself.

    Rectangle {
        anchors.right: parent.right
        width: 1
        height: parent.height
        color: AppTheme.outlineVariant
        z: 1
    }

    // ---- The full pane ----
    ColumnLayout {
        anchors.fill: parent
        anchors.rightMargin: 1
        visible: !tables.collapsed
        spacing: AppTheme.spacingSmall

        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: AppTheme.spacingMedium
            Layout.rightMargin: AppTheme.spacingTiny
            Layout.topMargin: AppTheme.spacingSmall
            spacing: AppTheme.spacingXSmall

            AppLabel {
                text: "桌台"
                font.pixelSize: AppTheme.fontTitleSmall
                font.weight: Font.Bold
                color: AppTheme.onSurface
            }
            AppLabel {
                objectName: "tableCount"
                Layout.fillWidth: true
                text: tables.countText
                font.pixelSize: AppTheme.fontSmall
                color: AppTheme.onSurfaceVariant
            }
            ToolButton {
                objectName: "refreshTables"
                Accessible.name: "刷新桌台"
                ToolTip.visible: hovered && visible
                ToolTip.text: "刷新桌台"
                contentItem: AppIcon { name: "refresh"; size: AppTheme.iconLarge; color: AppTheme.primary }
                onClicked: tables.refresh()
            }
            ToolButton {
                objectName: "collapseTables"
                Accessible.name: "收起桌台栏"
                ToolTip.visible: hovered && visible
                ToolTip.text: "收起桌台栏"
                contentItem: AppIcon { name: "chevron_left"; size: AppTheme.iconLarge; color: AppTheme.primary }
                onClicked: tables.collapsed = true
            }
        }

        // The areas wrap onto a second row rather than scroll: a shop has a handful, and the narrow
        // column shows every one whole.
        Flow {
            objectName: "tableChips"
            Layout.fillWidth: true
            Layout.leftMargin: AppTheme.spacingMedium
            Layout.rightMargin: AppTheme.spacingMedium
            spacing: AppTheme.spacingXSmall
            Repeater {
                model: tables.chips
                PaneChip {
                    required property var modelData
                    objectName: "table-category-chip-" + (modelData.id === null ? "all" : modelData.id)
                    text: modelData.label
                    selected: modelData.selected
                    onClicked: tables.filter(modelData.id)
                }
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            AppLabel {
                anchors.centerIn: parent
                visible: tables.empty
                text: "没有桌台"
                color: AppTheme.onSurfaceVariant
            }

            GridView {
                id: grid
                anchors.fill: parent
                anchors.leftMargin: AppTheme.spacingMedium
                anchors.rightMargin: AppTheme.spacingMicro
                clip: true
                visible: !tables.empty
                readonly property real cardWidth: (width - 10 - 10) / 2
                cellWidth: cardWidth + 10
                cellHeight: cardWidth / 1.28 + 10
                model: tables.cards
                ScrollBar.vertical: ScrollBar {}
                delegate: Rectangle {
                    id: card
                    required property var tableId
                    required property string name
                    required property color fillColor
                    required property color borderColor
                    required property color textColor
                    required property int borderWidth
                    required property string secondLine
                    required property bool peopleIcon
                    required property bool selected

                    objectName: "table-card-" + tableId
                    width: grid.cardWidth
                    height: grid.cardWidth / 1.28
                    radius: AppTheme.radiusSmall
                    color: fillColor
                    border.color: borderColor
                    border.width: borderWidth

                    Accessible.role: Accessible.Button
                    Accessible.name: name + "，" + secondLine + (selected ? "，当前桌" : "")
                    Accessible.onPressAction: pane.tableTapped(tableId)

                    // Placed by hand rather than by a column and a row (a card is made for every
                    // table that comes into view), where those placed them: the name from the
                    // top, the second line under it, with the people mark after it.
                    readonly property int inset: AppTheme.spacingCompact
                    CardLabel {
                        id: nameText
                        x: card.inset
                        y: card.inset
                        width: card.width - 2 * card.inset
                        text: card.name
                        color: card.textColor
                        font.pixelSize: AppTheme.fontSubtitle
                        font.weight: Font.Bold
                        wrapMode: Text.Wrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                    }
                    CardLabel {
                        id: secondText
                        x: card.inset
                        y: nameText.y + nameText.height + AppTheme.spacingTiny
                        opacity: 0.85
                        text: card.secondLine
                        color: card.textColor
                        font.pixelSize: AppTheme.fontCaption
                        elide: Text.ElideRight
                        width: Math.min(implicitWidth, card.width - 2 * card.inset - (card.peopleIcon ? 20 : 0))
                    }
                    AppIcon {
                        x: secondText.x + secondText.width + AppTheme.spacingTiny
                        y: secondText.y
                        opacity: 0.85
                        visible: card.peopleIcon
                        name: "person"
                        size: 14
                        color: card.textColor
                    }
                    TapHandler {
                        // Off the screen while pressed (the grid rebuilt): stop listening.
                        enabled: card.Window.window !== null
                        onTapped: pane.tableTapped(card.tableId)
                    }
                }
            }
        }

        RaisedButton {
            objectName: "pickupButton"
            Layout.fillWidth: true
            Layout.leftMargin: AppTheme.spacingMedium
            Layout.rightMargin: AppTheme.spacingMedium
            implicitHeight: AppTheme.tapSizeLarge
            topInset: 0
            bottomInset: 0
            text: "外带 / 打包开单"
            font.pixelSize: AppTheme.fontBodyLarge
            enabled: !tables.busyShown
            Material.background: AppTheme.primary
            Material.foreground: AppTheme.onPrimary
            highlighted: true
            onClicked: if (tables.pickupEnabled) pane.pickupRequested()
        }

        Flow {
            Layout.fillWidth: true
            Layout.leftMargin: AppTheme.spacingMedium
            Layout.rightMargin: AppTheme.spacingMedium
            Layout.bottomMargin: AppTheme.spacingCompact
            spacing: AppTheme.spacingCompact
            Repeater {
                model: tables.legend
                Row {
                    id: swatch
                    required property var modelData
                    spacing: AppTheme.spacingTiny
                    Rectangle {
                        width: 14
                        height: 14
                        radius: 3
                        color: swatch.modelData.fill
                        border.color: swatch.modelData.border
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    AppLabel {
                        text: swatch.modelData.label
                        font.pixelSize: AppTheme.fontCaption
                        color: AppTheme.onSurfaceVariant
                    }
                }
            }
        }
    }

    // ---- The rail, made while the pane is collapsed ----
    Repeater {
        model: tables.collapsed ? 1 : 0
        ColumnLayout {
            anchors.fill: parent
            anchors.rightMargin: 1
            spacing: AppTheme.spacingTiny

            ToolButton {
                objectName: "expandTables"
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: AppTheme.spacingXSmall
                Accessible.name: "展开桌台栏"
                ToolTip.visible: hovered && visible
                ToolTip.text: "展开桌台栏"
                contentItem: AppIcon { name: "chevron_right"; size: AppTheme.iconLarge; color: AppTheme.primary }
                onClicked: tables.collapsed = false
            }
            ToolButton {
                objectName: "railPickup"
                Layout.alignment: Qt.AlignHCenter
                enabled: !tables.busyShown
                Accessible.name: "外带 / 打包开单"
                ToolTip.visible: hovered && visible
                ToolTip.text: "外带 / 打包开单"
                contentItem: AppIcon {
                    name: "storefront"
                    size: AppTheme.iconLarge
                    color: parent.enabled ? AppTheme.primary : AppTheme.disabledContent
                }
                onClicked: if (tables.pickupEnabled) pane.pickupRequested()
            }
            Item {
                Layout.fillWidth: true
                Layout.fillHeight: true
                AppLabel {
                    objectName: "railCount"
                    anchors.centerIn: parent
                    rotation: -90
                    text: tables.railText
                    font.pixelSize: AppTheme.fontSmall
                    color: AppTheme.onSurfaceVariant
                }
            }
        }
    }
}
