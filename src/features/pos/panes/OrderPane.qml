pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import CanteenDesk

// The right column: the current order with its header, diners and remark, member, lines, totals,
// feature buttons and the three main steps; without an order, a short guide. Every control
// forwards to the page's controller.
Rectangle {
    id: pane
    objectName: "orderPane"

    required property PosPageController controller

    color: AppTheme.surface

    OrderPaneModel { id: order }

    Rectangle {
        width: 1
        height: parent.height
        color: AppTheme.outlineVariant
        z: 1
    }

    component FeatureRow: Flow {
        id: row
        property var buttons: []
        spacing: AppTheme.spacingSmall
        visible: buttons.length > 0
        // By position, not by value: a button keeps its item (and a press on it) when its
        // description changes, instead of being made again.
        Repeater {
            model: row.buttons.length
            PaneActionButton {
                required property int index
                spec: row.buttons[index] ?? ({})
                busy: order.busy
                busyShown: order.busyShown
                onActivated: (key) => pane.controller.trigger(key)
            }
        }
    }

    // ---- Without an order ----
    ColumnLayout {
        objectName: "emptyOrder"
        anchors.centerIn: parent
        width: parent.width - 48
        visible: !order.hasOrder
        spacing: AppTheme.spacingCompact

        AppIcon {
            Layout.alignment: Qt.AlignHCenter
            name: "table"
            size: 56
            color: AppTheme.outline
        }
        Repeater {
            model: ["左侧点桌台开台", "已开台的桌子直接点开继续点菜", "没开单时直接点菜品，自动开一张外带单（打包带走）"]
            AppLabel {
                required property string modelData
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: modelData
                color: AppTheme.onSurfaceVariant
                font.pixelSize: AppTheme.fontBody
            }
        }
        PaneActionButton {
            objectName: "openHolds"
            Layout.alignment: Qt.AlignHCenter
            spec: ({ key: "holds", text: "打开挂单箱", enabled: order.holdsEnabled })
            onActivated: (key) => pane.controller.trigger(key)
        }
        FeatureRow {
            Layout.fillWidth: true
            buttons: order.featureButtons
        }
    }

    // ---- With an order ----
    // Made with the first order shown, and kept for the next: without an order it is not drawn.
    Loader {
        id: orderView
        anchors.fill: parent
        anchors.leftMargin: 1
        visible: order.hasOrder

        function make() {
            if (order.hasOrder && !item)
                setSource("OrderView.qml", { order: order, controller: pane.controller })
        }
        Component.onCompleted: make()
        Connections {
            target: order
            function onChanged() { orderView.make() }
        }
    }
}
