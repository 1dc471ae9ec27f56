pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import CanteenDesk

// "挂会员": search the shop's members and tap one. Rules and row texts in MemberPickerModel.
AppDialog {
    id: dialog

    required property MemberPickerModel model

    title: dialog.model.title
    maxWidth: 508
    onOpened: {
        search.forceActiveFocus()
        dialog.model.opened()
    }
    onClosed: dialog.model.close()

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
            onTapped: row => {
                const member = dialog.model.choose(row)
                if (member !== undefined)
                    dialog.answer(member)
            }
        }
    }

    buttons: [
        OutlinedButton {
            objectName: "memberPickerCancel"
            text: "取消"
            onClicked: dialog.close()
        }
    ]
}
