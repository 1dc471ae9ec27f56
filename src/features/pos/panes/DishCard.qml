pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import CanteenDesk

// One dish: its name, its tags and its price; dimmed when it cannot be added now.
Rectangle {
    id: root

    property var card: ({})
    // The workbench is busy: dimmed, and a tap does nothing (the pane's rules say so).
    property bool busy: false
    signal tapped()
    signal longPressed()

    objectName: "dish-card-" + (card.dishId || 0)
    radius: AppTheme.radiusSmall
    color: AppTheme.surface
    border.width: 1
    border.color: AppTheme.outlineVariant
    readonly property bool shownEnabled: card.enabled === true && !busy
    opacity: shownEnabled ? 1.0 : 0.55

    Accessible.role: Accessible.Button
    Accessible.name: (card.name || "") + "，" + (card.price || "") + (card.priceSuffix || "")
    Accessible.onPressAction: root.tapped()
    // A dimmed card still takes taps (it says why) and long presses.
    Accessible.description: shownEnabled ? "" : "不可点"

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: AppTheme.spacingCompact
        spacing: AppTheme.spacingTiny

        AppLabel {
            Layout.fillWidth: true
            text: root.card.name || ""
            font.pixelSize: AppTheme.fontBodyLarge
            font.weight: Font.DemiBold
            color: AppTheme.onSurface
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }
        Row {
            spacing: AppTheme.spacingTiny
            visible: (root.card.tags || []).length > 0
            Repeater {
                model: root.card.tags || []
                Rectangle {
                    id: tag
                    required property var modelData
                    width: tagText.implicitWidth + 10
                    height: 18
                    radius: 4
                    color: tag.modelData.accent ? AppTheme.primaryContainer : AppTheme.surfaceVariant
                    AppLabel {
                        id: tagText
                        anchors.centerIn: parent
                        text: tag.modelData.text
                        font.pixelSize: AppTheme.fontTiny
                        color: tag.modelData.accent ? AppTheme.primary : AppTheme.onSurfaceVariant
                    }
                }
            }
        }
        Item { Layout.fillHeight: true }
        RowLayout {
            Layout.fillWidth: true
            spacing: AppTheme.spacingTiny
            AppLabel {
                visible: (root.card.originalPrice || "").length > 0
                text: root.card.originalPrice || ""
                font.pixelSize: AppTheme.fontCaption
                font.strikeout: true
                color: AppTheme.onSurfaceVariant
            }
            AppLabel {
                text: (root.card.price || "") + (root.card.priceSuffix || "")
                font.pixelSize: AppTheme.fontBodyLarge
                font.weight: Font.Bold
                color: AppTheme.error
            }
            Item { Layout.fillWidth: true }
            Rectangle {
                width: 24
                height: 24
                radius: AppTheme.radiusMedium
                color: AppTheme.primary
                AppIcon { anchors.centerIn: parent; name: "add"; size: AppTheme.iconSmall; color: AppTheme.onPrimary }
            }
        }
    }

    TapHandler {
        // A card taken off the screen while pressed (its group rebuilt) stops listening, or
        // Qt warns on the release for every point it would have been offered.
        enabled: root.Window.window !== null
        // A press held into a long press is not also a tap: releasing it adds nothing.
        property bool heldLong: false
        onPressedChanged: if (pressed) heldLong = false
        onLongPressed: {
            heldLong = true
            root.longPressed()
        }
        onTapped: if (!heldLong) root.tapped()
    }
}
