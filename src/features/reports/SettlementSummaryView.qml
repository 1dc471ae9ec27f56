pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import CanteenDesk

// A day's or a shift's settlement figures as label and value rows, with section headings. The rows,
// their texts and their tones come from the sheet's SummaryRowsModel.
//
// The rows stand in a Column, not in a layout: with Qt 6.4 a layout that holds a Repeater's
// delegates itself can rearrange with one the Repeater has just destroyed when its model changes
// (a shift closed, a report read again), and crash under a real window system.
Column {
    id: view

    property SummaryRowsModel rows

    spacing: AppTheme.spacingXSmall

    Repeater {
        model: view.rows

        delegate: Item {
            id: row

            required property int index
            required property string label
            required property string value
            required property int tone
            required property bool emphasis
            required property bool heading

            // A heading after the first row keeps a gap above it.
            readonly property real gap: row.heading && row.index > 0 ? 12 : 0

            objectName: "summaryRow-" + index
            // Until the layout around gives the view its width a row takes its own: a Column leaves
            // rows of no width out, and the view would keep no height for the layout to size.
            width: view.width > 0 ? view.width : implicitWidth
            implicitWidth: line.implicitWidth
            height: line.implicitHeight + gap

            RowLayout {
                id: line
                y: row.gap
                width: row.width
                spacing: AppTheme.spacingMedium

                AppLabel {
                    objectName: "summaryLabel"
                    Layout.fillWidth: true
                    text: row.label
                    elide: Text.ElideRight
                    font.pixelSize: row.heading ? AppTheme.fontSmall : AppTheme.fontBody
                    font.weight: row.heading ? Font.Bold : Font.Normal
                    color: AppTheme.onSurfaceVariant
                }
                AppLabel {
                    objectName: "summaryValue"
                    visible: !row.heading
                    text: row.value
                    font.pixelSize: row.emphasis ? AppTheme.fontTitleSmall : AppTheme.fontBody
                    font.weight: row.emphasis ? Font.Bold : Font.Medium
                    color: AppTheme.toneColor(row.tone)
                }
            }
        }
    }
}
