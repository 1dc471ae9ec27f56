pragma ComponentBehavior: Bound

import QtQuick

// The soft shadow of a raised card, drawn as a few widening translucent rounded rectangles behind
// it: no layer, no offscreen buffer, no shader of its own. Fill it to the card and put it below:
//
//   background: Item {
//       CardShadow { anchors.fill: parent; radius: AppTheme.radiusLarge }
//       Rectangle { anchors.fill: parent; radius: AppTheme.radiusLarge; color: "white" }
//   }
Item {
    id: shadow

    property real radius: 0
    // How far the shadow reaches beyond the card's edge, how far it falls below the card, and
    // its darkness at the edge; it fades out in even steps over the reach.
    property int spread: 18
    property real drop: 6
    property real strength: 0.12
    // Few steps with a visible share each: a frame buffer of 8 bits a channel rounds away a
    // share below about 1/255 of a step, so many faint rings would draw nothing.
    property int steps: 6

    Repeater {
        model: shadow.steps

        Rectangle {
            id: ring
            required property int index
            readonly property real reach: (ring.index + 1) * shadow.spread / shadow.steps

            x: -ring.reach
            y: -ring.reach + shadow.drop
            width: shadow.width + 2 * ring.reach
            height: shadow.height + 2 * ring.reach
            radius: shadow.radius + ring.reach
            color: Qt.rgba(0, 0, 0, shadow.strength / shadow.steps)
        }
    }
}
