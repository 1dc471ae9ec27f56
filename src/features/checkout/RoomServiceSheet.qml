import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import CanteenDesk

// "送餐到房": an occupied room and an optional remark open (or switch to) its room-service order.
// Rules in RoomServiceSheetModel.
SheetFrame {
    id: sheet

    readonly property RoomServiceSheetModel service: sheet.model as RoomServiceSheetModel

    title: "送餐到房"
    confirmText: sheet.service ? sheet.service.confirmText : ""
    canConfirm: sheet.service ? sheet.service.canConfirm : false
    onAccepted: sheet.service.confirm()

    // Enter opens the order once a room is picked (in the remark field too).
    Shortcut {
        sequences: ["Return", "Enter"]
        enabled: sheet.opened && !remarkField.activeFocus
        onActivated: if (sheet.canConfirm) sheet.service.confirm()
    }

    Connections {
        target: sheet.service
        function onDone() { sheet.request.finish(true) }
    }

    RoomList {
        rooms: sheet.service
        iconName: "room_service"
    }

    AppLabel {
        text: "备注（可选）"
        font.pixelSize: AppTheme.fontBody
        color: AppTheme.onSurfaceVariant
    }

    TextField {
        id: remarkField
        objectName: "roomServiceRemark"
        Layout.fillWidth: true
        text: sheet.service ? sheet.service.remarkText : ""
        onTextEdited: sheet.service.remarkText = text
        onAccepted: if (sheet.canConfirm) sheet.service.confirm()
        placeholderText: "如：不放辣、11:30 送达"
        font.pixelSize: AppTheme.fontBody
        Accessible.role: Accessible.EditableText
        Accessible.name: "备注（可选）"
    }

    AppLabel {
        Layout.fillWidth: true
        wrapMode: Text.Wrap
        text: "提示：送餐单记在房账上（不收现），建好后左侧点菜即可；同一房间已有进行中的送餐单会直接切换过去。"
        font.pixelSize: AppTheme.fontCaption
        color: AppTheme.outline
    }
}
