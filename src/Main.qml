import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import CanteenDesk

ApplicationWindow {
    id: window
    width: 1280
    height: 800
    visible: true
    title: "禾岚记餐厅收银台"
    color: AppTheme.background

    Material.theme: Material.Light
    Material.primary: AppTheme.primary
    Material.accent: AppTheme.primary

    Component.onCompleted: AppNavigatorKey.overlay = Overlay.overlay

    Label {
        anchors.centerIn: parent
        text: window.title
        font.pixelSize: 28
    }

    SnackBarHost {}
}
