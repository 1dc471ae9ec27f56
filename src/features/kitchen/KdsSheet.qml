pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import CanteenDesk

// "出餐看板": the orders the kitchen still hands out, or handed out today, with per-cup and
// whole-order buttons and the voice switch. Opened by showKdsSheet; every text and flag comes from
// the model's rows.
SheetFrame {
    id: sheet
    objectName: "kdsSheet"

    readonly property KdsSheetModel kds: sheet.model as KdsSheetModel

    title: kds ? kds.title : ""
    trailing: kds ? kds.summaryText : ""
    confirmText: "关闭"
    hideCancel: true
    onAccepted: sheet.request.finish(true)
    maxContentWidth: 900

    // The list takes a share of the window's height.
    Binding {
        target: sheet.kds
        property: "screenHeight"
        value: sheet.parent ? sheet.parent.height : 768
        when: sheet.kds !== null && sheet.parent !== null
    }

    // A small rounded tinted label.
    component Pill: Rectangle {
        property alias text: pillLabel.text
        implicitWidth: pillLabel.implicitWidth + 16
        implicitHeight: 24
        radius: AppTheme.radiusMedium
        color: AppTheme.primaryContainer
        AppLabel {
            id: pillLabel
            anchors.centerIn: parent
            font.pixelSize: AppTheme.fontCaption
            color: AppTheme.onPrimaryContainer
        }
    }

    // A per-cup or whole-order button: filled or outlined, a spinner while its action runs. Taps
    // go to the model, which also answers a tap without the permission.
    component ActionButton: Item {
        id: action
        property string label
        property bool primary: false
        property bool compact: false
        property bool busy: false
        property bool allowed: true
        property string lockReason
        signal tapped()

        implicitWidth: (primary ? filled.implicitWidth : outlined.implicitWidth)
        implicitHeight: AppTheme.tapSize

        FilledButton {
            id: filled
            objectName: action.objectName + "Button"
            visible: action.primary && action.allowed
            anchors.fill: parent
            text: action.label
            busy: action.busy
            font.pixelSize: action.compact ? AppTheme.fontSmall : AppTheme.fontBodyLarge
            leftPadding: action.compact ? 12 : 20
            rightPadding: leftPadding
            onClicked: action.tapped()
        }
        OutlinedButton {
            id: outlined
            objectName: action.objectName + "Outlined"
            visible: !filled.visible
            anchors.fill: parent
            text: action.label
            enabled: !action.busy
            font.pixelSize: action.compact || !action.allowed ? AppTheme.fontSmall : AppTheme.fontBodyLarge
            leftPadding: action.compact ? 12 : 20
            rightPadding: leftPadding
            ToolTip.visible: !action.allowed && hovered
            ToolTip.text: action.lockReason
            onClicked: action.tapped()
        }
    }

    // One line of a card.
    component LineRow: RowLayout {
        id: line
        required property var row
        required property var orderId
        required property KdsSheetModel kds
        spacing: AppTheme.spacingSmall

        Item {
            implicitWidth: 20
            implicitHeight: 20
            AppIcon {
                anchors.fill: parent
                visible: line.row.handedOut
                name: "check_circle"
                color: AppTheme.positive
                size: AppTheme.iconLarge
            }
            Rectangle {
                anchors.fill: parent
                anchors.margins: AppTheme.spacingMicro
                visible: !line.row.handedOut
                radius: width / 2
                color: "transparent"
                border.width: 2
                border.color: AppTheme.outline
            }
        }
        AppLabel {
            objectName: "kdsLineText-" + line.row.itemId
            Layout.fillWidth: true
            text: line.row.text
            elide: Text.ElideRight
            maximumLineCount: 1
            font.pixelSize: AppTheme.fontBodyLarge
            color: line.row.handedOut ? AppTheme.onSurfaceVariant : AppTheme.onSurface
        }
        AppLabel {
            visible: line.row.progressText.length > 0
            text: line.row.progressText
            font.pixelSize: AppTheme.fontCaption
            color: AppTheme.onSurfaceVariant
        }
        AppLabel {
            text: line.row.quantityText
            font.pixelSize: AppTheme.fontBodyLarge
            font.weight: Font.DemiBold
            color: AppTheme.onSurface
        }
        ActionButton {
            objectName: "kdsIncrement-" + line.row.itemId
            visible: line.row.showIncrement
            label: line.row.incrementLabel
            compact: true
            busy: line.row.busy
            allowed: line.kds ? line.kds.canOperate : false
            lockReason: line.kds ? line.kds.lockReason : ""
            onTapped: line.kds.incrementItem(line.orderId, line.row.itemId)
        }
        ActionButton {
            objectName: "kdsPickUpItem-" + line.row.itemId
            visible: line.row.showPickUp
            label: line.row.pickUpLabel
            compact: true
            busy: line.row.busy
            allowed: line.kds ? line.kds.canOperate : false
            lockReason: line.kds ? line.kds.lockReason : ""
            onTapped: line.kds.pickUpItem(line.orderId, line.row.itemId)
        }
    }

    ColumnLayout {
        Layout.fillWidth: true
        spacing: AppTheme.spacingMedium

        RowLayout {
            Layout.fillWidth: true
            spacing: AppTheme.spacingSmall

            Repeater {
                model: sheet.kds ? sheet.kds.tabs : []
                delegate: ChoiceChip {
                    required property var modelData
                    objectName: "kdsTab-" + modelData.scope
                    text: modelData.label
                    selected: sheet.kds ? sheet.kds.scope === modelData.scope : false
                    onClicked: sheet.kds.selectScope(modelData.scope)
                }
            }
            Item { Layout.fillWidth: true }
            AppLabel {
                objectName: "kdsHint"
                text: sheet.kds ? sheet.kds.hintText : ""
                font.pixelSize: AppTheme.fontCaption
                color: AppTheme.onSurfaceVariant
                elide: Text.ElideRight
                Layout.maximumWidth: 220
            }
            AbstractButton {
                id: voice
                objectName: "kdsVoice"
                implicitHeight: AppTheme.tapSize
                implicitWidth: implicitContentWidth + 16
                Accessible.role: Accessible.Button
                Accessible.name: sheet.kds ? sheet.kds.voiceText : ""
                Accessible.onPressAction: voice.clicked()
                onClicked: sheet.kds.toggleVoice()
                contentItem: Row {
                    spacing: AppTheme.spacingTiny
                    leftPadding: AppTheme.spacingSmall
                    AppIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: sheet.kds ? sheet.kds.voiceIcon : "volume_up"
                        size: AppTheme.iconMedium
                        color: sheet.kds && sheet.kds.voiceOn ? AppTheme.primary : AppTheme.onSurfaceVariant
                    }
                    AppLabel {
                        anchors.verticalCenter: parent.verticalCenter
                        text: sheet.kds ? sheet.kds.voiceText : ""
                        font.pixelSize: AppTheme.fontSmall
                        color: sheet.kds && sheet.kds.voiceOn ? AppTheme.primary : AppTheme.onSurfaceVariant
                    }
                }
            }
        }

        BusyIndicator {
            objectName: "kdsLoading"
            visible: sheet.kds ? sheet.kds.loading : false
            Layout.alignment: Qt.AlignHCenter
        }

        AppLabel {
            objectName: "kdsBlank"
            visible: sheet.kds ? !sheet.kds.loading && sheet.kds.blank : false
            Layout.fillWidth: true
            Layout.preferredHeight: 120
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            text: sheet.kds ? sheet.kds.blankText : ""
            font.pixelSize: AppTheme.fontBodyLarge
            color: AppTheme.onSurfaceVariant
        }

        ListView {
            id: list
            objectName: "kdsOrders"
            visible: sheet.kds ? !sheet.kds.loading && !sheet.kds.blank : false
            Layout.fillWidth: true
            Layout.preferredHeight: sheet.kds ? sheet.kds.listHeight : 260
            clip: true
            spacing: AppTheme.spacingCompact
            model: sheet.kds ? sheet.kds.orders : null
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}

            delegate: Rectangle {
                id: card
                required property var orderId
                required property bool urgentBorder
                required property bool showNumber
                required property string displayNo
                required property string sourceLabel
                required property string pickedUpPill
                required property string elapsedText
                required property bool elapsedUrgent
                required property string remarkText
                required property var lines
                required property bool done
                required property string doneText
                required property string expandText
                required property string pickUpLabel
                required property bool pickUpBusy

                objectName: "kdsOrder-" + orderId
                width: ListView.view.width - 12
                implicitHeight: cardColumn.implicitHeight + 28
                radius: AppTheme.radiusMedium
                color: AppTheme.surface
                border.width: urgentBorder ? 2 : 1
                border.color: urgentBorder ? AppTheme.notice : AppTheme.outlineVariant

                ColumnLayout {
                    id: cardColumn
                    anchors.fill: parent
                    anchors.margins: AppTheme.spacingRoomy
                    spacing: AppTheme.spacingSmall

                    RowLayout {
                        Layout.fillWidth: true
                        spacing: AppTheme.spacingSmall
                        AppLabel {
                            objectName: "kdsNumber-" + card.orderId
                            visible: card.showNumber
                            text: card.displayNo
                            font.pixelSize: AppTheme.fontDisplaySmall
                            font.weight: Font.Bold
                            color: AppTheme.onSurface
                        }
                        AppLabel {
                            visible: card.showNumber
                            Layout.alignment: Qt.AlignBottom
                            bottomPadding: AppTheme.spacingTiny
                            text: "号"
                            font.pixelSize: AppTheme.fontSmall
                            color: AppTheme.onSurfaceVariant
                        }
                        Pill { text: card.sourceLabel }
                        Pill {
                            visible: card.pickedUpPill.length > 0
                            text: card.pickedUpPill
                        }
                        Item { Layout.fillWidth: true }
                        AppLabel {
                            visible: card.elapsedText.length > 0
                            text: card.elapsedText
                            font.pixelSize: AppTheme.fontSmall
                            font.weight: card.elapsedUrgent ? Font.Bold : Font.Normal
                            color: card.elapsedUrgent ? AppTheme.notice : AppTheme.onSurfaceVariant
                        }
                    }

                    AppLabel {
                        visible: card.remarkText.length > 0
                        Layout.fillWidth: true
                        text: card.remarkText
                        wrapMode: Text.Wrap
                        font.pixelSize: AppTheme.fontCaption
                        color: AppTheme.notice
                    }

                    Repeater {
                        model: card.lines
                        delegate: LineRow {
                            required property var modelData
                            Layout.fillWidth: true
                            row: modelData
                            orderId: card.orderId
                            kds: sheet.kds
                        }
                    }

                    RowLayout {
                        Layout.fillWidth: true
                        spacing: AppTheme.spacingSmall
                        visible: card.done
                        AppIcon {
                            name: "check_circle"
                            size: AppTheme.iconMedium
                            color: AppTheme.positive
                        }
                        AppLabel {
                            Layout.fillWidth: true
                            text: card.doneText
                            font.pixelSize: AppTheme.fontSmall
                            color: AppTheme.onSurfaceVariant
                        }
                    }

                    RowLayout {
                        Layout.fillWidth: true
                        spacing: AppTheme.spacingSmall
                        visible: !card.done
                        Button {
                            id: expand
                            objectName: "kdsExpand-" + card.orderId
                            flat: true
                            implicitHeight: AppTheme.tapSize
                            text: card.expandText
                            Accessible.name: text
                            onClicked: sheet.kds.toggleExpanded(card.orderId)
                        }
                        Item { Layout.fillWidth: true }
                        ActionButton {
                            objectName: "kdsPickUpOrder-" + card.orderId
                            label: card.pickUpLabel
                            primary: true
                            busy: card.pickUpBusy
                            allowed: sheet.kds ? sheet.kds.canOperate : false
                            lockReason: sheet.kds ? sheet.kds.lockReason : ""
                            onTapped: sheet.kds.pickUpOrder(card.orderId)
                        }
                    }
                }
            }
        }
    }
}
