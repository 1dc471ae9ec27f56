pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import CanteenDesk

// A day's or a shift's settlement figures as label and value rows, with section headings; the rows
// and their tones come from summaryRows().
ColumnLayout {
    id: view

    // Maps {label, value, tone, emphasis, heading}.
    property var rows: []


    spacing: 6

    Repeater {
        model: view.rows

        delegate: RowLayout {
            id: row

            required property var modelData
            required property int index

            objectName: "summaryRow-" + index
            Layout.fillWidth: true
            Layout.topMargin: row.modelData.heading && row.index > 0 ? 12 : 0
            spacing: 12

            Label {
                objectName: "summaryLabel"
                Layout.fillWidth: true
                text: row.modelData.label
                elide: Text.ElideRight
                font.pixelSize: row.modelData.heading ? 13 : 14
                font.weight: row.modelData.heading ? Font.Bold : Font.Normal
                color: AppTheme.onSurfaceVariant
            }
            Label {
                objectName: "summaryValue"
                visible: !row.modelData.heading
                text: row.modelData.value
                font.pixelSize: row.modelData.emphasis ? 17 : 14
                font.weight: row.modelData.emphasis ? Font.Bold : Font.Medium
                color: AppTheme.toneColor(row.modelData.tone)
            }
        }
    }
}
