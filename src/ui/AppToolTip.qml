import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material

// A tool tip of its own (placed by its owner), drawn as the style draws one, its text plain like
// every label.
ToolTip {
    id: tip

    contentItem: AppLabel {
        text: tip.text
        font: tip.font
        wrapMode: Text.Wrap
        color: tip.Material.foreground
    }
}
