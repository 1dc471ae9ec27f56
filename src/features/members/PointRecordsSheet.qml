pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import CanteenDesk

// "积分明细": the shop's points records, filtered by kind and member, 20 a page, the next page
// loaded when the list is scrolled to its end. Rules and row texts in PointRecordsSheetModel.
SheetFrame {
    id: sheet

    readonly property PointRecordsSheetModel records: sheet.model as PointRecordsSheetModel

    title: "积分明细"
    trailing: sheet.records ? sheet.records.badge : ""
    confirmText: "完成"
    hideCancel: true
    onAccepted: sheet.request.finish(true)
    onOpened: sheet.records.opened()

    RowLayout {
        Layout.fillWidth: true
        AppLabel {
            Layout.fillWidth: true
            text: "会员"
            font.pixelSize: AppTheme.fontSmall
            color: AppTheme.onSurfaceVariant
        }
        Button {
            objectName: "pointsPickMember"
            visible: sheet.records ? !sheet.records.hasMember : true
            flat: true
            implicitHeight: AppTheme.tapSizeLarge
            text: "选择会员"
            Accessible.name: text
            onClicked: sheet.records.pickMember()
            contentItem: Row {
                spacing: AppTheme.spacingXSmall
                AppIcon { anchors.verticalCenter: parent.verticalCenter; name: "person_search"; size: AppTheme.iconLarge; color: AppTheme.primary }
                AppLabel { anchors.verticalCenter: parent.verticalCenter; text: "选择会员"; font.pixelSize: AppTheme.fontBodyLarge; color: AppTheme.primary }
            }
        }
        MemberChip {
            objectName: "pointsMemberChip"
            visible: sheet.records ? sheet.records.hasMember : false
            text: sheet.records ? sheet.records.memberName : ""
            removable: sheet.records ? !sheet.records.loading : false
            onRemoved: sheet.records.clearMember()
        }
    }

    ListView {
        objectName: "pointsFilters"
        Layout.fillWidth: true
        Layout.preferredHeight: AppTheme.tapSize
        orientation: ListView.Horizontal
        spacing: AppTheme.spacingSmall
        clip: true
        model: sheet.records ? sheet.records.filterLabels : []
        delegate: ChoiceChip {
            required property string modelData
            required property int index
            objectName: "pointsFilter_" + index
            text: modelData
            selected: sheet.records ? sheet.records.filterIndex === index : false
            enabled: sheet.records ? !sheet.records.loading : false
            onClicked: sheet.records.applyFilter(index)
        }
    }

    Item {
        Layout.fillWidth: true
        Layout.preferredHeight: 320

        BusyIndicator {
            anchors.centerIn: parent
            visible: sheet.records ? sheet.records.loading : false
            running: visible
        }
        AppLabel {
            objectName: "pointsEmpty"
            anchors.centerIn: parent
            visible: sheet.records ? sheet.records.empty : false
            text: "还没有积分流水"
            color: AppTheme.onSurfaceVariant
        }
        ListView {
            id: recordList
            objectName: "pointsRecords"
            anchors.fill: parent
            visible: sheet.records ? !sheet.records.loading && !sheet.records.empty : false
            clip: true
            model: sheet.records
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar { id: recordsBar }
            onContentYChanged: sheet.records.scrolled(contentY - originY, Math.max(0, contentHeight - height))
            delegate: Item {
                id: row

                required property int index
                required property string name
                required property string avatar
                required property string points
                required property int pointsTone
                required property string detail
                required property string createdAt
                required property string balance

                width: ListView.view.width
                implicitHeight: 72

                RowLayout {
                    anchors.fill: parent
                    anchors.leftMargin: AppTheme.spacingTiny
                    // The balance stays clear of the scroll bar, which shows while the list moves.
                    anchors.rightMargin: AppTheme.spacingTiny + recordsBar.width
                    spacing: AppTheme.spacingMedium
                    Rectangle {
                        Layout.preferredWidth: AppTheme.tapSize
                        Layout.preferredHeight: AppTheme.tapSize
                        radius: AppTheme.radiusLarge
                        color: AppTheme.primaryContainer
                        AppLabel {
                            anchors.centerIn: parent
                            text: row.avatar
                            font.pixelSize: AppTheme.fontSubtitle
                            color: AppTheme.onPrimaryContainer
                        }
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 1
                        RowLayout {
                            Layout.fillWidth: true
                            AppLabel {
                                Layout.fillWidth: true
                                text: row.name
                                elide: Text.ElideRight
                                font.pixelSize: AppTheme.fontBodyLarge
                                font.weight: Font.Bold
                                color: AppTheme.onSurface
                            }
                            AppLabel {
                                text: row.points
                                font.pixelSize: AppTheme.fontBodyLarge
                                font.weight: Font.Bold
                                color: AppTheme.toneColor(row.pointsTone)
                            }
                        }
                        AppLabel {
                            Layout.fillWidth: true
                            text: row.detail
                            elide: Text.ElideRight
                            font.pixelSize: AppTheme.fontSmall
                            color: AppTheme.onSurfaceVariant
                        }
                        AppLabel {
                            text: row.createdAt
                            font.pixelSize: AppTheme.fontCaption
                            color: AppTheme.onSurfaceVariant
                        }
                    }
                    AppLabel {
                        text: row.balance
                        font.pixelSize: AppTheme.fontSmall
                        color: AppTheme.onSurfaceVariant
                    }
                }
                Rectangle {
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    height: 1
                    visible: row.index < recordList.count - 1
                    color: AppTheme.outlineVariant
                }
            }
        }
    }
}
