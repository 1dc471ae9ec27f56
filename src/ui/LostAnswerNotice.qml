import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import CanteenDesk

// What a sheet says after one of its writes got no business answer: the red line of its
// view-model's notice, shown only while there is one.
AppLabel {
    objectName: "lostAnswerNotice"
    Layout.fillWidth: true
    visible: text.length > 0
    wrapMode: Text.Wrap
    font.pixelSize: AppTheme.fontBody
    font.weight: Font.DemiBold
    color: AppTheme.error
}
