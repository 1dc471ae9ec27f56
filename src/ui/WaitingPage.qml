import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import CanteenDesk

// What the desk shows until the stored session has been restored: the brand colour with a white
// spinner in the centre.
Rectangle {
    objectName: "waitingPage"
    color: AppTheme.primary

    BusyIndicator {
        anchors.centerIn: parent
        width: AppTheme.spinnerSize
        height: AppTheme.spinnerSize
        running: true
        Material.accent: AppTheme.onPrimary
    }
}
