pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import CanteenDesk

// One dish: its name, its tags and its price; dimmed when it cannot be added now.
Rectangle {
    id: root

    property var card: ({})
    // The workbench is busy, as the pane shows it: dimmed (a tap does nothing then; the pane's
    // rules say so).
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

    // Placed by hand rather than by layouts (a card is made for every dish that comes into view),
    // on whole pixels as a layout places them: the name and the tags from the top, the prices and
    // the add mark along the bottom; the name gives up lines before it runs into them.
    readonly property int inset: AppTheme.spacingCompact
    readonly property bool hasTags: (card.tags || []).length > 0

    CardLabel {
        id: nameText
        x: root.inset
        y: root.inset
        width: root.width - 2 * root.inset
        height: Math.min(implicitHeight, Math.max(0, bottomRow.y - y - AppTheme.spacingTiny
                                                     - (root.hasTags ? tagRow.height + AppTheme.spacingTiny : 0)))
        text: root.card.name || ""
        font.pixelSize: AppTheme.fontBodyLarge
        font.weight: Font.DemiBold
        color: AppTheme.onSurface
        wrapMode: Text.Wrap
        maximumLineCount: 2
        elide: Text.ElideRight
    }
    Row {
        id: tagRow
        x: root.inset
        y: nameText.y + nameText.height + AppTheme.spacingTiny
        spacing: AppTheme.spacingTiny
        visible: root.hasTags
        Repeater {
            model: root.card.tags || []
            Rectangle {
                id: tag
                required property var modelData
                width: tagText.implicitWidth + 10
                height: 18
                radius: 4
                color: tag.modelData.accent ? AppTheme.primaryContainer : AppTheme.surfaceVariant
                CardLabel {
                    id: tagText
                    anchors.centerIn: parent
                    text: tag.modelData.text
                    font.pixelSize: AppTheme.fontTiny
                    color: tag.modelData.accent ? AppTheme.primary : AppTheme.onSurfaceVariant
                }
            }
        }
    }
    Item {
        id: bottomRow
        readonly property int markSize: 24
        readonly property real originalWidth: originalText.visible ? originalText.implicitWidth + AppTheme.spacingTiny : 0
        // A set meal's struck total goes on a line of its own above the price where both do not
        // fit beside the add mark, and a price too long for its line alone gives up font size:
        // the add mark always stands inside the card.
        readonly property bool stacked: originalText.visible
                                        && originalWidth + priceText.implicitWidth + 2 * AppTheme.spacingTiny + markSize > width
        readonly property real lineHeight: Math.max(markSize, priceText.implicitHeight)
        x: root.inset
        width: root.width - 2 * root.inset
        height: stacked ? originalText.implicitHeight + lineHeight
                        : Math.max(lineHeight, originalText.visible ? originalText.implicitHeight : 0)
        y: root.inset + Math.round(root.height - 2 * root.inset - height)
        CardLabel {
            id: originalText
            y: bottomRow.stacked ? 0 : Math.round((parent.height - height) / 2)
            visible: (root.card.originalPrice || "").length > 0
            text: root.card.originalPrice || ""
            font.pixelSize: AppTheme.fontCaption
            font.strikeout: true
            color: AppTheme.onSurfaceVariant
        }
        CardLabel {
            id: priceText
            x: originalText.visible && !bottomRow.stacked ? Math.round(bottomRow.originalWidth) : 0
            y: Math.round(parent.height - (bottomRow.lineHeight + height) / 2)
            width: Math.max(0, Math.min(implicitWidth, parent.width - x - bottomRow.markSize - 2 * AppTheme.spacingTiny))
            text: (root.card.price || "") + (root.card.priceSuffix || "")
            font.pixelSize: AppTheme.fontBodyLarge
            font.weight: Font.Bold
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: AppTheme.fontFitMinimum
            color: AppTheme.error
        }
        Rectangle {
            x: parent.width - width
            y: Math.round(parent.height - (bottomRow.lineHeight + height) / 2)
            width: bottomRow.markSize
            height: bottomRow.markSize
            radius: AppTheme.radiusMedium
            color: AppTheme.primary
            AppIcon { anchors.centerIn: parent; name: "add"; size: AppTheme.iconSmall; color: AppTheme.onPrimary }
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
