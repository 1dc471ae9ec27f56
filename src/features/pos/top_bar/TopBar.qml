pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import CanteenDesk

// The teal band across the top of the workbench: the title and the shop context at the left, the
// menus "营业", "订单", "会员" and "更多" at the right. Every entry but the update check and the
// full-screen switch is handed to the page by key:
//
//   TopBar {
//       Layout.fillWidth: true
//       holdsCount: controller.holdsCount
//       onRequested: key => controller.trigger(key)
//   }
Rectangle {
    id: bar
    objectName: "topBar"

    property int holdsCount: 0
    property int takeoutWaiting: 0
    property int kdsTodo: 0

    // "shift", "dailyReport", "takeout", "kds", "holds", "history", "memberHub", "refresh",
    // "logout" or "switchContext".
    signal requested(string key)

    readonly property TopBarModel model: TopBarModel {
        holdsCount: bar.holdsCount
        takeoutWaiting: bar.takeoutWaiting
        kdsTodo: bar.kdsTodo
        onRequested: key => bar.requested(key)
    }

    implicitHeight: 64
    color: AppTheme.primary

    // A red pill with a count; shown only above 0.
    component Badge: Rectangle {
        property int count: 0
        visible: count > 0
        implicitWidth: Math.max(18, countText.implicitWidth + 10)
        implicitHeight: 18
        radius: 9
        color: AppTheme.error
        AppLabel {
            id: countText
            anchors.centerIn: parent
            text: parent.count
            color: AppTheme.onPrimary
            font.pixelSize: AppTheme.fontTiny
            font.weight: Font.Bold
        }
    }

    // A button of the bar; a menu button opens its entries 8 pixels below itself.
    component BarButton: AbstractButton {
        id: button
        property string iconName
        property int badge: 0
        property bool arrow: false
        property var entries: []
        // The menu is made when it first opens, and kept: most of the bar's menus stay shut
        // through a shift, and the page is made sooner without them.
        property Popup menu: null
        readonly property bool menuOpen: menu !== null && menu.visible

        implicitHeight: AppTheme.tapSize
        implicitWidth: implicitContentWidth + leftPadding + rightPadding
        leftPadding: AppTheme.spacingMedium
        rightPadding: AppTheme.spacingMedium
        Accessible.role: Accessible.Button
        Accessible.name: badge > 0 ? text + " " + badge : text
        Accessible.onPressAction: button.clicked()

        background: Rectangle {
            // A veil of the band's text colour, thicker as the button is hovered, pressed, open.
            readonly property color veil: AppTheme.onPrimary
            radius: 10
            color: Qt.rgba(veil.r, veil.g, veil.b, button.menuOpen ? 0.30 : button.down ? 0.24 : button.hovered ? 0.18 : 0.10)
        }
        contentItem: RowLayout {
            spacing: AppTheme.spacingXSmall
            AppIcon {
                visible: button.iconName.length > 0
                name: button.iconName
                size: AppTheme.iconMedium
                color: AppTheme.onPrimary
            }
            AppLabel {
                text: button.text
                color: AppTheme.onPrimary
                font.pixelSize: AppTheme.fontBodyLarge
                font.weight: Font.DemiBold
            }
            Badge { objectName: button.objectName + "Badge"; count: button.badge }
            AppLabel {
                visible: button.arrow
                text: "▾"
                color: AppTheme.onPrimary
                font.pixelSize: AppTheme.fontCaption
            }
        }

        onClicked: {
            if (entries.length === 0)
                return
            if (!menu)
                menu = menuComponent.createObject(button)
            if (menu.visible)
                menu.close()
            else
                menu.open()
        }

        Component {
            id: menuComponent
            Popup {
                id: menu
                objectName: button.objectName + "Menu"
                y: button.height + 8
                x: Math.min(0, button.width - width)
                padding: AppTheme.spacingXSmall
                // A press on the button itself toggles through onClicked.
                closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutsideParent
                background: Rectangle {
                    radius: AppTheme.radiusMedium
                    color: AppTheme.surface
                    border.width: 1
                    border.color: AppTheme.outlineVariant
                }
                Column {
                    Repeater {
                        model: button.entries
                        ItemDelegate {
                            id: entry
                            required property var modelData
                            objectName: "menuEntry-" + modelData.key
                            width: Math.max(176, implicitWidth)
                            implicitHeight: AppTheme.tapSizeLarge
                            text: modelData.label
                            Accessible.role: Accessible.MenuItem
                            Accessible.name: modelData.badge > 0 ? modelData.label + " " + modelData.badge : modelData.label
                            Accessible.onPressAction: entry.clicked()
                            contentItem: RowLayout {
                                spacing: AppTheme.spacingCompact
                                AppIcon {
                                    name: entry.modelData.icon
                                    size: AppTheme.iconLarge
                                    color: entry.modelData.danger ? AppTheme.error : AppTheme.onSurfaceVariant
                                }
                                AppLabel {
                                    objectName: "menuEntryLabel"
                                    Layout.fillWidth: true
                                    text: entry.modelData.label
                                    font.pixelSize: AppTheme.fontBodyLarge
                                    color: entry.modelData.danger ? AppTheme.error : AppTheme.onSurface
                                }
                                Badge {
                                    objectName: "menuEntryBadge-" + entry.modelData.key
                                    count: entry.modelData.badge
                                }
                            }
                            onClicked: {
                                menu.close()
                                bar.model.activate(modelData.key, bar)
                            }
                        }
                    }
                }
            }
        }
    }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: AppTheme.spacingLarge
        anchors.rightMargin: AppTheme.spacingLarge
        spacing: AppTheme.spacingMedium

        Rectangle {
            implicitWidth: 34
            implicitHeight: 34
            radius: AppTheme.radiusSmall
            readonly property color veil: AppTheme.onPrimary
            color: Qt.rgba(veil.r, veil.g, veil.b, 0.18)
            AppIcon { anchors.centerIn: parent; name: "storefront"; size: AppTheme.iconLarge; color: AppTheme.onPrimary }
        }

        ColumnLayout {
            Layout.minimumWidth: 120
            // The context chip is a full 40 px to tap, its text where a 15 px line would put it:
            // its upper part lies behind the title.
            spacing: -13

            AppLabel {
                objectName: "topBarTitle"
                text: "禾岚记餐厅收银台"
                color: AppTheme.onPrimary
                font.pixelSize: AppTheme.fontSubtitle
                font.weight: Font.DemiBold
            }

            // The context chip: switches shop or sub-shop when there is something to switch to.
            AbstractButton {
                id: chip
                objectName: "contextChip"
                Layout.fillWidth: true
                Layout.maximumWidth: implicitWidth
                visible: bar.model.contextShown
                enabled: bar.model.canSwitch && !bar.model.switching
                text: bar.model.contextLabel
                implicitWidth: implicitContentWidth
                implicitHeight: AppTheme.tapSize
                topPadding: 13
                Accessible.role: bar.model.canSwitch ? Accessible.Button : Accessible.StaticText
                Accessible.name: text
                Accessible.description: bar.model.canSwitch && !enabled ? "不可用" : ""
                Accessible.onPressAction: chip.clicked()
                onClicked: bar.model.activate("switchContext", bar)

                contentItem: RowLayout {
                    spacing: AppTheme.spacingTiny
                    AppLabel {
                        objectName: "contextLabel"
                        Layout.fillWidth: true
                        text: chip.text
                        elide: Text.ElideRight
                        font.pixelSize: AppTheme.fontCaption
                        font.weight: bar.model.needsAttention ? Font.Bold : Font.Normal
                        color: bar.model.needsAttention ? AppTheme.attentionOnPrimary : AppTheme.onPrimaryVariant
                    }
                    AppLabel {
                        objectName: "contextUnfold"
                        visible: bar.model.canSwitch && !bar.model.switching
                        text: "▾"
                        font.pixelSize: AppTheme.fontCaption
                        color: AppTheme.onPrimaryVariant
                    }
                    BusyIndicator {
                        objectName: "contextSpinner"
                        visible: bar.model.canSwitch && bar.model.switching
                        running: visible
                        implicitWidth: 16
                        implicitHeight: 16
                        padding: 0
                        Material.accent: AppTheme.onPrimary
                    }
                }
            }
        }

        Item { Layout.fillWidth: true }

        // Scrolls sideways when the window is too narrow, anchored at its right end.
        Flickable {
            id: actions
            Layout.fillHeight: true
            Layout.preferredWidth: actionRow.implicitWidth
            Layout.minimumWidth: 0
            contentWidth: actionRow.implicitWidth
            contentHeight: height
            flickableDirection: Flickable.HorizontalFlick
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            contentX: Math.max(0, contentWidth - width)

            RowLayout {
                id: actionRow
                height: actions.height
                spacing: AppTheme.spacingSmall

                BarButton {
                    objectName: "businessMenu"
                    text: "营业"
                    iconName: "storefront"
                    arrow: true
                    entries: bar.model.businessEntries
                }
                BarButton {
                    objectName: "ordersMenu"
                    text: "订单"
                    iconName: "receipt"
                    arrow: true
                    badge: bar.model.ordersBadge
                    entries: bar.model.orderEntries
                }
                BarButton {
                    objectName: "memberButton"
                    text: "会员"
                    iconName: "person"
                    onClicked: bar.model.activate("memberHub", bar)
                }
                BarButton {
                    objectName: "moreMenu"
                    text: "更多"
                    iconName: bar.model.fullscreen ? "fullscreen_exit" : "fullscreen"
                    arrow: true
                    entries: bar.model.moreEntries
                }
            }
        }
    }
}
