pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import CanteenDesk

// "外卖单": the shop's delivery orders under four filters, page by page; each card accepts the
// order, calls a rider or opens the detail. Opened by showTakeoutSheet; every text and flag comes
// from the model and its cards.
SheetFrame {
    id: sheet
    objectName: "takeoutSheet"

    readonly property TakeoutSheetModel takeout: sheet.model as TakeoutSheetModel

    title: takeout ? takeout.title : ""
    trailing: takeout ? takeout.trailing : ""
    confirmText: "关闭"
    hideCancel: true
    onAccepted: sheet.request.finish(true)

    // Enter closes the list as its one button does (Esc closes it as every sheet).
    Shortcut {
        sequences: ["Return", "Enter"]
        enabled: sheet.opened
        onActivated: sheet.accepted()
    }

    // A small rounded label: the brand colour on a stronger tint when highlighted.
    component StatusPill: Rectangle {
        id: pill
        property string text
        property bool highlighted: false
        implicitWidth: pillLabel.implicitWidth + 16
        implicitHeight: 24
        radius: AppTheme.radiusMedium
        color: highlighted ? AppTheme.primaryContainer : AppTheme.surfaceVariant
        AppLabel {
            id: pillLabel
            anchors.centerIn: parent
            text: pill.text
            font.pixelSize: AppTheme.fontCaption
            font.weight: Font.DemiBold
            color: pill.highlighted ? AppTheme.primary : AppTheme.onSurfaceVariant
        }
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: AppTheme.spacingSmall
        Repeater {
            model: sheet.takeout ? sheet.takeout.filters : []
            delegate: ChoiceChip {
                required property var modelData
                objectName: "takeoutFilter-" + modelData.value
                text: modelData.label
                selected: sheet.takeout ? sheet.takeout.filter === modelData.value : false
                onClicked: sheet.takeout.chooseFilter(modelData.value)
            }
        }
        Item { Layout.fillWidth: true }
    }

    Item {
        objectName: "takeoutLoading"
        visible: sheet.takeout ? sheet.takeout.loading : false
        Layout.fillWidth: true
        Layout.preferredHeight: 360
        BusyIndicator {
            anchors.centerIn: parent
            running: parent.visible
        }
    }

    AppLabel {
        objectName: "takeoutBlank"
        visible: sheet.takeout ? !sheet.takeout.loading && sheet.takeout.blank : false
        Layout.fillWidth: true
        Layout.preferredHeight: 160
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        text: sheet.takeout ? sheet.takeout.blankText : ""
        font.pixelSize: AppTheme.fontBodyLarge
        color: AppTheme.onSurfaceVariant
    }

    ListView {
        id: list
        objectName: "takeoutList"
        visible: sheet.takeout ? !sheet.takeout.loading && !sheet.takeout.blank : false
        Layout.fillWidth: true
        Layout.preferredHeight: 360
        clip: true
        spacing: AppTheme.spacingSmall
        model: sheet.takeout ? sheet.takeout.cards : null
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        delegate: Rectangle {
            id: card
            required property var orderId
            required property string status
            required property bool statusHighlighted
            required property string pickup
            required property string amount
            required property string customer
            required property string address
            required property string dishNames
            required property string remark
            required property string delivery
            required property bool canAccept
            required property bool canCallRider
            required property string ended
            required property bool busy

            objectName: "takeoutCard-" + orderId
            width: ListView.view.width - 12
            implicitHeight: cardColumn.implicitHeight + 24
            radius: AppTheme.radiusMedium
            color: AppTheme.surface
            border.width: 1
            border.color: AppTheme.outlineVariant

            ColumnLayout {
                id: cardColumn
                anchors.fill: parent
                anchors.margins: AppTheme.spacingMedium
                spacing: AppTheme.spacingXSmall

                RowLayout {
                    Layout.fillWidth: true
                    spacing: AppTheme.spacingSmall
                    StatusPill {
                        text: card.status
                        highlighted: card.statusHighlighted
                    }
                    StatusPill {
                        visible: card.pickup.length > 0
                        text: card.pickup
                    }
                    Item { Layout.fillWidth: true }
                    AppLabel {
                        objectName: "takeoutAmount-" + card.orderId
                        text: card.amount
                        font.pixelSize: AppTheme.fontBodyLarge
                        font.weight: Font.Bold
                        color: AppTheme.onSurface
                    }
                }
                AppLabel {
                    Layout.fillWidth: true
                    text: card.customer
                    elide: Text.ElideRight
                    font.pixelSize: AppTheme.fontBody
                    font.weight: Font.DemiBold
                    color: AppTheme.onSurface
                }
                RowLayout {
                    Layout.fillWidth: true
                    spacing: AppTheme.spacingTiny
                    AppIcon {
                        name: "location_on"
                        size: AppTheme.iconSmall
                        color: AppTheme.outline
                    }
                    AppLabel {
                        Layout.fillWidth: true
                        text: card.address
                        elide: Text.ElideRight
                        font.pixelSize: AppTheme.fontSmall
                        color: AppTheme.onSurfaceVariant
                    }
                }
                AppLabel {
                    visible: card.dishNames.length > 0
                    Layout.fillWidth: true
                    text: card.dishNames
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    font.pixelSize: AppTheme.fontSmall
                    color: AppTheme.onSurfaceVariant
                }
                AppLabel {
                    visible: card.remark.length > 0
                    Layout.fillWidth: true
                    text: card.remark
                    wrapMode: Text.Wrap
                    font.pixelSize: AppTheme.fontSmall
                    color: AppTheme.notice
                }
                RowLayout {
                    Layout.fillWidth: true
                    spacing: AppTheme.spacingSmall
                    AppLabel {
                        objectName: "takeoutDelivery-" + card.orderId
                        Layout.fillWidth: true
                        text: card.delivery
                        elide: Text.ElideRight
                        font.pixelSize: AppTheme.fontSmall
                        color: AppTheme.primary
                    }
                    Button {
                        objectName: "takeoutDetail-" + card.orderId
                        flat: true
                        implicitHeight: AppTheme.tapSize
                        text: "明细"
                        Material.foreground: AppTheme.primary
                        Accessible.name: text
                        onClicked: sheet.takeout.openDetail(card.orderId)
                    }
                    OutlinedButton {
                        objectName: "takeoutAccept-" + card.orderId
                        visible: card.canAccept
                        implicitHeight: AppTheme.tapSize
                        // While the card's action is sent: a spinner in place of the label.
                        text: card.busy ? "" : "接单"
                        enabled: !card.busy
                        Accessible.name: "接单"
                        onClicked: sheet.takeout.accept(card.orderId)
                        BusyIndicator {
                            anchors.centerIn: parent
                            width: 22
                            height: 22
                            visible: card.busy
                            running: visible
                        }
                    }
                    FilledButton {
                        objectName: "takeoutRider-" + card.orderId
                        visible: card.canCallRider
                        implicitHeight: AppTheme.tapSize
                        text: "呼叫骑手"
                        busy: card.busy
                        onClicked: sheet.takeout.callRider(card.orderId)
                    }
                    AppLabel {
                        objectName: "takeoutEnded-" + card.orderId
                        visible: card.ended.length > 0
                        text: card.ended
                        font.pixelSize: AppTheme.fontSmall
                        color: AppTheme.outline
                    }
                }
            }
        }
    }

    RowLayout {
        visible: sheet.takeout ? !sheet.takeout.loading && !sheet.takeout.blank : false
        Layout.fillWidth: true
        Layout.preferredHeight: AppTheme.tapSize
        AppLabel {
            objectName: "takeoutFooter"
            Layout.fillWidth: true
            text: sheet.takeout ? sheet.takeout.footerText : ""
            font.pixelSize: AppTheme.fontCaption
            color: AppTheme.outline
        }
        Button {
            objectName: "takeoutMore"
            visible: sheet.takeout ? sheet.takeout.hasMore : false
            enabled: sheet.takeout ? !sheet.takeout.loadingMore : false
            flat: true
            implicitHeight: AppTheme.tapSize
            text: "加载更多"
            Material.foreground: AppTheme.primary
            Accessible.name: text
            Accessible.description: enabled ? "" : "不可用"
            onClicked: sheet.takeout.loadMore()
        }
    }
}
