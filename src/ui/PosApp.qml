import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import CanteenDesk

// The root of the desk: title, theme, the overlay anchor of every dialog, and one home chosen
// from the session: the waiting page until the stored session is restored, then the sign-in page
// or the workbench. The home changes by rebuilding the Loader's content, never by navigating, so
// the previous page goes with its whole screen state.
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
    Material.foreground: AppTheme.onSurface

    Component.onCompleted: AppNavigatorKey.overlay = Overlay.overlay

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
    Component { id: workbench; WorkbenchFrame {} }

    SnackBarHost {}
}
