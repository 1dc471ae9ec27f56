pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import CanteenDesk

// One line of the order: name with its status tag, options, set-meal contents, price and amount,
// then its buttons. Its texts are plain Texts, which Qt Quick leaves out of the accessibility tree:
// each says what it shows, as a Label does.
Item {
    id: row

    required property PosPageController controller
    // The order pane's busy flag and the same as the pane shows it: the buttons that wait act by
    // the one and are greyed by the other.
    property bool busy: false
    property bool busyShown: false
    required property var itemId
    required property string name
    required property bool cancelled
    required property string statusTag
    required property int statusTone
    required property string specText
    required property var comboLines
    required property string priceLine
    required property string amountText
    required property bool stepperShown
    required property string quantityText
    required property var minus
    required property var plus
    required property string trailing
    required property var remove
    required property var reprint
    required property bool returnShown
    required property var giveBack
    required property int index

    objectName: "order-line-" + itemId
    implicitHeight: content.implicitHeight + 10

    readonly property color tagColor: AppTheme.toneColor(statusTone)

    Rectangle {
        visible: row.index > 0
        width: parent.width
        height: 1
        color: AppTheme.outlineVariant
    }

    RowLayout {
        id: content
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        anchors.leftMargin: AppTheme.spacingCompact
        anchors.rightMargin: AppTheme.spacingSmall
        spacing: AppTheme.spacingSmall

        ColumnLayout {
            Layout.fillWidth: true
            spacing: AppTheme.spacingMicro
            // The status tag follows the name, or goes under it where the pane is too narrow for
            // both; the name gives way first and the tag is never cut.
            Flow {
                id: nameFlow
                Layout.fillWidth: true
                spacing: AppTheme.spacingXSmall
                CardLabel {
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                    id: nameText
                    width: Math.min(implicitWidth, nameFlow.width)
                    text: row.name
                    elide: Text.ElideRight
                    font.weight: Font.Bold
                    font.strikeout: row.cancelled
                    color: row.cancelled ? AppTheme.outline : AppTheme.onSurface
                }
                // Made only for a line that has a tag (most have none), as are the option text and
                // the buttons of a line sent to the kitchen: a new line is made in one go.
                Repeater {
                    model: row.statusTag.length > 0 ? 1 : 0
                    Item {
                        width: tag.width
                        height: nameText.height
                        Rectangle {
                            id: tag
                            objectName: "line-tag-" + row.itemId
                            anchors.verticalCenter: parent.verticalCenter
                            width: statusText.implicitWidth + 8
                            height: 16
                            radius: 3
                            color: Qt.rgba(row.tagColor.r, row.tagColor.g, row.tagColor.b, 0.14)
                            CardLabel {
                                Accessible.role: Accessible.StaticText
                                Accessible.name: text
                                id: statusText
                                anchors.centerIn: parent
                                text: row.statusTag
                                font.pixelSize: AppTheme.fontMicro
                                color: row.tagColor
                            }
                        }
                    }
                }
            }
            // Every text of the column gives way (elided or wrapped), so a long set meal never
            // pushes the line's buttons out of the pane.
            Repeater {
                model: row.specText.length > 0 ? 1 : 0
                CardLabel {
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                    Layout.fillWidth: true
                    elide: Text.ElideRight
                    text: row.specText
                    font.pixelSize: AppTheme.fontCaption
                    color: AppTheme.primary
                }
            }
            Repeater {
                model: row.comboLines
                CardLabel {
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                    required property string modelData
                    Layout.fillWidth: true
                    wrapMode: Text.Wrap
                    text: modelData
                    font.pixelSize: AppTheme.fontTiny
                    color: AppTheme.onSurfaceVariant
                }
            }
            // The price with its extra fee is read whole: it wraps rather than lose its end.
            CardLabel {
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                objectName: "line-price-" + row.itemId
                Layout.fillWidth: true
                wrapMode: Text.Wrap
                text: row.priceLine
                font.pixelSize: AppTheme.fontCaption
                color: AppTheme.onSurfaceVariant
            }
        }

        CardLabel {
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            objectName: "line-amount-" + row.itemId
            // Narrower than the usual 78 px box, scaling down to fit: the name keeps some room
            // beside four 40 px high buttons in the 384 px pane.
            Layout.preferredWidth: 64
            horizontalAlignment: Text.AlignRight
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: AppTheme.fontFitMinimum
            text: row.amountText
            font.pixelSize: AppTheme.fontBody
            font.weight: Font.DemiBold
            color: row.cancelled ? AppTheme.outline : AppTheme.onSurface
        }

        // The stepper is one unit, "−", the quantity and "+" close together.
        RowLayout {
            visible: row.stepperShown
            spacing: AppTheme.spacingMicro
            SquareButton {
                objectName: "line-minus-" + row.itemId
                spec: row.minus
                busy: row.busy
                busyShown: row.busyShown
                iconName: "remove"
                label: "减一份 " + row.name
                onActivated: row.controller.changeQuantity(row.itemId, -1)
            }
            AppLabel {
                text: row.quantityText
                font.pixelSize: AppTheme.fontBody
                horizontalAlignment: Text.AlignHCenter
                Layout.minimumWidth: 18
            }
            SquareButton {
                objectName: "line-plus-" + row.itemId
                spec: row.plus
                busy: row.busy
                busyShown: row.busyShown
                iconName: "add"
                label: "加一份 " + row.name
                onActivated: row.controller.changeQuantity(row.itemId, 1)
            }
        }
        SquareButton {
            objectName: "line-remove-" + row.itemId
            visible: row.trailing === "delete"
            spec: row.remove
            busy: row.busy
            busyShown: row.busyShown
            iconName: "delete"
            label: "删除 " + row.name
            tone: AppTheme.error
            onActivated: row.controller.removeItem(row.itemId)
        }
        Repeater {
            model: row.trailing === "reprint" ? 1 : 0
            SquareButton {
                objectName: "line-reprint-" + row.itemId
                spec: row.reprint
                busy: row.busy
                busyShown: row.busyShown
                iconName: "print"
                label: "补打厨单 " + row.name
                onActivated: row.controller.reprintKitchenItem(row.itemId)
            }
        }
        Repeater {
            model: row.trailing === "reprint" && row.returnShown ? 1 : 0
            SquareButton {
                objectName: "line-return-" + row.itemId
                spec: row.giveBack
                busy: row.busy
                busyShown: row.busyShown
                iconName: "close"
                label: "退菜 " + row.name
                tone: AppTheme.error
                onActivated: row.controller.cancelItem(row.itemId)
            }
        }
        // The gap where a line has no button.
        Item {
            visible: row.trailing === "" || (row.trailing === "reprint" && !row.returnShown)
            implicitWidth: 36
            implicitHeight: AppTheme.tapSize
        }
    }
}
