import QtQuick
import CanteenDesk

// The pickers' search field: every change goes to the model, which waits 320 ms before searching;
// Enter searches at once.
AppTextField {
    id: field

    required property MemberPickerModel model

    objectName: "memberSearchField"
    label: "输入昵称 / 姓名 / 手机号"
    iconName: "search"
    ownsEnter: true
    onTextEdited: if (field.model) field.model.text = field.text
    onAccepted: if (field.model) field.model.searchNow()
}
