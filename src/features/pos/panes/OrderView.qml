pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import CanteenDesk

// The order pane's view of the current order: its header, diners and remark, member, lines,
// totals, feature buttons and the three main steps. Every control forwards to the page's
// controller.
ColumnLayout {
    id: view

    required property OrderPaneModel order
    required property PosPageController controller

    spacing: 0

    // A greyed button the account may not use says why when tapped.
    RefusedTaps {}

    // The order's feature buttons: five to a row of equal width (labels scale down to fit), so
    // that all nine take two rows and leave the lines their room.
    component FeatureGrid: GridLayout {
        id: grid
        property var buttons: []
        columns: Math.max(1, Math.min(5, buttons.length))
        columnSpacing: AppTheme.spacingSmall
        rowSpacing: AppTheme.spacingSmall
        visible: buttons.length > 0
        Repeater {
            model: grid.buttons.length
            PaneActionButton {
                required property int index
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                spec: grid.buttons[index] ?? ({})
                busy: view.order.busy
                busyShown: view.order.busyShown
                onActivated: (key) => view.controller.trigger(key)
            }
        }
    }

    Rectangle {
        Layout.fillWidth: true
        implicitHeight: header.implicitHeight + 16
        color: AppTheme.primaryTint

        ColumnLayout {
            id: header
            anchors.fill: parent
            anchors.margins: AppTheme.spacingSmall
            anchors.leftMargin: AppTheme.spacingCompact
            anchors.rightMargin: AppTheme.spacingCompact
            spacing: AppTheme.spacingXSmall

            // The table with the order's number and tags under it, beside its status: one row of
            // the pane's height, so the lines keep theirs.
            RowLayout {
                Layout.fillWidth: true
                spacing: AppTheme.spacingSmall
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 0
                    AppLabel {
                        objectName: "orderTableLabel"
                        Layout.fillWidth: true
                        text: view.order.tableLabel
                        elide: Text.ElideRight
                        font.pixelSize: AppTheme.fontTitle
                        font.weight: Font.Bold
                        color: AppTheme.onSurface
                    }
                    Flow {
                        Layout.fillWidth: true
                        spacing: AppTheme.spacingXSmall
                        AppLabel {
                            text: view.order.tradeNoText
                            font.pixelSize: AppTheme.fontCaption
                            color: AppTheme.onSurfaceVariant
                            elide: Text.ElideRight
                        }
                        Repeater {
                            model: view.order.tags
                            Rectangle {
                                id: tag
                                required property var modelData
                                width: tagLabel.implicitWidth + 10
                                height: 18
                                radius: 4
                                readonly property color tone: AppTheme.toneColor(tag.modelData.tone)
                                color: Qt.rgba(tone.r, tone.g, tone.b, 0.14)
                                AppLabel {
                                    id: tagLabel
                                    anchors.centerIn: parent
                                    text: tag.modelData.text
                                    font.pixelSize: AppTheme.fontTiny
                                    color: tag.tone
                                }
                            }
                        }
                    }
                }
                Rectangle {
                    objectName: "orderStatus"
                    Layout.alignment: Qt.AlignTop
                    implicitWidth: statusLabel.implicitWidth + 14
                    implicitHeight: 22
                    radius: 11
                    readonly property color tone: AppTheme.toneColor(view.order.statusTone)
                    color: Qt.rgba(tone.r, tone.g, tone.b, 0.14)
                    AppLabel {
                        id: statusLabel
                        anchors.centerIn: parent
                        text: view.order.statusText
                        font.pixelSize: AppTheme.fontCaption
                        color: parent.tone
                    }
                }
                ToolButton {
                    objectName: "closeOrder"
                    Layout.alignment: Qt.AlignTop
                    implicitWidth: AppTheme.tapSize
                    implicitHeight: AppTheme.tapSize
                    // Greyed by the busy flag as the pane shows it; a tap acts by the flag itself.
                    enabled: !view.order.busyShown
                    Accessible.name: "收起订单"
                    ToolTip.visible: hovered
                    ToolTip.text: "收起订单"
                    contentItem: AppIcon {
                        name: "close"
                        size: AppTheme.iconLarge
                        color: parent.enabled ? AppTheme.onSurfaceVariant : AppTheme.disabledContent
                    }
                    onClicked: if (view.order.closeEnabled) view.controller.trigger("closeOrder")
                }
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: AppTheme.spacingXSmall
                Repeater {
                    model: view.order.headerButtons.length
                    PaneActionButton {
                        required property int index
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        spec: view.order.headerButtons[index] ?? ({})
                        busy: view.order.busy
                        busyShown: view.order.busyShown
                        onActivated: (key) => view.controller.trigger(key)
                    }
                }
            }
        }
    }

    ItemDelegate {
        objectName: "orderMeta"
        Layout.fillWidth: true
        implicitHeight: AppTheme.tapSize
        Accessible.name: view.order.peopleText + " " + view.order.remarkText
        onClicked: view.controller.trigger("editInfo")
        contentItem: RowLayout {
            spacing: AppTheme.spacingXSmall
            AppIcon { name: "person"; size: AppTheme.iconSmall; color: AppTheme.onSurfaceVariant }
            AppLabel { text: view.order.peopleText; font.pixelSize: AppTheme.fontBody; color: AppTheme.onSurface }
            Item { implicitWidth: 8 }
            AppLabel {
                Layout.fillWidth: true
                text: view.order.remarkText
                elide: Text.ElideRight
                font.pixelSize: AppTheme.fontBody
                color: view.order.remarkEmpty ? AppTheme.outline : AppTheme.onSurface
            }
            AppIcon { name: "edit"; size: AppTheme.iconSmall; color: AppTheme.onSurfaceVariant }
        }
    }

    ColumnLayout {
        Layout.fillWidth: true
        Layout.leftMargin: AppTheme.spacingCompact
        Layout.rightMargin: AppTheme.spacingCompact
        spacing: AppTheme.spacingTiny
        PaneActionButton {
            objectName: "attachMember"
            Layout.fillWidth: true
            visible: !view.order.hasMember
            spec: ({ key: "attachMember", text: "挂会员（享会员价/折扣）", enabled: view.order.attachEnabled })
            onActivated: (key) => view.controller.trigger(key)
        }
        AppLabel {
            Layout.fillWidth: true
            visible: !view.order.hasMember && view.order.memberLockLine.length > 0
            text: view.order.memberLockLine
            wrapMode: Text.Wrap
            font.pixelSize: AppTheme.fontCaption
            color: AppTheme.error
        }
        Rectangle {
            Layout.fillWidth: true
            visible: view.order.hasMember
            implicitHeight: AppTheme.tapSizeLarge
            radius: AppTheme.radiusSmall
            color: AppTheme.primaryTint
            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: AppTheme.spacingSmall
                anchors.rightMargin: AppTheme.spacingSmall
                AppIcon { name: "person"; size: AppTheme.iconLarge; color: AppTheme.primary }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 0
                    AppLabel { text: view.order.memberName; font.weight: Font.DemiBold; color: AppTheme.onSurface }
                    AppLabel { text: view.order.memberLine; font.pixelSize: AppTheme.fontCaption; color: AppTheme.onSurfaceVariant }
                }
                Button {
                    objectName: "detachMember"
                    visible: view.order.detachShown
                    flat: true
                    text: "摘除"
                    Material.foreground: AppTheme.error
                    onClicked: view.controller.trigger("detachMember")
                }
            }
        }
    }

    Rectangle { Layout.fillWidth: true; Layout.topMargin: AppTheme.spacingXSmall; implicitHeight: 1; color: AppTheme.outlineVariant }

    Item {
        Layout.fillWidth: true
        Layout.fillHeight: true

        AppLabel {
            anchors.centerIn: parent
            visible: lineList.count === 0
            text: view.order.noLinesText
            color: AppTheme.onSurfaceVariant
        }
        ListView {
            id: lineList
            objectName: "orderLines"
            anchors.fill: parent
            clip: true
            model: view.order.lines
            ScrollBar.vertical: ScrollBar {}
            // The list takes a press for itself, so the lines' greyed buttons have their own.
            RefusedTaps {}
            delegate: OrderLineRow {
                width: lineList.width
                controller: view.controller
                busy: view.order.busy
                busyShown: view.order.busyShown
            }
            // A line just added is brought into view (after the list has laid it out). The last
            // line stays in view while the rows above take the list's room (a member, a
            // discount, a round-off), until the cashier scrolls the list.
            Connections {
                target: view.order.lines
                function onRowsInserted(parent: var, first: int, last: int) {
                    lineList.newest = last
                    showNewest.restart()
                }
            }
            property int newest: -1
            property bool keepsEnd: false
            onMovementStarted: keepsEnd = false
            onHeightChanged: if (keepsEnd) positionViewAtEnd()
            Timer {
                id: showNewest
                interval: 0
                onTriggered: {
                    if (lineList.newest >= 0 && lineList.newest < lineList.count) {
                        lineList.positionViewAtIndex(lineList.newest, ListView.Contain)
                        lineList.keepsEnd = lineList.newest === lineList.count - 1
                    }
                    lineList.newest = -1
                }
            }
        }
    }

    Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: AppTheme.outlineVariant }

    ColumnLayout {
        Layout.fillWidth: true
        Layout.margins: AppTheme.spacingCompact
        spacing: AppTheme.spacingMicro
        Repeater {
            model: view.order.totals
            RowLayout {
                id: total
                required property var modelData
                Layout.fillWidth: true
                AppLabel {
                    Layout.fillWidth: true
                    text: total.modelData.label
                    font.pixelSize: AppTheme.fontSmall
                    color: total.modelData.emphasised ? AppTheme.onSurface : AppTheme.onSurfaceVariant
                }
                AppLabel {
                    text: total.modelData.amount
                    font.pixelSize: total.modelData.emphasised ? AppTheme.fontSubtitle : AppTheme.fontSmall
                    font.weight: total.modelData.emphasised ? Font.Bold : Font.Normal
                    color: AppTheme.toneColor(total.modelData.tone)
                }
            }
        }
    }

    FeatureGrid {
        Layout.fillWidth: true
        Layout.leftMargin: AppTheme.spacingCompact
        Layout.rightMargin: AppTheme.spacingCompact
        buttons: view.order.featureButtons
    }

    RowLayout {
        Layout.fillWidth: true
        Layout.margins: AppTheme.spacingCompact
        spacing: AppTheme.spacingSmall
        Repeater {
            model: view.order.bottomButtons.length
            PaneActionButton {
                required property int index
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                implicitHeight: AppTheme.mainButtonHeight
                font.pixelSize: AppTheme.fontBodyLarge
                spec: view.order.bottomButtons[index] ?? ({})
                busy: view.order.busy
                busyShown: view.order.busyShown
                onActivated: (key) => view.controller.trigger(key)
            }
        }
    }
}
