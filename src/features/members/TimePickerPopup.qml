pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import CanteenDesk

// A time picker: hour and minute on two tumblers.
Popup {
    id: picker

    signal picked(int hour, int minute)

    function openAt(hour: int, minute: int) {
        hours.currentIndex = hour
        minutes.currentIndex = minute
        open()
    }

    // "确定", by its button or by Enter.
    function confirm() {
        close()
        picked(hours.currentIndex, minutes.currentIndex)
    }

    objectName: "timePicker"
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
        spacing: AppTheme.spacingMedium
        AppLabel {
            text: "选择时间"
            font.pixelSize: AppTheme.fontSubtitle
            font.weight: Font.Bold
            color: AppTheme.onSurface
        }
        RowLayout {
            Layout.alignment: Qt.AlignHCenter
            spacing: AppTheme.spacingSmall
            Tumbler {
                id: hours
                objectName: "timePickerHours"
                model: 24
                visibleItemCount: 5
                implicitWidth: 80
                implicitHeight: 220
                Accessible.name: "小时"
                delegate: AppLabel {
                    required property int index
                    text: (index < 10 ? "0" : "") + index
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    font.pixelSize: AppTheme.fontHeadline
                    opacity: 1.0 - Math.abs(Tumbler.displacement) / (hours.visibleItemCount / 2)
                    color: AppTheme.onSurface
                }
            }
            AppLabel {
                text: ":"
                font.pixelSize: AppTheme.fontHeadlineLarge
                color: AppTheme.onSurface
            }
            Tumbler {
                id: minutes
                objectName: "timePickerMinutes"
                model: 60
                visibleItemCount: 5
                implicitWidth: 80
                implicitHeight: 220
                Accessible.name: "分钟"
                delegate: AppLabel {
                    required property int index
                    text: (index < 10 ? "0" : "") + index
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    font.pixelSize: AppTheme.fontHeadline
                    opacity: 1.0 - Math.abs(Tumbler.displacement) / (minutes.visibleItemCount / 2)
                    color: AppTheme.onSurface
                }
            }
        }
        RowLayout {
            Layout.alignment: Qt.AlignRight
            spacing: AppTheme.spacingMedium
            OutlinedButton {
                objectName: "timePickerCancel"
                text: "取消"
                onClicked: picker.close()
            }
            FilledButton {
                objectName: "timePickerConfirm"
                text: "确定"
                onClicked: picker.confirm()
            }
        }
    }
}
