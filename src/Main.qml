import QtQuick
import QtQuick.Controls.Material

ApplicationWindow {
    id: window
    width: 1280
    height: 800
    visible: true
    title: "禾岚记餐厅收银台"

    Material.theme: Material.Light

    Label {
        anchors.centerIn: parent
        text: window.title
        font.pixelSize: 28
    }
}
