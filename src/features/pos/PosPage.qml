import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import CanteenDesk

// The cashier's workbench: the offline banner, the top bar, and the tables, dishes and current
// order side by side (a spinner in their place while the workbench loads). Every tap goes to the
// page's controller.
Item {
    id: page
    objectName: "posPage"

    PosPageController {
        id: pageController
        shown: page.visible
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        OfflineBanner {
            Layout.fillWidth: true
            onRestored: pageController.networkRestored()
        }

        TopBar {
            Layout.fillWidth: true
            holdsCount: pageController.holdsCount
            kdsTodo: pageController.kdsTodo
            takeoutWaiting: pageController.takeoutWaiting
            onRequested: (key) => pageController.trigger(key)
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            BusyIndicator {
                objectName: "workbenchSpinner"
                anchors.centerIn: parent
                visible: pageController.booting
                running: visible
            }

            // Unbound (Qt 6.4 will not load a bound component), so the linter cannot follow these ids into it.
            // qmllint disable unqualified
            Loader {
                anchors.fill: parent
                active: pageController.panesMade
                // Behind the spinner while the first load runs, yet laid out, so that the cards
                // of the answers are made then too; out of reach of taps meanwhile.
                opacity: pageController.booting ? 0 : 1
                enabled: !pageController.booting
                sourceComponent: RowLayout {
                    spacing: 0

                    TablePane {
                        Layout.fillHeight: true
                        Layout.preferredWidth: implicitWidth
                        onTableTapped: (tableId) => pageController.tapTable(tableId)
                        onPickupRequested: pageController.trigger("pickup")
                    }
                    DishPane {
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        // Notices stand over the menu, clear of the tables' and the order's buttons.
                        SnackBarLane.enabled: true
                        onAddRequested: (dishId) => pageController.tapDish(dishId)
                    }
                    OrderPane {
                        Layout.fillHeight: true
                        // Wider where the menu keeps four columns of cards beside it, so that a
                        // line's name, tag and price read whole.
                        Layout.preferredWidth: parent.width >= 1280 ? 440 : 384
                        controller: pageController
                    }
                }
            }
            // qmllint enable unqualified
        }
    }
}
