import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import CanteenDesk

// The month-grid date picker: one month at a time, days outside the model's range greyed and
// untappable; one day or a range, as the model picks (DatePickerModel). Opened by the dialog
// service it answers the model's answer; declared in a sheet it says picked(answer) and closes.
// "取消" or Esc changes nothing; Enter confirms as the main button does.
// Unbound: Qt 6.4's MonthGrid and DayOfWeekRow set their delegates' values as context properties,
// which a bound component refuses ("Cannot set property on internal context").
AppDialog {
    id: dialog
    objectName: "datePicker"

    required property DatePickerModel model

    signal picked(var answer)

    function confirm() {
        if (!dialog.model.canConfirm)
            return
        if (dialog.request) {
            dialog.answer(dialog.model.answer)
        } else {
            const answer = dialog.model.answer
            dialog.close()
            dialog.picked(answer)
        }
    }

    title: dialog.model.title
    maxWidth: 440

    // Enter confirms once a day is picked.
    Shortcut {
        sequences: ["Return", "Enter"]
        enabled: dialog.opened
        onActivated: dialog.confirm()
    }

    ColumnLayout {
        width: parent ? parent.width : implicitWidth
        spacing: AppTheme.spacingSmall

        AppLabel {
            objectName: "dateRangeText"
            Layout.fillWidth: true
            visible: text.length > 0
            text: dialog.model.rangeText
            font.pixelSize: AppTheme.fontBodyLarge
            font.weight: Font.DemiBold
            color: AppTheme.primary
        }
        RowLayout {
            Layout.fillWidth: true
            Button {
                objectName: "datePrevious"
                flat: true
                implicitHeight: AppTheme.tapSize
                text: "上个月"
                enabled: dialog.model.canPrevious
                Material.foreground: AppTheme.primary
                Accessible.name: text
                Accessible.description: enabled ? "" : "不可用"
                onClicked: dialog.model.previousMonth()
            }
            AppLabel {
                objectName: "dateMonth"
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                text: dialog.model.monthTitle
                font.pixelSize: AppTheme.fontBody
                font.weight: Font.Bold
                color: AppTheme.onSurface
            }
            Button {
                objectName: "dateNext"
                flat: true
                implicitHeight: AppTheme.tapSize
                text: "下个月"
                enabled: dialog.model.canNext
                Material.foreground: AppTheme.primary
                Accessible.name: text
                Accessible.description: enabled ? "" : "不可用"
                onClicked: dialog.model.nextMonth()
            }
        }
        // The grid and its header speak Chinese whatever the desk's own locale (qmllint knows no
        // type of a locale property).
        // qmllint disable type
        DayOfWeekRow {
            Layout.fillWidth: true
            locale: Qt.locale("zh_CN")
            delegate: AppLabel {
                required property string shortName
                text: shortName
                horizontalAlignment: Text.AlignHCenter
                font.pixelSize: AppTheme.fontCaption
                color: AppTheme.onSurfaceVariant
            }
        }
        MonthGrid {
            id: grid
            objectName: "dateGrid"
            Layout.fillWidth: true
            // Six rows of days, each a tap target of at least 40.
            Layout.preferredHeight: 6 * 40 + 5 * spacing
            month: dialog.model.month
            year: dialog.model.year
            locale: Qt.locale("zh_CN")
            // qmllint enable type
            // The cells reach the dialog's model from an unbound component, which the linter cannot
            // follow.
            // qmllint disable unqualified
            delegate: AbstractButton {
                id: cell
                required property var model
                readonly property int day: cell.model.day
                readonly property bool inMonth: cell.model.month === grid.month
                readonly property int dayState: inMonth ? dialog.model.dayStates[cell.day - 1]
                                                        : DatePickerModel.Unavailable
                readonly property bool picked: dayState === DatePickerModel.First
                                               || dayState === DatePickerModel.Last
                                               || dayState === DatePickerModel.Single
                readonly property bool today: inMonth && cell.day === dialog.model.todayInMonth

                objectName: inMonth ? "dateDay-" + cell.day : ""
                // A day of the months around keeps its place in the grid (an item that is not
                // visible gives its place to the next): each day stays under its weekday.
                opacity: inMonth ? 1 : 0
                implicitHeight: AppTheme.tapSize
                enabled: dayState !== DatePickerModel.Unavailable
                text: cell.day
                Accessible.role: Accessible.Button
                Accessible.name: text + " 日"
                Accessible.description: enabled ? "" : "不可用"
                Accessible.onPressAction: cell.clicked()
                onClicked: dialog.model.pickDay(cell.day)
                background: Rectangle {
                    visible: cell.picked || cell.today || cell.dayState === DatePickerModel.Inside
                    radius: cell.dayState === DatePickerModel.Inside ? 0 : 20
                    color: cell.dayState === DatePickerModel.Inside ? AppTheme.primaryContainer
                         : cell.picked ? AppTheme.primary : "transparent"
                    border.width: cell.today && !cell.picked ? 1 : 0
                    border.color: AppTheme.primary
                }
                contentItem: AppLabel {
                    text: cell.text
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    font.pixelSize: AppTheme.fontBody
                    color: !cell.enabled ? AppTheme.disabledContent
                         : cell.picked ? AppTheme.onPrimary : AppTheme.onSurface
                }
            }
            // qmllint enable unqualified
        }
    }

    buttons: [
        Button {
            objectName: "dateCancel"
            flat: true
            text: "取消"
            font.pixelSize: AppTheme.fontSubtitle
            Material.foreground: AppTheme.primary
            Accessible.name: text
            onClicked: dialog.close()
        },
        FilledButton {
            objectName: "dateConfirm"
            text: dialog.model.confirmText
            enabled: dialog.model.canConfirm
            onClicked: dialog.confirm()
        }
    ]
}
