import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import CanteenDesk

// Not a bound component: MonthGrid sets a "pressed" property on each day's own context when it
// is completed, which Qt refuses for a delegate with required properties (one warning a day). The
// days read the grid's context properties (model) instead.
//
// A date picker: one month at a time, days outside [from, to] greyed and untappable. An initial
// date outside the range opens on the nearest end of it.
Popup {
    id: picker

    property date from
    property date to
    property date selected
    signal picked(date day)

    // Year and month shown.
    property int year: selected.getFullYear()
    property int month: selected.getMonth()

    function openAt(initial: date) {
        let day = initial
        if (day < from)
            day = from
        if (day > to)
            day = to
        selected = day
        year = day.getFullYear()
        month = day.getMonth()
        open()
    }
    function inRange(day: date): bool {
        const d = new Date(day.getFullYear(), day.getMonth(), day.getDate())
        const lo = new Date(from.getFullYear(), from.getMonth(), from.getDate())
        const hi = new Date(to.getFullYear(), to.getMonth(), to.getDate())
        return d >= lo && d <= hi
    }
    function step(months: int) {
        const m = month + months
        year = year + Math.floor(m / 12)
        month = ((m % 12) + 12) % 12
    }

    // "确定", by its button or by Enter.
    function confirm() {
        close()
        picked(picker.selected)
    }

    objectName: "datePicker"
    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    // Takes the keyboard when it opens, so Esc puts it away and not the sheet beneath.
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    padding: AppTheme.spacingLarge
    background: Rectangle {
        radius: AppTheme.radiusLarge
        color: AppTheme.surface
    }

    ColumnLayout {
        // Holds the picker's keyboard focus: Enter confirms as "确定" does.
        focus: true
        Keys.onReturnPressed: picker.confirm()
        Keys.onEnterPressed: picker.confirm()
        spacing: AppTheme.spacingSmall
        RowLayout {
            Layout.fillWidth: true
            ToolButton {
                objectName: "datePickerPrevious"
                implicitWidth: AppTheme.tapSizeLarge
                implicitHeight: AppTheme.tapSizeLarge
                enabled: picker.year * 12 + picker.month > picker.from.getFullYear() * 12 + picker.from.getMonth()
                Accessible.name: "上个月"
                Accessible.description: enabled ? "" : "不可用"
                onClicked: picker.step(-1)
                contentItem: AppIcon { name: "chevron_left"; color: parent.enabled ? AppTheme.onSurface : AppTheme.disabledContent }
            }
            AppLabel {
                objectName: "datePickerMonth"
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                text: picker.year + " 年 " + (picker.month + 1) + " 月"
                font.pixelSize: AppTheme.fontSubtitle
                font.weight: Font.Bold
                color: AppTheme.onSurface
            }
            ToolButton {
                objectName: "datePickerNext"
                implicitWidth: AppTheme.tapSizeLarge
                implicitHeight: AppTheme.tapSizeLarge
                enabled: picker.year * 12 + picker.month < picker.to.getFullYear() * 12 + picker.to.getMonth()
                Accessible.name: "下个月"
                Accessible.description: enabled ? "" : "不可用"
                onClicked: picker.step(1)
                contentItem: AppIcon { name: "chevron_right"; color: parent.enabled ? AppTheme.onSurface : AppTheme.disabledContent }
            }
        }
        // The grid and its header speak Chinese whatever the machine's locale (qmllint knows no
        // type of a locale property).
        // qmllint disable type
        DayOfWeekRow {
            Layout.fillWidth: true
            locale: Qt.locale("zh_CN")
        }
        MonthGrid {
            id: grid
            objectName: "datePickerGrid"
            // Day cells of 44 × 44 with the grid's spacing between them.
            Layout.preferredWidth: 7 * 44 + 6 * grid.spacing
            Layout.preferredHeight: 6 * 44 + 5 * grid.spacing
            year: picker.year
            month: picker.month
            locale: Qt.locale("zh_CN")
            // qmllint enable type
            delegate: AbstractButton {
                id: day

                // The grid's context property for this day (date, day, month, year, today): the
                // day is no bound component (see above), so qmllint cannot place it.
                // qmllint disable unqualified
                readonly property var cell: model
                // qmllint enable unqualified
                readonly property bool selectable: day.cell.month === grid.month && picker.inRange(day.cell.date)
                readonly property bool isSelected: day.cell.date.getFullYear() === picker.selected.getFullYear()
                                                   && day.cell.date.getMonth() === picker.selected.getMonth()
                                                   && day.cell.date.getDate() === picker.selected.getDate()

                objectName: "day_" + day.cell.year + "_" + (day.cell.month + 1) + "_" + day.cell.day
                implicitWidth: AppTheme.tapSizeLarge
                implicitHeight: AppTheme.tapSizeLarge
                enabled: selectable
                opacity: day.cell.month === grid.month ? 1 : 0
                Accessible.role: Accessible.Button
                Accessible.name: day.cell.day + " 日"
                Accessible.description: enabled ? "" : "不可用"
                Accessible.onPressAction: day.clicked()
                // qmllint disable unqualified
                onClicked: picker.selected = day.cell.date
                // qmllint enable unqualified
                background: Rectangle {
                    radius: 22
                    color: day.isSelected ? AppTheme.primary : "transparent"
                    border.width: day.cell.today && !day.isSelected ? 1 : 0
                    border.color: AppTheme.primary
                }
                contentItem: AppLabel {
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    text: day.cell.day
                    font.pixelSize: AppTheme.fontBodyLarge
                    color: day.isSelected ? AppTheme.onPrimary : day.enabled ? AppTheme.onSurface : AppTheme.disabledContent
                }
            }
        }
        RowLayout {
            Layout.alignment: Qt.AlignRight
            spacing: AppTheme.spacingMedium
            OutlinedButton {
                objectName: "datePickerCancel"
                text: "取消"
                onClicked: picker.close()
            }
            FilledButton {
                objectName: "datePickerConfirm"
                text: "确定"
                onClicked: picker.confirm()
            }
        }
    }
}
