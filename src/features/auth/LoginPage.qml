import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import CanteenDesk

// The sign-in page: brand header, the form card and the version footer, centred on the brand
// colours, scrollable, at most 440 wide. It does not navigate: once signed in, the root shows the
// workbench instead of it.
Item {
    id: page
    objectName: "loginPage"

    LoginPageController { id: form }

    component BrandHeader: ColumnLayout {
        objectName: "brandHeader"
        spacing: AppTheme.spacingRoomy

        Rectangle {
            Layout.alignment: Qt.AlignHCenter
            implicitWidth: 76
            implicitHeight: 76
            radius: 38
            color: Qt.rgba(1, 1, 1, 0.18)

            AppIcon {
                anchors.centerIn: parent
                name: "storefront"
                size: 40
                color: AppTheme.onPrimary
            }
        }

        AppLabel {
            Layout.fillWidth: true
            text: "禾岚记餐厅收银台"
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            font.pixelSize: AppTheme.fontHeadlineLarge
            font.weight: Font.Bold
            color: AppTheme.onPrimary
        }
    }

    component UpdateFooter: ColumnLayout {
        id: footer
        required property LoginPageController form
        objectName: "updateFooter"
        spacing: AppTheme.spacingTiny

        AppLabel {
            objectName: "versionLine"
            Layout.fillWidth: true
            text: footer.form.versionLine
            horizontalAlignment: Text.AlignHCenter
            font.pixelSize: AppTheme.fontSmall
            color: AppTheme.onPrimary
        }

        Button {
            id: checkButton
            objectName: "checkUpdateButton"
            Layout.alignment: Qt.AlignHCenter
            flat: true
            // The title lives on the button, so a screen reader reads what the label shows.
            text: footer.form.checkButtonText
            enabled: !footer.form.checking
            Accessible.role: Accessible.Button
            Accessible.name: text
            Accessible.description: enabled ? "" : "不可用"
            onClicked: footer.form.checkForUpdate()

            contentItem: Row {
                spacing: AppTheme.spacingSmall

                AppIcon {
                    visible: !footer.form.checking
                    anchors.verticalCenter: parent.verticalCenter
                    name: "refresh"
                    size: AppTheme.iconMedium
                    color: AppTheme.onPrimary
                }
                // Made only while a check runs.
                Loader {
                    active: footer.form.checking
                    visible: active
                    anchors.verticalCenter: parent.verticalCenter
                    sourceComponent: BusyIndicator {
                        width: 18
                        height: 18
                        padding: 0
                        running: true
                        Material.accent: "white"
                    }
                }
                AppLabel {
                    objectName: "checkUpdateText"
                    anchors.verticalCenter: parent.verticalCenter
                    text: checkButton.text
                    font.pixelSize: AppTheme.fontBody
                    color: AppTheme.onPrimary
                    opacity: checkButton.enabled ? 1 : 0.8
                }
            }
        }
    }

    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            GradientStop { position: 0; color: AppTheme.primary }
            GradientStop { position: 1; color: AppTheme.onPrimaryContainer }
        }
    }

    // While offline, the red bar across the top.
    OfflineBanner {
        id: banner
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        z: 1
    }

    Flickable {
        id: flick
        anchors.top: banner.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        contentWidth: width
        contentHeight: Math.max(height, column.implicitHeight + 48)
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column
            // The page's width, which is the Flickable's: the page has it from the start, the
            // Flickable from its anchors only once complete. Bound to the Flickable, the column
            // first gave its texts a passing narrow width and they were laid out again twice.
            width: Math.min(440, page.width - 48)
            x: (page.width - width) / 2
            y: Math.max(24, (flick.height - implicitHeight) / 2)
            spacing: AppTheme.spacingXXLarge

            BrandHeader { Layout.fillWidth: true }

            // The form card.
            Pane {
                id: card
                objectName: "formCard"
                Layout.fillWidth: true
                // A Pane is a focus scope: with the card's focus set, the account field has the
                // active focus as soon as the page is in the window, so its label is laid out
                // floated from the start instead of inside the field first.
                focus: true
                padding: 28

                background: Item {
                    CardShadow {
                        anchors.fill: parent
                        radius: AppTheme.radiusLarge
                    }
                    Rectangle {
                        anchors.fill: parent
                        radius: AppTheme.radiusLarge
                        color: AppTheme.surface
                    }
                }

                ColumnLayout {
                    anchors.fill: parent
                    spacing: 18

                    AppLabel {
                        text: "账号登录"
                        font.pixelSize: AppTheme.fontHeadlineSmall
                        font.weight: Font.Bold
                        color: AppTheme.onSurface
                    }

                    AppTextField {
                        id: username
                        objectName: "usernameField"
                        Layout.fillWidth: true
                        label: "账号 / 手机号"
                        iconName: "person"
                        focus: true
                        inputMethodHints: Qt.ImhNoAutoUppercase
                        EnterKey.type: Qt.EnterKeyNext
                        onAccepted: password.forceActiveFocus()
                    }

                    AppTextField {
                        id: password
                        objectName: "passwordField"
                        Layout.fillWidth: true
                        label: "密码"
                        iconName: "lock"
                        echoMode: TextInput.Password
                        passwordCharacter: "•"
                        // The hints are distinct bits, added rather than or-ed: Qt 6.4 compiles a
                        // sum of enum values to native code but leaves `|` to the interpreter,
                        // whose first look-up in Qt's enums reads all of them (~6M instructions).
                        inputMethodHints: Qt.ImhSensitiveData + Qt.ImhNoPredictiveText + Qt.ImhNoAutoUppercase
                        EnterKey.type: Qt.EnterKeyDone
                        onAccepted: form.submit(username.text, password.text)
                    }

                    AppLabel {
                        objectName: "errorLine"
                        Layout.fillWidth: true
                        visible: form.error.length > 0
                        text: form.error
                        wrapMode: Text.Wrap
                        font.pixelSize: AppTheme.fontBody
                        color: AppTheme.error
                    }

                    FilledButton {
                        objectName: "loginButton"
                        Layout.fillWidth: true
                        Layout.preferredHeight: AppTheme.controlHeight
                        text: "登录"
                        busy: form.busy
                        onClicked: form.submit(username.text, password.text)
                    }

                    AppLabel {
                        objectName: "serverCaption"
                        Layout.fillWidth: true
                        text: form.baseUrl
                        horizontalAlignment: Text.AlignHCenter
                        elide: Text.ElideMiddle
                        font.pixelSize: AppTheme.fontCaption
                        color: AppTheme.onSurfaceVariant
                    }
                }
            }

            UpdateFooter { Layout.fillWidth: true; form: form }
        }
    }

    Component.onCompleted: username.forceActiveFocus()
}
