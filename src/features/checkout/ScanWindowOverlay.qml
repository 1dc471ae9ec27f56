import QtQuick
import QtQuick.Shapes
import CanteenDesk

// The dark veil of the camera page with the scan window cut out (rounded corners, radius 12), a
// white edge and teal corner marks. Drawn anew only when the window changes.
Item {
    id: overlay

    property rect window

    readonly property real r: 12
    readonly property real mark: 22

    Shape {
        anchors.fill: parent
        ShapePath {
            fillColor: Qt.rgba(0, 0, 0, 0.62)
            strokeColor: "transparent"
            fillRule: ShapePath.OddEvenFill
            PathSvg {
                path: {
                    const w = overlay.width, h = overlay.height
                    const x = overlay.window.x, y = overlay.window.y
                    const ww = overlay.window.width, wh = overlay.window.height, r = overlay.r
                    return "M0 0H" + w + "V" + h + "H0Z"
                        + "M" + (x + r) + " " + y + "H" + (x + ww - r)
                        + "A" + r + " " + r + " 0 0 1 " + (x + ww) + " " + (y + r)
                        + "V" + (y + wh - r)
                        + "A" + r + " " + r + " 0 0 1 " + (x + ww - r) + " " + (y + wh)
                        + "H" + (x + r)
                        + "A" + r + " " + r + " 0 0 1 " + x + " " + (y + wh - r)
                        + "V" + (y + r)
                        + "A" + r + " " + r + " 0 0 1 " + (x + r) + " " + y + "Z"
                }
            }
        }
    }

    Rectangle {
        x: overlay.window.x
        y: overlay.window.y
        width: overlay.window.width
        height: overlay.window.height
        radius: overlay.r
        color: "transparent"
        border.width: 2
        border.color: Qt.rgba(1, 1, 1, 0.9)
    }

    Shape {
        anchors.fill: parent
        ShapePath {
            strokeColor: AppTheme.primary
            strokeWidth: 4
            capStyle: ShapePath.RoundCap
            fillColor: "transparent"
            PathSvg {
                path: {
                    const x = overlay.window.x, y = overlay.window.y
                    const x2 = x + overlay.window.width, y2 = y + overlay.window.height, m = overlay.mark
                    return "M" + x + " " + (y + m) + "V" + y + "H" + (x + m)
                        + "M" + (x2 - m) + " " + y + "H" + x2 + "V" + (y + m)
                        + "M" + x2 + " " + (y2 - m) + "V" + y2 + "H" + (x2 - m)
                        + "M" + (x + m) + " " + y2 + "H" + x + "V" + (y2 - m)
                }
            }
        }
    }
}
