import QtQuick
import CanteenDesk

// The pickers' search field: every change goes to the model, which waits 320 ms before searching.
AppTextField {
    id: field

    required property MemberPickerModel model

    objectName: "memberSearchField"
    label: "输入昵称 / 姓名 / 手机号"
    iconName: "search"
    onTextEdited: if (field.model) field.model.text = field.text
}
