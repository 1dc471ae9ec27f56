pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Controls.Material.impl

// A raised Material button, drawn as the style draws it, whose shadow is made once. The style's own
// button makes its shadow (a layer and its effect) anew each time it is enabled again; a button that
// follows the workbench's busy flag goes off and on with every write slower than the busy delay, and
// making that shadow was a good part of the frame that shows the tap's line. Here a disabled button
// hides its enabled look, shadow and all, and shows the style's disabled background over it instead.
// Not for a checkable button: the style's check bar is not drawn.
Button {
    id: control

    // Qt names a button by its text only when its accessibility is on as the text is set: a screen
    // reader started later would read it without a name.
    Accessible.name: text

    background: Item {
        implicitWidth: 64
        implicitHeight: control.Material.buttonHeight

        Rectangle {
            anchors.fill: parent
            visible: control.enabled
            radius: 2
            color: control.highlighted ? (control.checked ? control.Material.highlightedCheckedButtonColor
                                                          : control.Material.highlightedButtonColor)
                                       : control.Material.buttonColor

            // As the style's: none for a transparent button (a flat one). Nor with the software
            // renderer, which cannot draw the shadow's effect: there the layer showed nothing of the
            // button at all, and was drawn again with every frame.
            layer.enabled: control.Material.buttonColor.a > 0 && GraphicsInfo.api !== GraphicsInfo.Software
            layer.effect: ElevationEffect {
                elevation: control.Material.elevation
            }

            Ripple {
                clipRadius: 2
                width: parent.width
                height: parent.height
                pressed: control.pressed
                anchor: control
                active: control.enabled && (control.down || control.visualFocus || control.hovered)
                color: control.flat && control.highlighted ? control.Material.highlightedRippleColor
                                                           : control.Material.rippleColor
            }
        }

        Rectangle {
            anchors.fill: parent
            visible: !control.enabled
            radius: 2
            color: control.Material.buttonDisabledColor
        }
    }
}
