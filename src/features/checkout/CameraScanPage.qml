import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import QtMultimedia
import CanteenDesk

// The full-screen camera page that reads the customer's payment code. Rules in CameraScanPageController.
Popup {
    id: page

    required property DialogRequest request
    required property CameraScanPageController model

    x: 0
    y: 0
    width: parent ? parent.width : 0
    height: parent ? parent.height : 0
    padding: 0
    modal: true
    closePolicy: Popup.CloseOnEscape
    background: Rectangle { color: AppTheme.media }

    onOpened: {
        page.model.setVideoSink(output.videoSink)
        page.model.start()
    }
    onClosed: if (page.model) page.model.close()
    onWidthChanged: if (page.model) page.model.setViewSize(width, height)
    onHeightChanged: if (page.model) page.model.setViewSize(width, height)
    Component.onCompleted: if (page.model) page.model.setViewSize(width, height)

    Connections {
        target: page.model
        function onAccepted(code) { page.request.finish(code) }
    }

    VideoOutput {
        id: output
        objectName: "cameraImage"
        anchors.fill: parent
        fillMode: VideoOutput.PreserveAspectCrop
        visible: page.model ? !page.model.hasError : false

        TapHandler {
            onTapped: (point) => page.model.focusAt(point.position.x, point.position.y)
        }
    }

    BusyIndicator {
        anchors.centerIn: parent
        running: page.model ? page.model.starting && !page.model.hasError : false
        Material.accent: AppTheme.onMedia
    }

    // Darkens everything but the scan window and marks its corners.
    ScanWindowOverlay {
        anchors.fill: parent
        visible: page.model ? !page.model.hasError : false
        window: page.model ? page.model.windowRect : Qt.rect(0, 0, 0, 0)
    }

    ColumnLayout {
        objectName: "cameraError"
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 420)
        visible: page.model ? page.model.hasError : false
        spacing: AppTheme.spacingCompact
        AppIcon { Layout.alignment: Qt.AlignHCenter; name: "camera_off"; size: 56; color: AppTheme.onMedia }
        AppLabel {
            Layout.alignment: Qt.AlignHCenter
            text: "摄像头打不开"
            font.pixelSize: AppTheme.fontTitle
            font.weight: Font.Bold
            color: AppTheme.onMedia
        }
        AppLabel {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: "请到系统设置里允许本应用使用相机，或改用扫码枪收款"
            font.pixelSize: AppTheme.fontBody
            color: AppTheme.outlineVariant
        }
        AppLabel {
            objectName: "cameraErrorDetail"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: page.model ? page.model.errorDetail : ""
            font.pixelSize: AppTheme.fontCaption
            color: AppTheme.outline
        }
    }

    // Top bar over a gradient that fades downwards.
    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: 72
        gradient: Gradient {
            GradientStop { position: 0; color: AppTheme.mediaScrim }
            GradientStop { position: 1; color: "transparent" }
        }
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: AppTheme.spacingSmall
            anchors.rightMargin: AppTheme.spacingSmall
            ToolButton {
                objectName: "cameraClose"
                icon.color: AppTheme.onMedia
                contentItem: AppIcon { name: "close"; color: AppTheme.onMedia }
                ToolTip.text: "关闭"
                ToolTip.visible: hovered
                Accessible.name: "关闭"
                onClicked: page.close()
            }
            AppLabel {
                Layout.fillWidth: true
                text: "扫顾客的微信付款码"
                font.pixelSize: AppTheme.fontTitleSmall
                font.weight: Font.DemiBold
                color: AppTheme.onMedia
            }
            ToolButton {
                objectName: "cameraTorch"
                enabled: page.model ? page.model.torchAvailable : false
                contentItem: AppIcon {
                    name: page.model && page.model.torchOn ? "flash_on" : "flash_off"
                    color: parent.enabled ? AppTheme.onMedia : AppTheme.onSurfaceVariant
                }
                ToolTip.text: page.model ? page.model.torchTooltip : ""
                ToolTip.visible: hovered
                Accessible.name: page.model ? page.model.torchTooltip : ""
                onClicked: page.model.toggleTorch()
            }
        }
    }

    // Tips over a gradient that fades upwards.
    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: tips.implicitHeight + 56
        gradient: Gradient {
            GradientStop { position: 0; color: "transparent" }
            GradientStop { position: 1; color: AppTheme.mediaScrim }
        }
        ColumnLayout {
            id: tips
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.margins: AppTheme.spacingXXLarge
            spacing: AppTheme.spacingXSmall
            Rectangle {
                objectName: "cameraHint"
                visible: page.model ? page.model.hint.length > 0 : false
                Layout.alignment: Qt.AlignHCenter
                implicitWidth: hintLabel.implicitWidth + 24
                implicitHeight: hintLabel.implicitHeight + 16
                radius: AppTheme.radiusSmall
                color: Qt.rgba(0.86, 0.15, 0.15, 0.88)
                AppLabel {
                    id: hintLabel
                    anchors.centerIn: parent
                    width: Math.min(implicitWidth, tips.width - 24)
                    wrapMode: Text.Wrap
                    text: page.model ? page.model.hint : ""
                    font.pixelSize: AppTheme.fontBody
                    color: AppTheme.onMedia
                }
            }
            AppLabel {
                Layout.alignment: Qt.AlignHCenter
                text: "对准顾客微信「收付款」页上方的条形码"
                font.pixelSize: AppTheme.fontBodyLarge
                font.weight: Font.Bold
                color: AppTheme.onMedia
            }
            AppLabel {
                Layout.alignment: Qt.AlignHCenter
                text: "距离 10~15 厘米，让顾客把屏幕调亮，识别更快"
                font.pixelSize: AppTheme.fontSmall
                color: AppTheme.onMediaVariant
            }
        }
    }
}
