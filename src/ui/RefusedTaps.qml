import QtQuick
import CanteenDesk

// Takes the taps that the disabled controls below its item do not take (a disabled control takes
// none) and hands the control tapped to RefusedTap, which says why where the account may not use
// it. One in a pane or a sheet serves every control in it.
TapHandler {
    id: handler
    objectName: "refusedTaps"
    onTapped: eventPoint => {
        const control = RefusedTap.disabledControlAt(handler.parent, eventPoint.scenePosition)
        if (control)
            RefusedTap.tap(control)
    }
}
