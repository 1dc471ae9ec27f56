pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import CanteenDesk

// "优惠券发放": pick one of the shop's coupon templates and members, then grant. Rules and row
// texts in CouponGrantSheetModel.
SheetFrame {
    id: sheet

    readonly property CouponGrantSheetModel grant: sheet.model as CouponGrantSheetModel

    title: "优惠券发放"
    trailing: sheet.grant ? sheet.grant.trailingText : ""
    confirmText: sheet.grant ? sheet.grant.confirmText : ""
    canConfirm: sheet.grant ? sheet.grant.canSubmit : false
    onAccepted: sheet.grant.confirm()
    onOpened: sheet.grant.opened()

    Connections {
        target: sheet.grant
        // A late answer may come while the sheet is already closing without its request.
        function onCloseRequested() { if (sheet.request) sheet.request.finish(true) }
    }

    AppLabel {
        text: "选择优惠券"
        font.pixelSize: AppTheme.fontSmall
        color: AppTheme.onSurfaceVariant
    }
    Item {
        Layout.fillWidth: true
        Layout.preferredHeight: 168

        BusyIndicator {
            anchors.centerIn: parent
            visible: sheet.grant ? sheet.grant.loading : false
            running: visible
        }
        AppLabel {
            anchors.centerIn: parent
            visible: sheet.grant ? sheet.grant.empty : false
            text: "本店还没有优惠券，请先在后台创建"
            color: AppTheme.onSurfaceVariant
        }
        ListView {
            id: templates
            objectName: "couponTemplates"
            anchors.fill: parent
            visible: sheet.grant ? !sheet.grant.loading && !sheet.grant.empty : false
            clip: true
            model: sheet.grant
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}
            delegate: ItemDelegate {
                id: row

                required property int index
                required property string title
                required property string subtitle
                required property bool available
                required property bool chosen

                objectName: "couponTemplate_" + index
                width: ListView.view.width
                height: 60
                enabled: available
                highlighted: chosen
                Accessible.role: Accessible.RadioButton
                Accessible.name: title + " " + subtitle
                Accessible.checked: chosen
                Accessible.description: enabled ? "" : "不可用"
                onClicked: sheet.grant.choose(index)
                background: Rectangle {
                    color: row.chosen ? AppTheme.primaryContainer : AppTheme.surface
                }
                contentItem: RowLayout {
                    spacing: AppTheme.spacingCompact
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: AppTheme.spacingMicro
                        AppLabel {
                            text: row.title
                            font.pixelSize: AppTheme.fontBodyLarge
                            font.weight: Font.Bold
                            color: row.available ? AppTheme.onSurface : AppTheme.disabledContent
                        }
                        AppLabel {
                            Layout.fillWidth: true
                            text: row.subtitle
                            elide: Text.ElideRight
                            font.pixelSize: AppTheme.fontSmall
                            color: row.available ? AppTheme.onSurfaceVariant : AppTheme.disabledContent
                        }
                    }
                    AppIcon {
                        visible: row.chosen
                        name: "check"
                        color: AppTheme.primary
                    }
                }
                Rectangle {
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    height: 1
                    visible: row.index < templates.count - 1
                    color: AppTheme.outlineVariant
                }
            }
        }
    }

    RowLayout {
        Layout.fillWidth: true
        AppLabel {
            Layout.fillWidth: true
            text: "发放给"
            font.pixelSize: AppTheme.fontSmall
            color: AppTheme.onSurfaceVariant
        }
        Button {
            objectName: "couponPickMembers"
            flat: true
            implicitHeight: AppTheme.tapSizeLarge
            text: "选择会员"
            icon.source: ""
            enabled: sheet.grant ? !sheet.grant.busy : false
            Accessible.name: text
            Accessible.description: enabled ? "" : "不可用"
            onClicked: sheet.grant.pickMembers()
            contentItem: RowLayout {
                spacing: AppTheme.spacingXSmall
                AppIcon {
                    name: "person_add"
                    size: AppTheme.iconLarge
                    color: parent.parent.enabled ? AppTheme.primary : AppTheme.disabledContent
                }
                AppLabel {
                    text: "选择会员"
                    font.pixelSize: AppTheme.fontBodyLarge
                    color: parent.parent.enabled ? AppTheme.primary : AppTheme.disabledContent
                }
            }
        }
    }
    AppLabel {
        objectName: "couponNoMembers"
        visible: sheet.grant ? sheet.grant.memberChips.length === 0 : true
        text: "还没选择会员"
        color: AppTheme.onSurfaceVariant
    }
    Flow {
        Layout.fillWidth: true
        spacing: AppTheme.spacingSmall
        visible: sheet.grant ? sheet.grant.memberChips.length > 0 : false
        Repeater {
            model: sheet.grant ? sheet.grant.memberChips : []
            delegate: MemberChip {
                required property int index
                required property var modelData
                objectName: "couponMemberChip_" + index
                text: modelData.text
                removable: sheet.grant ? !sheet.grant.busy : false
                onRemoved: sheet.grant.removeMember(modelData.memberId)
            }
        }
    }
}
