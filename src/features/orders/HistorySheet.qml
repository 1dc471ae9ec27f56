pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import CanteenDesk

// "历史订单": the shop's orders of every type, 20 a page, under a status, a date range and an order
// number; a row opens the order detail. Opened by showHistorySheet; texts and flags come from the
// model and its rows.
SheetFrame {
    id: sheet
    objectName: "historySheet"

    readonly property HistorySheetModel history: sheet.model as HistorySheetModel

    title: history ? history.title : ""
    trailing: history ? history.trailing : ""
    confirmText: "关闭"
    hideCancel: true
    onAccepted: sheet.request.finish(true)

    // Enter closes the list unless the order-number field has it (there it searches).
    Shortcut {
        sequences: ["Return", "Enter"]
        enabled: sheet.opened && !searchField.activeFocus
        onActivated: sheet.accepted()
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: AppTheme.spacingSmall
        Repeater {
            model: sheet.history ? sheet.history.statuses : []
            delegate: ChoiceChip {
                required property var modelData
                objectName: "historyStatus-" + modelData.value
                text: modelData.label
                selected: sheet.history ? sheet.history.status === modelData.value : false
                onClicked: sheet.history.chooseStatus(modelData.value)
            }
        }
        Item { Layout.fillWidth: true }
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: AppTheme.spacingSmall
        Repeater {
            model: sheet.history ? sheet.history.ranges : []
            delegate: ChoiceChip {
                required property var modelData
                objectName: "historyRange-" + modelData.value
                text: modelData.label
                selected: sheet.history ? sheet.history.range === modelData.value : false
                onClicked: sheet.history.chooseRange(modelData.value)
            }
        }
        Item { Layout.fillWidth: true }
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: AppTheme.spacingMedium
        AppTextField {
            id: searchField
            objectName: "historySearch"
            Layout.fillWidth: true
            label: "按单号搜索"
            iconName: "search"
            inputMethodHints: Qt.ImhNoPredictiveText
            // The number as last searched; typing takes over from there.
            Component.onCompleted: text = sheet.history ? sheet.history.keyword : ""
            ownsEnter: true
            onAccepted: sheet.history.search(text)
        }
        FilledButton {
            objectName: "historySearchButton"
            Layout.preferredHeight: AppTheme.mainButtonHeight
            text: "查询"
            onClicked: sheet.history.search(searchField.text)
        }
    }

    Item {
        objectName: "historyLoading"
        visible: sheet.history ? sheet.history.loading : false
        Layout.fillWidth: true
        Layout.preferredHeight: 320
        BusyIndicator {
            anchors.centerIn: parent
            running: parent.visible
        }
    }

    AppLabel {
        objectName: "historyBlank"
        visible: sheet.history ? !sheet.history.loading && sheet.history.blank : false
        Layout.fillWidth: true
        Layout.preferredHeight: 160
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        text: sheet.history ? sheet.history.blankText : ""
        font.pixelSize: AppTheme.fontBodyLarge
        color: AppTheme.onSurfaceVariant
    }

    ColumnLayout {
        visible: sheet.history ? !sheet.history.loading && !sheet.history.blank : false
        Layout.fillWidth: true
        spacing: AppTheme.spacingTiny

        ListView {
            id: list
            objectName: "historyList"
            Layout.fillWidth: true
            Layout.preferredHeight: 320
            clip: true
            model: sheet.history ? sheet.history.rows : null
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}

            delegate: ItemDelegate {
                id: row
                required property var orderId
                required property string tradeNo
                required property string status
                required property bool statusHighlighted
                required property string title
                required property string subtitle

                objectName: "historyRow-" + tradeNo
                width: ListView.view.width - 12
                topPadding: AppTheme.spacingSmall
                bottomPadding: AppTheme.spacingSmall
                Accessible.role: Accessible.Button
                Accessible.name: status + " " + title + " " + subtitle
                Accessible.onPressAction: row.clicked()
                onClicked: sheet.history.openDetail(row.orderId)

                contentItem: RowLayout {
                    spacing: AppTheme.spacingMedium
                    Rectangle {
                        Layout.preferredWidth: 64
                        Layout.preferredHeight: 26
                        radius: 13
                        color: row.statusHighlighted ? AppTheme.primaryContainer : AppTheme.surfaceVariant
                        AppLabel {
                            anchors.centerIn: parent
                            text: row.status
                            font.pixelSize: AppTheme.fontCaption
                            font.weight: Font.DemiBold
                            color: row.statusHighlighted ? AppTheme.primary : AppTheme.onSurfaceVariant
                        }
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: AppTheme.spacingMicro
                        AppLabel {
                            Layout.fillWidth: true
                            text: row.title
                            elide: Text.ElideRight
                            font.pixelSize: AppTheme.fontBody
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
                        name: "chevron_right"
                        size: AppTheme.iconLarge
                        color: AppTheme.outline
                    }
                }

                Rectangle {
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    height: 1
                    color: AppTheme.outlineVariant
                }
            }
        }

        ProgressBar {
            objectName: "historyLoadingMore"
            Layout.fillWidth: true
            visible: sheet.history ? sheet.history.loadingMore : false
            indeterminate: true
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.preferredHeight: AppTheme.tapSize
            AppLabel {
                objectName: "historyFooter"
                Layout.fillWidth: true
                text: sheet.history ? sheet.history.footerText : ""
                font.pixelSize: AppTheme.fontCaption
                color: AppTheme.outline
            }
            Button {
                objectName: "historyMore"
                visible: sheet.history ? sheet.history.hasMore : false
                enabled: sheet.history ? !sheet.history.loadingMore : false
                flat: true
                implicitHeight: AppTheme.tapSize
                text: "加载更多"
                Material.foreground: AppTheme.primary
                Accessible.name: text
                Accessible.description: enabled ? "" : "不可用"
                onClicked: sheet.history.loadMore()
            }
        }
    }
}
