pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import CanteenDesk

// "消费卡券核销": the member's cards found by phone, one picked (with an amount for a balance
// card) and redeemed. Rules and row texts in CardChargeSheetModel.
SheetFrame {
    id: sheet

    readonly property CardChargeSheetModel cards: sheet.model as CardChargeSheetModel

    title: "消费卡券核销"
    trailing: sheet.cards ? sheet.cards.owedNote : ""
    confirmText: sheet.cards ? sheet.cards.confirmText : ""
    canConfirm: sheet.cards ? sheet.cards.canConfirm : false
    onAccepted: sheet.cards.confirm()

    onOpened: phoneField.forceActiveFocus()

    Connections {
        target: sheet.cards
        function onDone() { sheet.request.finish(true) }
    }

    AppLabel {
        text: "会员手机号"
        font.pixelSize: AppTheme.fontBody
        color: AppTheme.onSurfaceVariant
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: AppTheme.spacingSmall
        TextField {
            id: phoneField
            objectName: "cardPhone"
            Layout.fillWidth: true
            text: sheet.cards ? sheet.cards.phoneText : ""
            onTextEdited: sheet.cards.phoneText = text
            onAccepted: sheet.cards.search()
            // Enter is the field's own (a scanner gun ends each scan with it): after the field's
            // accepted(), it goes no further.
            Keys.priority: Keys.AfterItem
            Keys.onReturnPressed: event => event.accepted = true
            Keys.onEnterPressed: event => event.accepted = true
            placeholderText: "输入手机号后点查卡"
            inputMethodHints: Qt.ImhDialableCharactersOnly
            font.pixelSize: AppTheme.fontTitle
            Accessible.role: Accessible.EditableText
            Accessible.name: "会员手机号"
        }
        FilledButton {
            objectName: "cardSearch"
            Layout.preferredWidth: Math.max(88, implicitWidth)
            Layout.preferredHeight: 52
            text: "查卡"
            busy: sheet.cards ? sheet.cards.searching : false
            onClicked: sheet.cards.search()
        }
    }

    Rectangle {
        Layout.fillWidth: true
        implicitHeight: 210
        radius: AppTheme.radiusMedium
        color: AppTheme.surface
        border.color: AppTheme.outlineVariant

        AppLabel {
            objectName: "cardsEmpty"
            anchors.centerIn: parent
            visible: text.length > 0
            text: sheet.cards ? sheet.cards.emptyText : ""
            font.pixelSize: AppTheme.fontBody
            color: AppTheme.onSurfaceVariant
        }

        ListView {
            objectName: "cardsList"
            anchors.fill: parent
            anchors.margins: 1
            visible: count > 0
            clip: true
            model: sheet.cards
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}

            delegate: AbstractButton {
                id: row
                required property int index
                required property var cardId
                required property string title
                required property string subtitle
                required property bool balance
                required property bool selected

                objectName: "card_" + row.cardId
                width: ListView.view.width
                implicitHeight: AppTheme.fieldHeight
                text: row.title
                Accessible.role: Accessible.Button
                Accessible.name: row.title + " " + row.subtitle
                Accessible.onPressAction: row.clicked()
                onClicked: sheet.cards.select(row.cardId)

                background: Rectangle {
                    color: row.selected ? AppTheme.primaryTint : "transparent"
                    Rectangle {
                        visible: row.index > 0
                        anchors.top: parent.top
                        anchors.left: parent.left
                        anchors.right: parent.right
                        height: 1
                        color: AppTheme.outlineVariant
                    }
                }

                contentItem: RowLayout {
                    spacing: AppTheme.spacingMedium
                    AppIcon {
                        Layout.leftMargin: AppTheme.spacingMedium
                        name: row.balance ? "savings" : "ticket"
                        size: AppTheme.iconXLarge
                        color: row.selected ? AppTheme.primary : AppTheme.outline
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 0
                        AppLabel {
                            Layout.fillWidth: true
                            text: row.title
                            elide: Text.ElideRight
                            font.pixelSize: AppTheme.fontBodyLarge
                            font.weight: row.selected ? Font.DemiBold : Font.Normal
                            color: row.selected ? AppTheme.primary : AppTheme.onSurface
                        }
                        AppLabel {
                            Layout.fillWidth: true
                            text: row.subtitle
                            elide: Text.ElideRight
                            font.pixelSize: AppTheme.fontCaption
                            color: AppTheme.onSurfaceVariant
                        }
                    }
                }
            }
        }
    }

    AppLabel {
        visible: sheet.cards ? sheet.cards.needsAmount : false
        text: "核销金额（从积分卡余额扣）"
        font.pixelSize: AppTheme.fontBody
        color: AppTheme.onSurfaceVariant
    }

    TextField {
        id: amountField
        objectName: "cardAmount"
        visible: sheet.cards ? sheet.cards.needsAmount : false
        Layout.fillWidth: true
        text: sheet.cards ? sheet.cards.amountText : ""
        onTextEdited: sheet.cards.amountText = text
        onAccepted: if (sheet.canConfirm) sheet.cards.confirm()
        placeholderText: "0.00"
        inputMethodHints: Qt.ImhFormattedNumbersOnly
        font.pixelSize: AppTheme.fontTitle
        leftPadding: amountPrefix.implicitWidth + 12
        Accessible.role: Accessible.EditableText
        Accessible.name: "核销金额"

        AppLabel {
            id: amountPrefix
            anchors.left: parent.left
            anchors.leftMargin: AppTheme.spacingTiny
            anchors.verticalCenter: parent.verticalCenter
            text: "¥ "
            font.pixelSize: AppTheme.fontTitle
            color: AppTheme.onSurface
        }
    }

    AppLabel {
        objectName: "cardHolder"
        visible: text.length > 0
        Layout.fillWidth: true
        elide: Text.ElideRight
        text: sheet.cards ? sheet.cards.holderLine : ""
        font.pixelSize: AppTheme.fontSmall
        color: AppTheme.onSurfaceVariant
    }

    AppLabel {
        Layout.fillWidth: true
        wrapMode: Text.Wrap
        text: "提示：卡券核销后订单待收金额会立即减少，仍需点「收款」或「结账」收尾。"
        font.pixelSize: AppTheme.fontCaption
        color: AppTheme.outline
    }

    LostAnswerNotice {
        text: sheet.cards ? sheet.cards.notice : ""
    }
}
