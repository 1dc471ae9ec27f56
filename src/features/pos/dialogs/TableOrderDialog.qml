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

    property int variant: TableOrderDialogModel.OpenTable
    property var table
    property int initialPeople: 0
    property string initialRemark: ""
    // The remark field's text as typed.
    property string remarkText: initialRemark

    TableOrderDialogModel {
        id: form
        variant: dialog.variant
        table: dialog.table
        initialPeople: dialog.initialPeople
        initialRemark: dialog.initialRemark
    }

    // A 40 × 40 step button of the diner count.
    component StepButton: RoundButton {
        id: step
        property string iconName
        implicitWidth: 40
        implicitHeight: 40
        radius: 8
        flat: true
        contentItem: AppIcon { name: step.iconName; size: 20; color: AppTheme.primary }
        background: Rectangle { radius: 8; border.width: 1; border.color: AppTheme.outlineVariant }
    }

    title: form.title
    maxWidth: 388

    contentItem: ColumnLayout {
        spacing: 10

        Label {
            visible: form.peopleShown
            text: "用餐人数"
            font.pixelSize: 14
            color: AppTheme.onSurfaceVariant
        }
        RowLayout {
            visible: form.peopleShown
            spacing: 12
            StepButton {
                objectName: "peopleMinus"
                iconName: "remove"
                Accessible.name: "减少人数"
                onClicked: form.decrement()
            }
            Label {
                objectName: "peopleCount"
                text: form.people
                font.pixelSize: 26
                font.weight: Font.Bold
                Layout.minimumWidth: 36
                horizontalAlignment: Text.AlignHCenter
                color: AppTheme.onSurface
            }
            StepButton {
                objectName: "peoplePlus"
                iconName: "add"
                Accessible.name: "增加人数"
                onClicked: form.increment()
            }
            Label {
                Layout.fillWidth: true
                text: form.peopleHint
                elide: Text.ElideRight
                font.pixelSize: 13
                color: AppTheme.onSurfaceVariant
            }
        }
        Label {
            text: "备注"
            font.pixelSize: 14
            color: AppTheme.onSurfaceVariant
        }
        TextArea {
            objectName: "remarkField"
            Layout.fillWidth: true
            Layout.preferredHeight: 64
            text: dialog.initialRemark
            placeholderText: form.remarkHint
            Accessible.name: "备注"
            wrapMode: TextEdit.Wrap
            font.pixelSize: 15
            onTextChanged: dialog.remarkText = text
        }
    }

    buttons: [
        Button {
            objectName: "tableOrderCancel"
            flat: true
            text: "取消"
            font.pixelSize: 16
            Material.foreground: AppTheme.primary
            onClicked: dialog.close()
        },
        FilledButton {
            objectName: "tableOrderConfirm"
            text: form.confirmText
            implicitWidth: Math.max(96, implicitContentWidth + leftPadding + rightPadding)
            implicitHeight: 44
            onClicked: dialog.answer(form.answer(dialog.remarkText))
        }
    ]
}
