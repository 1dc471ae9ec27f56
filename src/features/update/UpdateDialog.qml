pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import CanteenDesk

// The update dialog: draws what its UpdateDialogModel says (stage texts, progress, buttons) and
// forwards taps. Tapping outside never closes it; the back action closes it only when the model
// allows.
AppDialog {
    id: dialog

    required property UpdateDialogModel model

    closePolicy: model && model.canClose ? Popup.CloseOnEscape : Popup.NoAutoClose
    maxWidth: 480
    topPadding: AppTheme.spacingMedium
    title: model ? model.title : ""
    iconName: "system_update"
    buttonsShown: model && model.buttons.length > 0

    Connections {
        target: dialog.model
        function onCloseRequested(result) {
            dialog.answer(result)
        }
    }

    contentItem: ColumnLayout {
        spacing: AppTheme.spacingCompact

        AppLabel {
            objectName: "updateVersionLine"
            Layout.fillWidth: true
            visible: text.length > 0
            text: dialog.model ? dialog.model.versionLine : ""
            font.pixelSize: AppTheme.fontSmall
            color: AppTheme.onSurfaceVariant
        }

        AppLabel {
            Layout.topMargin: AppTheme.spacingTiny
            visible: dialog.model && dialog.model.changelog.length > 0
            text: "更新内容"
            font.pixelSize: AppTheme.fontBodyLarge
            font.weight: Font.DemiBold
            color: AppTheme.onSurface
        }

        Flickable {
            Layout.fillWidth: true
            Layout.preferredHeight: Math.min(180, contentHeight)
            visible: dialog.model && dialog.model.changelog.length > 0
            clip: true
            contentWidth: width
            contentHeight: contentItem.childrenRect.height
            boundsBehavior: Flickable.StopAtBounds

            AppLabel {
                objectName: "updateChangelog"
                width: parent.width
                text: dialog.model ? dialog.model.changelog : ""
                wrapMode: Text.Wrap
                font.pixelSize: AppTheme.fontBody
                lineHeight: 1.3
                color: AppTheme.onSurfaceVariant
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.topMargin: AppTheme.spacingXSmall
            spacing: AppTheme.spacingXSmall
            visible: dialog.model && dialog.model.stage === UpdateDialogModel.Downloading

            ProgressBar {
                objectName: "updateProgress"
                Layout.fillWidth: true
                from: 0
                to: 1
                value: dialog.model ? dialog.model.progress : 0
                Material.accent: AppTheme.primary
            }

            AppLabel {
                objectName: "updateProgressText"
                text: dialog.model ? dialog.model.progressText : ""
                font.pixelSize: AppTheme.fontSmall
                color: AppTheme.onSurfaceVariant
            }
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.topMargin: AppTheme.spacingXSmall
            spacing: AppTheme.spacingCompact
            visible: dialog.model && dialog.model.statusText.length > 0

            BusyIndicator {
                implicitWidth: 22
                implicitHeight: 22
                padding: 0
                visible: dialog.model && dialog.model.stage === UpdateDialogModel.Verifying
                running: visible
                Material.accent: AppTheme.primary
            }

            AppLabel {
                objectName: "updateStatusText"
                Layout.fillWidth: true
                text: dialog.model ? dialog.model.statusText : ""
                wrapMode: Text.Wrap
                font.pixelSize: AppTheme.fontBody
                color: AppTheme.onSurface
            }
        }

        AppLabel {
            objectName: "updateErrorText"
            Layout.fillWidth: true
            Layout.topMargin: AppTheme.spacingXSmall
            visible: text.length > 0
            text: dialog.model ? dialog.model.errorText : ""
            wrapMode: Text.Wrap
            font.pixelSize: AppTheme.fontBody
            color: AppTheme.error
        }

        AppLabel {
            objectName: "updateForceNotice"
            Layout.fillWidth: true
            visible: text.length > 0
            text: dialog.model ? dialog.model.forceNotice : ""
            wrapMode: Text.Wrap
            font.pixelSize: AppTheme.fontSmall
            color: AppTheme.error
        }
    }

    // The main action (filled) comes last in the model's list.
    buttons: [
        Repeater {
            model: dialog.model ? dialog.model.buttons : []

            delegate: OutlinedButton {
                required property var modelData
                visible: !modelData.filled
                objectName: "updateButton_" + modelData.text
                text: modelData.text
                tone: AppTheme.onSurfaceVariant
                onClicked: dialog.model.triggerAction(modelData.action)
            }
        },
        Repeater {
            model: dialog.model ? dialog.model.buttons : []

            delegate: FilledButton {
                required property var modelData
                visible: modelData.filled
                objectName: "updateButton_" + modelData.text
                text: modelData.text
                onClicked: dialog.model.triggerAction(modelData.action)
            }
        }
    ]
}
