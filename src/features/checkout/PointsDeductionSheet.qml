import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import CanteenDesk

// "积分抵扣": the member's points against what the order owes; 0 cancels a deduction. Rules in
// PointsSheetModel.
SheetFrame {
    id: sheet

    readonly property PointsSheetModel points: sheet.model as PointsSheetModel

    title: "积分抵扣"
    trailing: sheet.points ? sheet.points.owedNote : ""
    confirmText: sheet.points ? sheet.points.confirmText : ""
    canConfirm: sheet.points ? sheet.points.canConfirm : false
    onAccepted: sheet.points.confirm()

    onOpened: {
        pointsField.forceActiveFocus()
        pointsField.selectAll()
    }

    Connections {
        target: sheet.points
        function onDone() { sheet.request.finish(true) }
    }

    Rectangle {
        Layout.fillWidth: true
        implicitHeight: memberColumn.implicitHeight + 24
        radius: AppTheme.radiusMedium
        color: AppTheme.primaryTint

        ColumnLayout {
            id: memberColumn
            anchors.fill: parent
            anchors.margins: AppTheme.spacingMedium
            spacing: AppTheme.spacingTiny
            AppLabel {
                objectName: "pointsMember"
                Layout.fillWidth: true
                elide: Text.ElideRight
                text: sheet.points ? sheet.points.memberName : ""
                font.pixelSize: AppTheme.fontBodyLarge
                font.weight: Font.DemiBold
                color: AppTheme.onSurface
            }
            AppLabel {
                objectName: "pointsAvailable"
                text: sheet.points ? sheet.points.availableText : ""
                font.pixelSize: AppTheme.fontBody
                color: AppTheme.onSurfaceVariant
            }
        }
    }

    AppLabel {
        text: "抵扣积分"
        font.pixelSize: AppTheme.fontBody
        color: AppTheme.onSurfaceVariant
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: AppTheme.spacingSmall
        TextField {
            id: pointsField
            objectName: "pointsField"
            Layout.fillWidth: true
            text: sheet.points ? sheet.points.pointsText : ""
            onTextEdited: sheet.points.pointsText = text
            onAccepted: if (sheet.canConfirm) sheet.points.confirm()
            placeholderText: "输入积分数量"
            inputMethodHints: Qt.ImhDigitsOnly
            validator: RegularExpressionValidator { regularExpression: /[0-9]*/ }
            font.pixelSize: AppTheme.fontHeadline
            Accessible.role: Accessible.EditableText
            Accessible.name: "抵扣积分"
        }
        OutlinedButton {
            objectName: "pointsAll"
            Layout.preferredHeight: AppTheme.controlHeight
            text: "全部"
            enabled: sheet.points ? !sheet.points.busy : false
            onClicked: sheet.points.fillAll()
        }
    }

    AppLabel {
        Layout.fillWidth: true
        wrapMode: Text.Wrap
        text: "实际可抵扣额度由门店积分比例与单笔上限决定，输入超出时会自动按上限生效；输入 0 表示取消抵扣。"
        font.pixelSize: AppTheme.fontCaption
        color: AppTheme.outline
    }

    LostAnswerNotice {
        text: sheet.points ? sheet.points.notice : ""
    }
}
