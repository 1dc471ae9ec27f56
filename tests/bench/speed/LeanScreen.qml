import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts

// The lean screen: the workbench's three panes drawn plainly, in the desk's sizes, colours and
// type sizes: a grid of table cards, a search field over a GridView of dish cards, the order's
// lines over its buttons.
ApplicationWindow {
    width: 1366
    height: 768
    visible: true
    Material.theme: Material.Light
    color: "#F5F7F6"

    RowLayout {
        anchors.fill: parent
        spacing: 0

        GridView {
            id: tables
            Layout.preferredWidth: 272
            Layout.fillHeight: true
            leftMargin: 12
            topMargin: 12
            clip: true
            readonly property real cardWidth: (width - 12 - 20) / 2
            cellWidth: cardWidth + 10
            cellHeight: cardWidth / 1.28 + 10
            model: lean.tables
            delegate: Rectangle {
                required property string name
                width: tables.cardWidth
                height: tables.cardWidth / 1.28
                radius: 8
                color: "#FFFFFF"
                border.color: "#D6DEDB"
                Label {
                    x: 10
                    y: 10
                    text: parent.name
                    font.pixelSize: 16
                    font.weight: Font.Bold
                }
                Label {
                    x: 10
                    y: 34
                    text: "空闲"
                    font.pixelSize: 12
                    color: "#5F6B66"
                }
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.margins: 12
            spacing: 8
            RowLayout {
                Label { text: "点菜"; font.pixelSize: 17; font.weight: Font.Bold }
                Label { Layout.fillWidth: true; text: dishes.count + " 个菜品"; font.pixelSize: 13 }
                TextField {
                    Layout.preferredWidth: 220
                    Layout.preferredHeight: 40
                    placeholderText: "搜索菜品名"
                    onAccepted: lean.dishes.filter(text)
                }
            }
            GridView {
                id: dishes
                Layout.fillWidth: true
                Layout.fillHeight: true
                clip: true
                readonly property int columns: Math.max(1, Math.ceil((width + 12) / (190 + 12)))
                readonly property real cardWidth: (width - 12 * (columns - 1)) / columns
                cellWidth: cardWidth + 12
                cellHeight: cardWidth / 1.5 + 12
                model: lean.dishes
                delegate: Rectangle {
                    id: card
                    required property var rowId
                    required property string name
                    required property string price
                    objectName: "dish-card-" + rowId
                    width: dishes.cardWidth
                    height: dishes.cardWidth / 1.5
                    radius: 8
                    color: "#FFFFFF"
                    border.color: "#D6DEDB"
                    Label {
                        x: 10
                        y: 10
                        width: parent.width - 20
                        text: card.name
                        font.pixelSize: 15
                        font.weight: Font.DemiBold
                        wrapMode: Text.Wrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                    }
                    Label {
                        x: 10
                        anchors.bottom: parent.bottom
                        anchors.bottomMargin: 10
                        text: card.price
                        font.pixelSize: 15
                        font.weight: Font.Bold
                        color: "#BA1A1A"
                    }
                    Rectangle {
                        anchors.right: parent.right
                        anchors.bottom: parent.bottom
                        anchors.margins: 10
                        width: 24
                        height: 24
                        radius: 12
                        color: "#00897B"
                        Label { anchors.centerIn: parent; text: "+"; color: "white" }
                    }
                    TapHandler { onTapped: lean.add(card.rowId) }
                }
            }
        }

        ColumnLayout {
            Layout.preferredWidth: 384
            Layout.fillHeight: true
            spacing: 0
            Label { Layout.margins: 10; text: "T3"; font.pixelSize: 18; font.weight: Font.Bold }
            ListView {
                objectName: "orderLines"
                Layout.fillWidth: true
                Layout.fillHeight: true
                clip: true
                model: lean.lines
                delegate: ItemDelegate {
                    required property var rowId
                    required property string name
                    required property string price
                    objectName: "order-line-" + rowId
                    width: ListView.view.width
                    text: name + "  " + price
                }
            }
            RowLayout {
                Layout.margins: 10
                // Not following the busy flag: the style's raised button makes its shadow anew
                // each time it is enabled again, which the desk's buttons no longer do, so a
                // lean screen's tap does not pay for it either.
                Button { Layout.fillWidth: true; text: "下单送厨" }
                Button { Layout.fillWidth: true; text: "收款" }
                Button { Layout.fillWidth: true; text: "结账" }
            }
        }
    }
}
