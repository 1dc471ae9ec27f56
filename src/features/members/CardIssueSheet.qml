pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import CanteenDesk

// "开卡 / 充值": find the holder by phone, pick a card product, type the quantity where the card
// needs one, send the code and confirm. Rules and labels in CardIssueSheetModel.
SheetFrame {
    id: sheet

    readonly property CardIssueSheetModel issue: sheet.model as CardIssueSheetModel

    title: "开卡 / 充值"
    trailing: sheet.issue ? sheet.issue.badge : ""
    confirmText: "确认开卡"
    canConfirm: sheet.issue ? sheet.issue.confirmEnabled : false
    onAccepted: sheet.issue.confirm()
    onOpened: {
        phone.forceActiveFocus()
        sheet.issue.opened()
    }

    Connections {
        target: sheet.issue
        // A late answer may come while the sheet is already closing without its request.
        function onCloseRequested() { if (sheet.request) sheet.request.finish(true) }
    }

    // The member row: the phone field and "查会员", or the holder's chip.
    RowLayout {
        Layout.fillWidth: true
        spacing: AppTheme.spacingCompact
        visible: sheet.issue ? !sheet.issue.hasMember : true
        AppTextField {
            id: phone
            objectName: "cardIssuePhone"
            Layout.fillWidth: true
            label: "会员手机号"
            inputMethodHints: Qt.ImhDialableCharactersOnly
            text: sheet.issue ? sheet.issue.phoneText : ""
            onTextEdited: sheet.issue.phoneText = text
            ownsEnter: true
            onAccepted: if (sheet.issue.queryEnabled) sheet.issue.query()
        }
        FilledButton {
            objectName: "cardIssueQuery"
            Layout.preferredHeight: AppTheme.fieldHeight
            text: sheet.issue ? sheet.issue.queryText : "查会员"
            enabled: sheet.issue ? sheet.issue.queryEnabled : false
            onClicked: sheet.issue.query()
        }
    }
    MemberChip {
        objectName: "cardIssueMemberChip"
        visible: sheet.issue ? sheet.issue.hasMember : false
        text: sheet.issue ? sheet.issue.memberChip : ""
        iconName: "person"
        onRemoved: sheet.issue.dropMember()
    }

    // The card products.
    Item {
        Layout.fillWidth: true
        Layout.preferredHeight: 96
        visible: sheet.issue ? sheet.issue.loadingCards || sheet.issue.cardsEmpty : true
        BusyIndicator {
            anchors.centerIn: parent
            visible: sheet.issue ? sheet.issue.loadingCards : false
            running: visible
        }
        AppLabel {
            anchors.centerIn: parent
            visible: sheet.issue ? sheet.issue.cardsEmpty : false
            text: "本店暂无可发行的卡券"
            color: AppTheme.onSurfaceVariant
        }
    }
    ListView {
        objectName: "cardIssueCards"
        Layout.fillWidth: true
        Layout.preferredHeight: 168
        visible: sheet.issue ? !sheet.issue.loadingCards && !sheet.issue.cardsEmpty : false
        clip: true
        spacing: AppTheme.spacingSmall
        model: sheet.issue
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}
        delegate: AbstractButton {
            id: tile

            required property int index
            required property string name
            required property string subtitle
            required property bool picked

            objectName: "cardTile_" + index
            width: ListView.view.width
            implicitHeight: AppTheme.fieldHeight
            padding: AppTheme.spacingCompact
            Accessible.role: Accessible.RadioButton
            Accessible.name: name + " " + subtitle
            Accessible.checked: picked
            Accessible.onPressAction: tile.clicked()
            onClicked: sheet.issue.pick(index)
            background: Rectangle {
                radius: AppTheme.radiusSmall
                color: AppTheme.surface
                border.width: tile.picked ? 2 : 1
                border.color: tile.picked ? AppTheme.primary : AppTheme.outlineVariant
            }
            contentItem: RowLayout {
                spacing: AppTheme.spacingCompact
                // The tile's radio mark, drawn: the whole tile is the one control.
                Rectangle {
                    Layout.preferredWidth: 20
                    Layout.preferredHeight: 20
                    radius: 10
                    color: "transparent"
                    border.width: 2
                    border.color: tile.picked ? AppTheme.primary : AppTheme.outline
                    Rectangle {
                        anchors.centerIn: parent
                        width: 10
                        height: 10
                        radius: 5
                        visible: tile.picked
                        color: AppTheme.primary
                    }
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: AppTheme.spacingMicro
                    AppLabel {
                        text: tile.name
                        font.pixelSize: AppTheme.fontBodyLarge
                        font.weight: Font.Bold
                        color: AppTheme.onSurface
                    }
                    AppLabel {
                        Layout.fillWidth: true
                        text: tile.subtitle
                        elide: Text.ElideRight
                        font.pixelSize: AppTheme.fontSmall
                        color: AppTheme.onSurfaceVariant
                    }
                }
            }
        }
    }

    // The quantity: a note, or the field for uses or an amount.
    AppLabel {
        objectName: "cardIssueQuantityNote"
        Layout.fillWidth: true
        visible: text.length > 0
        wrapMode: Text.Wrap
        text: sheet.issue ? sheet.issue.quantityNote : ""
        color: AppTheme.onSurfaceVariant
    }
    AppTextField {
        objectName: "cardIssueQuantity"
        Layout.fillWidth: true
        visible: sheet.issue ? sheet.issue.quantityNote.length === 0 : false
        label: sheet.issue ? sheet.issue.quantityLabel : ""
        inputMethodHints: sheet.issue && sheet.issue.quantityMode === "times" ? Qt.ImhDigitsOnly : Qt.ImhFormattedNumbersOnly
        text: sheet.issue ? sheet.issue.quantityText : ""
        onTextEdited: sheet.issue.quantityText = text
    }

    // The code row.
    RowLayout {
        Layout.fillWidth: true
        spacing: AppTheme.spacingCompact
        AppTextField {
            objectName: "cardIssueCode"
            Layout.fillWidth: true
            label: "短信验证码"
            inputMethodHints: Qt.ImhDigitsOnly
            text: sheet.issue ? sheet.issue.codeText : ""
            onTextEdited: sheet.issue.codeText = text
            onAccepted: if (sheet.issue.confirmEnabled) sheet.issue.confirm()
        }
        OutlinedButton {
            objectName: "cardIssueSend"
            Layout.preferredWidth: Math.max(104, implicitWidth)
            Layout.preferredHeight: AppTheme.fieldHeight
            text: sheet.issue ? sheet.issue.sendText : "发验证码"
            enabled: sheet.issue ? sheet.issue.sendEnabled : false
            onClicked: sheet.issue.send()
        }
    }
}
