pragma ComponentBehavior: Bound

import QtQuick

// The soft shadow of a raised card, drawn as a few widening translucent rounded rectangles behind
// it: no layer, no offscreen buffer, no shader of its own. Fill it to the card and put it below:
//
//   background: Item {
//       CardShadow { anchors.fill: parent; radius: 20 }
//       Rectangle { anchors.fill: parent; radius: 20; color: "white" }
//   }
Item {
    id: shadow

    property real radius: 0
    // How far the shadow reaches beyond the card's edge, and how far down it falls.
    property int spread: 14
    property real drop: 5
    // Its darkness right at the card's edge.
    property real strength: 0.16

    Repeater {
        model: shadow.spread

        Rectangle {
            id: ring
            required property int index
            // Ring i reaches i + 1 px out; together they fade out quadratically.
            readonly property real reach: ring.index + 1
            readonly property real share: Math.pow(1 - ring.index / shadow.spread, 2)
                                          - Math.pow(1 - ring.reach / shadow.spread, 2)

            x: -ring.reach
            y: -ring.reach + shadow.drop * (1 - ring.index / shadow.spread)
            width: shadow.width + 2 * ring.reach
            height: shadow.height + 2 * ring.reach
            radius: shadow.radius + ring.reach
            color: Qt.rgba(0, 0, 0, shadow.strength * ring.share)
        }
    }
}
