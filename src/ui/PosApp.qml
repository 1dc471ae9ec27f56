import QtQuick
import CanteenDesk

// The root of the desk: its title and one home chosen from the session: the waiting page until
// the stored session is restored, then the sign-in page or the workbench. The home changes by
// rebuilding the Loader's content, never by navigating, so the previous page goes with its whole
// screen state.
AppWindow {
    title: "禾岚记餐厅收银台"

    AppRoot { id: root }

    Loader {
        id: home
        objectName: "home"
        anchors.fill: parent
        focus: true
        sourceComponent: root.home === AppRoot.SignIn ? signIn
                       : root.home === AppRoot.Workbench ? workbench
                       : waiting
    }

    Component { id: waiting; WaitingPage {} }
    Component { id: signIn; LoginPage {} }
    Component { id: workbench; PosPage {} }
}
