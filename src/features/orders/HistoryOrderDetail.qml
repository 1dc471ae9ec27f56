pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import CanteenDesk

// "订单明细": one order as the back-end has it now, with the label and receipt reprints and, for a
// checked-out order, "撤回结账" (disabled with the lock reason without its permission). Opened by
// showHistoryOrderDetail; texts and flags come from the model.
AppDialog {
    id: dialog
    objectName: "historyDetail"

    required property HistoryDetailModel model

    title: dialog.model.title
    maxWidth: 568

    // Enter closes the detail as "关闭" does; a reprint is never sent by a stray key.
    Shortcut {
        sequences: ["Return", "Enter"]
        enabled: dialog.opened
        onActivated: dialog.close()
    }

    Item {
        implicitWidth: 520
        width: parent ? parent.width : implicitWidth
        // The window's height less the title and the buttons, so the buttons stay on the screen.
        implicitHeight: Math.min(body.implicitHeight, (dialog.parent ? dialog.parent.height : 768) - 220)

        Item {
            anchors.fill: parent
            visible: dialog.model.loading
            implicitHeight: 160
            BusyIndicator {
                objectName: "historyDetailLoading"
                anchors.centerIn: parent
                running: parent.visible
            }
        }

        AppLabel {
            objectName: "historyDetailError"
            anchors.centerIn: parent
            width: parent.width
            visible: !dialog.model.loading && dialog.model.error.length > 0
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: dialog.model.error
            color: AppTheme.error
        }

        Flickable {
            id: scroller
            objectName: "historyDetailBody"
            anchors.fill: parent
            visible: dialog.model.shown
            clip: true
            contentHeight: body.implicitHeight
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}

            ColumnLayout {
                id: body
                width: scroller.width
                spacing: AppTheme.spacingXSmall

                AppLabel {
                    objectName: "historyDetailHead"
                    Layout.fillWidth: true
                    text: dialog.model.headLine
                    wrapMode: Text.Wrap
                    font.pixelSize: AppTheme.fontSmall
                    color: AppTheme.onSurfaceVariant
                }
                Rectangle {
                    Layout.fillWidth: true
                    Layout.preferredHeight: 1
                    color: AppTheme.outlineVariant
                }
                Repeater {
                    model: dialog.model.lines
                    delegate: ColumnLayout {
                        id: line
                        required property var modelData
                        readonly property color tone: modelData.cancelled ? AppTheme.outline : AppTheme.onSurface
                        Layout.fillWidth: true
                        spacing: 0
                        RowLayout {
                            Layout.fillWidth: true
                            spacing: AppTheme.spacingSmall
                            AppLabel {
                                objectName: "historyDetailLine-" + line.modelData.lineId
                                Layout.fillWidth: true
                                text: line.modelData.name
                                elide: Text.ElideRight
                                maximumLineCount: 1
                                font.pixelSize: AppTheme.fontBody
                                font.strikeout: line.modelData.cancelled
                                color: line.tone
                            }
                            AppLabel {
                                text: line.modelData.quantity
                                font.pixelSize: AppTheme.fontBody
                                font.strikeout: line.modelData.cancelled
                                color: line.tone
                            }
                            AppLabel {
                                Layout.preferredWidth: 88
                                horizontalAlignment: Text.AlignRight
                                text: line.modelData.amount
                                font.pixelSize: AppTheme.fontBody
                                font.strikeout: line.modelData.cancelled
                                color: line.tone
                            }
                        }
                        // A set meal's picks, one small grey line each, as the order pane lists them.
                        Repeater {
                            model: line.modelData.comboLines
                            AppLabel {
                                required property string modelData
                                required property int index
                                objectName: "historyDetailCombo-" + line.modelData.lineId + "-" + index
                                Layout.fillWidth: true
                                Layout.leftMargin: AppTheme.spacingSmall
                                wrapMode: Text.Wrap
                                text: modelData
                                font.pixelSize: AppTheme.fontSmall
                                color: AppTheme.onSurfaceVariant
                            }
                        }
                    }
                }
                Rectangle {
                    Layout.fillWidth: true
                    Layout.preferredHeight: 1
                    color: AppTheme.outlineVariant
                }
                Repeater {
                    model: dialog.model.sums
                    delegate: RowLayout {
                        id: sumLine
                        required property var modelData
                        Layout.fillWidth: true
                        AppLabel {
                            Layout.fillWidth: true
                            text: sumLine.modelData.label
                            font.pixelSize: AppTheme.fontSmall
                            color: AppTheme.onSurfaceVariant
                        }
                        AppLabel {
                            objectName: "historyDetailSum-" + sumLine.modelData.label
                            text: sumLine.modelData.value
                            font.pixelSize: sumLine.modelData.emphasised ? AppTheme.fontSubtitle : AppTheme.fontBody
                            font.weight: sumLine.modelData.emphasised ? Font.Bold : Font.Normal
                            color: AppTheme.onSurface
                        }
                    }
                }
                AppLabel {
                    visible: dialog.model.payRecords.length > 0
                    Layout.topMargin: AppTheme.spacingXSmall
                    text: "收款记录"
                    font.pixelSize: AppTheme.fontSmall
                    font.weight: Font.Bold
                    color: AppTheme.onSurfaceVariant
                }
                Repeater {
                    model: dialog.model.payRecords
                    delegate: AppLabel {
                        required property string modelData
                        Layout.fillWidth: true
                        text: modelData
                        font.pixelSize: AppTheme.fontSmall
                        color: AppTheme.onSurface
                    }
                }
            }
        }
    }

    buttons: [
        Button {
            objectName: "historyDetailLabel"
            flat: true
            text: "补打标签"
            enabled: dialog.model.canReprint
            font.pixelSize: AppTheme.fontSubtitle
            Material.foreground: AppTheme.primary
            Accessible.name: text
            Accessible.description: enabled ? "" : "不可用"
            onClicked: dialog.model.reprintLabel()
        },
        FilledButton {
            objectName: "historyDetailReceipt"
            text: "重打小票"
            enabled: dialog.model.canReprint
            onClicked: dialog.model.reprintReceipt()
        },
        // A disabled button takes no hover: the lock reason shows from the place it sits in.
        Item {
            visible: dialog.model.showReturn
            implicitWidth: returnButton.implicitWidth
            implicitHeight: returnButton.implicitHeight
            HoverHandler { id: returnHover }
            ToolTip.text: dialog.model.returnReason
            ToolTip.visible: returnHover.hovered && !returnButton.enabled
            // Nor a tap: greyed without the right, a tap on it says why.
            RefusedTaps {}

            Button {
                id: returnButton
                objectName: "historyDetailReturn"
                anchors.fill: parent
                flat: true
                text: "撤回结账"
                enabled: dialog.model.returnAllowed
                readonly property var spec: ({ refusal: dialog.model.returnReason })
                font.pixelSize: AppTheme.fontSubtitle
                Material.foreground: enabled ? AppTheme.error : AppTheme.outlineVariant
                Accessible.name: text
                Accessible.description: enabled ? "" : "不可用"
                onClicked: dialog.model.returnToOrder()
            }
        },
        Button {
            objectName: "historyDetailClose"
            flat: true
            text: "关闭"
            font.pixelSize: AppTheme.fontSubtitle
            Material.foreground: AppTheme.primary
            Accessible.name: text
            onClicked: dialog.close()
        }
    ]
}
