import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import CanteenDesk

// The diners dialog: the number of diners and a remark, for opening a table, editing the current
// order and (remark only) opening a takeaway order.
AppDialog {
    id: dialog
    objectName: "tableOrderDialog"

    required property TableOrderDialogModel model
    // The remark field's text as typed.
    property string remarkText: dialog.model.initialRemark

    // A 40 × 40 step button of the diner count.
    component StepButton: RoundButton {
        id: step
        property string iconName
        implicitWidth: AppTheme.tapSize
        implicitHeight: AppTheme.tapSize
        radius: AppTheme.radiusSmall
        flat: true
        contentItem: AppIcon { name: step.iconName; size: AppTheme.iconLarge; color: AppTheme.primary }
        background: Rectangle { radius: AppTheme.radiusSmall; border.width: 1; border.color: AppTheme.outlineVariant }
    }

    title: dialog.model.title
    maxWidth: 388
    onDigitTyped: digit => dialog.model.typeDigit(digit)

    contentItem: ColumnLayout {
        spacing: AppTheme.spacingCompact

        AppLabel {
            visible: dialog.model.peopleShown
            text: "用餐人数"
            font.pixelSize: AppTheme.fontBody
            color: AppTheme.onSurfaceVariant
        }
        RowLayout {
            visible: dialog.model.peopleShown
            spacing: AppTheme.spacingMedium
            StepButton {
                objectName: "peopleMinus"
                iconName: "remove"
                Accessible.name: "减少人数"
                onClicked: dialog.model.decrement()
            }
            AppLabel {
                objectName: "peopleCount"
                text: dialog.model.people
                font.pixelSize: AppTheme.fontDisplaySmall
                font.weight: Font.Bold
                Layout.minimumWidth: 36
                horizontalAlignment: Text.AlignHCenter
                color: AppTheme.onSurface
            }
            StepButton {
                objectName: "peoplePlus"
                iconName: "add"
                Accessible.name: "增加人数"
                onClicked: dialog.model.increment()
            }
            AppLabel {
                Layout.fillWidth: true
                text: dialog.model.peopleHint
                elide: Text.ElideRight
                font.pixelSize: AppTheme.fontSmall
                color: AppTheme.onSurfaceVariant
            }
        }
        AppLabel {
            text: "备注"
            font.pixelSize: AppTheme.fontBody
            color: AppTheme.onSurfaceVariant
        }
        TextArea {
            objectName: "remarkField"
            // Without the diner row the remark is all there is to type: it takes the keyboard as
            // the dialog opens. (With the row, digits typed write the count; a tap goes here.)
            readonly property bool typedFirst: dialog.opened && !dialog.model.peopleShown
            onTypedFirstChanged: if (typedFirst) forceActiveFocus()
            Layout.fillWidth: true
            Layout.preferredHeight: 64
            text: dialog.model.initialRemark
            placeholderText: dialog.model.remarkHint
            Accessible.name: "备注"
            wrapMode: TextEdit.Wrap
            font.pixelSize: AppTheme.fontBodyLarge
            onTextChanged: dialog.remarkText = text
            // Tab moves on to the buttons; a remark has no use for tab characters.
            Keys.onTabPressed: event => {
                event.accepted = true
                nextItemInFocusChain(true).forceActiveFocus(Qt.TabFocusReason)
            }
        }
    }

    buttons: [
        Button {
            objectName: "tableOrderCancel"
            flat: true
            text: "取消"
            font.pixelSize: AppTheme.fontSubtitle
            Material.foreground: AppTheme.primary
            onClicked: dialog.close()
        },
        FilledButton {
            objectName: "tableOrderConfirm"
            text: dialog.model.confirmText
            implicitWidth: Math.max(96, implicitContentWidth + leftPadding + rightPadding)
            implicitHeight: AppTheme.tapSizeLarge
            onClicked: dialog.answer(dialog.model.answer(dialog.remarkText))
        }
    ]
}
