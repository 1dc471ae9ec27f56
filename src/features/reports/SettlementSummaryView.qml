pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import CanteenDesk

// A day's or a shift's settlement figures as label and value rows, with section headings. The rows,
// their texts and their tones come from the sheet's SummaryRowsModel.
ColumnLayout {
    id: view

    property SummaryRowsModel rows

    spacing: AppTheme.spacingXSmall

    Repeater {
        model: view.rows

        delegate: RowLayout {
            id: row

            required property int index
            required property string label
            required property string value
            required property int tone
            required property bool emphasis
            required property bool heading

            objectName: "summaryRow-" + index
            Layout.fillWidth: true
            Layout.topMargin: row.heading && row.index > 0 ? 12 : 0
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
