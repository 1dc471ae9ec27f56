import QtQuick
import CanteenDesk

// The root of the desk: its title and one home chosen from the session: the waiting page until
// the stored session is restored, then the sign-in page or the workbench. The home changes by
// rebuilding the Loader's content, never by navigating, so the previous page goes with its whole
// screen state.
AppWindow {
    title: "禾岚记餐厅收银台"

    AppRoot { id: root }

    // The homes are loaded by address rather than declared here: a type named in this file is
    // loaded with the root, with every type it uses, so declaring the workbench here would load
    // the whole workbench before the first frame.
    Loader {
        id: home
        objectName: "home"
        anchors.fill: parent
        focus: true
        source: root.home === AppRoot.SignIn ? Qt.resolvedUrl("../features/auth/LoginPage.qml")
              : root.home === AppRoot.Workbench ? Qt.resolvedUrl("../features/pos/PosPage.qml")
              : Qt.resolvedUrl("WaitingPage.qml")
    }
}
