pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import CanteenDesk

// "选择会员": tick any number of members; the selection keeps tick order. Rules in
// MemberPickerModel.
AppDialog {
    id: dialog

    required property MemberPickerModel model

    // Named by it; the header below draws it with the count beside it.
    title: dialog.model ? dialog.model.title : ""
    maxWidth: 508
    onOpened: {
        search.forceActiveFocus()
        dialog.model.opened()
    }
    onClosed: dialog.model.close()

    header: RowLayout {
        spacing: AppTheme.spacingCompact
        AppLabel {
            objectName: "dialogTitle"
            Layout.fillWidth: true
            Layout.leftMargin: AppTheme.spacingXXLarge
            Layout.topMargin: AppTheme.spacingXXLarge
            text: dialog.model ? dialog.model.title : ""
            font.pixelSize: AppTheme.fontHeadlineSmall
            font.weight: Font.Bold
            color: AppTheme.onSurface
        }
        AppLabel {
            objectName: "memberPickerCount"
            Layout.rightMargin: AppTheme.spacingXXLarge
            Layout.topMargin: AppTheme.spacingXXLarge
            text: dialog.model ? dialog.model.selectedText : ""
            font.pixelSize: AppTheme.fontBody
            color: AppTheme.primary
        }
    }

    ColumnLayout {
        implicitWidth: 460
        width: parent ? parent.width : 460
        spacing: AppTheme.spacingCompact

        MemberSearchField {
            id: search
            Layout.fillWidth: true
            model: dialog.model
        }

        MemberResults {
            Layout.fillWidth: true
            // The results' own height: a layout's implicit height is its children's.
            Layout.preferredHeight: 360
            model: dialog.model
            onTapped: row => dialog.model.toggle(row)
        }
    }

    buttons: [
        OutlinedButton {
            objectName: "memberPickerCancel"
            text: "取消"
            onClicked: dialog.close()
        },
        FilledButton {
            objectName: "memberPickerConfirm"
            text: dialog.model ? dialog.model.confirmText : ""
            enabled: dialog.model ? dialog.model.canConfirm : false
            onClicked: dialog.answer(dialog.model.answer())
        }
    ]
}
