pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import CanteenDesk

// The daily report ("日结报表"): one day's figures, turnover per order type and cashier shifts,
// stepped a day at a time. Rules and texts in DailyReportSheetModel.
SheetFrame {
    id: sheet

    readonly property DailyReportSheetModel report: sheet.model as DailyReportSheetModel

    // One three-column row: a label that takes the free width, a small grey middle text, a bold
    // right text in its tone.
    component ReportRowView: RowLayout {
        id: reportRow

        required property int index
        required property string label
        required property string middle
        required property string rightText
        required property int tone

        Layout.fillWidth: true
        spacing: AppTheme.spacingMedium

        AppLabel {
            Layout.fillWidth: true
            text: reportRow.label
            elide: Text.ElideRight
            font.pixelSize: AppTheme.fontBody
            color: AppTheme.onSurface
        }
        AppLabel {
            text: reportRow.middle
            font.pixelSize: AppTheme.fontCaption
            color: AppTheme.onSurfaceVariant
        }
        AppLabel {
            objectName: "reportRight"
            text: reportRow.rightText
            font.pixelSize: AppTheme.fontBody
            font.weight: Font.Bold
            color: AppTheme.toneColor(reportRow.tone)
        }
    }

    component SectionTitle: AppLabel {
        Layout.fillWidth: true
        Layout.topMargin: AppTheme.spacingMedium
        font.pixelSize: AppTheme.fontSmall
        font.weight: Font.Bold
        color: AppTheme.onSurfaceVariant
    }

    title: "日结报表"
    confirmText: "关闭"
    hideCancel: true
    onAccepted: sheet.request.finish(true)

    RowLayout {
        Layout.fillWidth: true
        spacing: AppTheme.spacingSmall

        // The day buttons' tips stand beside them, on the date row: over neither the title above
        // nor the figures below.
        ToolButton {
            id: prevDay
            objectName: "reportPrevDay"
            implicitWidth: AppTheme.mainButtonHeight
            implicitHeight: AppTheme.mainButtonHeight
            contentItem: AppIcon { name: "chevron_left"; color: AppTheme.primary }
            AppToolTip {
                objectName: "reportPrevDayTip"
                text: "前一天"
                visible: prevDay.hovered
                x: prevDay.width + 4
                y: (prevDay.height - height) / 2
            }
            Accessible.role: Accessible.Button
            Accessible.name: "前一天"
            onClicked: sheet.report.stepBack()
        }
        AppLabel {
            objectName: "reportDate"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: sheet.report ? sheet.report.dateText : ""
            font.pixelSize: AppTheme.fontSubtitle
            font.weight: Font.Bold
            color: AppTheme.onSurface
        }
        ToolButton {
            id: nextDay
            objectName: "reportNextDay"
            implicitWidth: AppTheme.mainButtonHeight
            implicitHeight: AppTheme.mainButtonHeight
            enabled: sheet.report ? sheet.report.canStepForward : false
            contentItem: AppIcon {
                name: "chevron_right"
                color: parent.enabled ? AppTheme.primary : AppTheme.disabledContent
            }
            AppToolTip {
                objectName: "reportNextDayTip"
                text: "后一天"
                visible: nextDay.hovered
                x: -width - 4
                y: (nextDay.height - height) / 2
            }
            Accessible.role: Accessible.Button
            Accessible.name: "后一天"
            Accessible.description: enabled ? "" : "不可用"
            onClicked: sheet.report.stepForward()
        }
    }

    Item {
        objectName: "reportSpinner"
        visible: sheet.report ? sheet.report.showSpinner : false
        Layout.fillWidth: true
        implicitHeight: 120
        BusyIndicator { anchors.centerIn: parent; running: parent.visible }
    }

    ProgressBar {
        objectName: "reportProgress"
        visible: sheet.report ? sheet.report.showProgress : false
        Layout.fillWidth: true
        indeterminate: true
    }

    ScrollView {
        id: scroller
        objectName: "reportScroll"
        visible: sheet.report ? !sheet.report.showSpinner : false
        Layout.fillWidth: true
        // All the room the window leaves the sheet, so that a day's shifts show with its figures
        // at a counter's 768 px; what does not fit scrolls.
        Layout.fillHeight: true
        Layout.preferredHeight: bodyColumn.implicitHeight
        Layout.minimumHeight: Math.min(bodyColumn.implicitHeight, 120)
        contentWidth: availableWidth
        // The scroll bar stands beside the amounts, never over them.
        rightPadding: scroller.ScrollBar.vertical.visible ? scroller.ScrollBar.vertical.width : 0
        clip: true

        // Each day opens at its top.
        readonly property string day: sheet.report ? sheet.report.dateText : ""
        onDayChanged: scroller.ScrollBar.vertical.position = 0

        ColumnLayout {
            id: bodyColumn
            width: scroller.availableWidth
            spacing: AppTheme.spacingXSmall

            AppLabel {
                objectName: "reportEmpty"
                visible: sheet.report ? !sheet.report.hasReport : false
                Layout.fillWidth: true
                Layout.topMargin: AppTheme.spacingXXLarge
                Layout.bottomMargin: AppTheme.spacingXXLarge
                horizontalAlignment: Text.AlignHCenter
                text: "暂无数据"
                font.pixelSize: AppTheme.fontBody
                color: AppTheme.onSurfaceVariant
            }

            SettlementSummaryView {
                objectName: "reportSummary"
                visible: sheet.report ? sheet.report.hasReport : false
                Layout.fillWidth: true
                rows: sheet.report ? sheet.report.summary : null
            }

            SectionTitle {
                visible: sheet.report ? sheet.report.hasOrderTypes : false
                text: "订单类型"
            }
            Repeater {
                model: sheet.report ? sheet.report.orderTypes : null
                delegate: ReportRowView {
                    objectName: "orderTypeRow-" + index
                }
            }

            SectionTitle {
                visible: sheet.report ? sheet.report.hasShifts : false
                text: "班次"
            }
            Repeater {
                model: sheet.report ? sheet.report.shifts : null
                delegate: ReportRowView {
                    objectName: "shiftRow-" + index
                }
            }
        }
    }
}
