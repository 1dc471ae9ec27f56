pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import CanteenDesk

// The update dialog: draws what its UpdateDialogModel says (stage texts, progress, buttons) and
// forwards taps. Tapping outside never closes it; the back action closes it only when the model
// allows.
Dialog {
    id: dialog

    property DialogRequest request
    property UpdateDialogModel model

    modal: true
    closePolicy: model && model.canClose ? Popup.CloseOnEscape : Popup.NoAutoClose
    anchors.centerIn: parent
    width: Math.min(480, parent ? parent.width - 48 : 480)
    topPadding: 12
    leftPadding: 24
    rightPadding: 24
    bottomPadding: 8

    Connections {
        target: dialog.model
        function onCloseRequested(result) {
            if (dialog.request)
                dialog.request.finish(result)
            else
                dialog.close()
        }
    }

    background: Rectangle {
        radius: AppTheme.radiusExtraLarge
        color: AppTheme.surface
    }

    header: RowLayout {
        spacing: 10

        Item { implicitWidth: 14 }

        AppIcon {
            Layout.topMargin: 24
            name: "system_update"
            color: AppTheme.primary
            size: 26
        }

        Label {
            objectName: "updateTitle"
            Layout.fillWidth: true
            Layout.topMargin: 24
            Layout.rightMargin: 24
            text: dialog.model ? dialog.model.title : ""
            wrapMode: Text.Wrap
            font.pixelSize: 20
            font.weight: Font.Bold
            color: AppTheme.onSurface
        }
    }

    contentItem: ColumnLayout {
        spacing: 10

        Label {
            objectName: "updateVersionLine"
            Layout.fillWidth: true
            visible: text.length > 0
            text: dialog.model ? dialog.model.versionLine : ""
            font.pixelSize: 13
            color: AppTheme.onSurfaceVariant
        }

        Label {
            Layout.topMargin: 4
            visible: dialog.model && dialog.model.changelog.length > 0
            text: "更新内容"
            font.pixelSize: 15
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

            Label {
                objectName: "updateChangelog"
                width: parent.width
                text: dialog.model ? dialog.model.changelog : ""
                wrapMode: Text.Wrap
                font.pixelSize: 14
                lineHeight: 1.3
                color: AppTheme.onSurfaceVariant
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.topMargin: 6
            spacing: 6
            visible: dialog.model && dialog.model.stage === UpdateDialogModel.Downloading

            ProgressBar {
                objectName: "updateProgress"
                Layout.fillWidth: true
                from: 0
                to: 1
                value: dialog.model ? dialog.model.progress : 0
                Material.accent: AppTheme.primary
            }

            Label {
                objectName: "updateProgressText"
                text: dialog.model ? dialog.model.progressText : ""
                font.pixelSize: 13
                color: AppTheme.onSurfaceVariant
            }
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.topMargin: 6
            spacing: 10
            visible: dialog.model && dialog.model.statusText.length > 0

            BusyIndicator {
                implicitWidth: 22
                implicitHeight: 22
                padding: 0
                visible: dialog.model && dialog.model.stage === UpdateDialogModel.Verifying
                running: visible
                Material.accent: AppTheme.primary
            }

            Label {
                objectName: "updateStatusText"
                Layout.fillWidth: true
                text: dialog.model ? dialog.model.statusText : ""
                wrapMode: Text.Wrap
                font.pixelSize: 14
                color: AppTheme.onSurface
            }
        }

        Label {
            objectName: "updateErrorText"
            Layout.fillWidth: true
            Layout.topMargin: 6
            visible: text.length > 0
            text: dialog.model ? dialog.model.errorText : ""
            wrapMode: Text.Wrap
            font.pixelSize: 14
            color: AppTheme.error
        }

        Label {
            objectName: "updateForceNotice"
            Layout.fillWidth: true
            visible: text.length > 0
            text: dialog.model ? dialog.model.forceNotice : ""
            wrapMode: Text.Wrap
            font.pixelSize: 13
            color: AppTheme.error
        }
    }

    footer: Control {
        leftPadding: 24
        rightPadding: 24
        topPadding: 8
        bottomPadding: 20
        visible: dialog.model && dialog.model.buttons.length > 0

        // The main action (filled) comes last in the model's list.
        contentItem: RowLayout {
            spacing: 12

            Item { Layout.fillWidth: true }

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
            }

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
        }
    }
}
