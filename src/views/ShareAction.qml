import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Verlume.Controls
import Verlume.Screens

// The viewers' app-bar switch for sharing the page with the band's browsers. The first press
// starts sharing and shows where to follow it; the next press stops it. While it is on, the bar
// shows the switch lit, the number of followers and a button that shows the code again for a
// latecomer without stopping anything.
Row {
    id: action

    // The viewer whose page the followers see once it is the one in use.
    property QtObject viewer

    objectName: "shareAction"
    onViewerChanged: Sharing.watch(viewer)
    Component.onCompleted: Sharing.watch(viewer)

    Label {
        objectName: "shareState"
        visible: Sharing.active
        height: 48
        verticalAlignment: Text.AlignVCenter
        text: qsTr("共有中 %1").arg(Sharing.followerCount)
        color: Theme.primaryText
        font.pixelSize: 14
        font.weight: Font.Medium
    }
    AppBarIconButton {
        objectName: "shareShowCode"
        visible: Sharing.active
        iconText: "\uef6b" // qr_code
        iconColor: Theme.primaryText
        toolTipText: qsTr("コードを表示", "the code followers type")
        onClicked: shareDialog.open()
    }
    AppBarIconButton {
        objectName: "shareButton"
        iconText: Sharing.active ? "\ue308" : "\ue307" // cast_connected, cast
        iconColor: Sharing.active ? Theme.sharingOn : Theme.primaryText
        toolTipText: Sharing.active ? qsTr("共有を終了") : qsTr("ブラウザーで共有")
        onClicked: {
            if (Sharing.active)
                Sharing.stop()
            else {
                Sharing.start()
                shareDialog.open()
            }
        }
    }

    Dialog {
        id: shareDialog
        objectName: "shareDialog"
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: Math.min(360, parent ? parent.width - 32 : 360)
        modal: true
        // Darkens what is behind it as the other dialogs do, in the dark look too.
        Overlay.modal: Scrim {}
        padding: 20

        background: Rectangle {
            radius: 10
            color: Theme.surface
            border.width: 3
            border.color: Theme.accentBlue
        }

        contentItem: ColumnLayout {
            spacing: 12

            Label {
                Layout.alignment: Qt.AlignHCenter
                text: Sharing.active ? qsTr("ブラウザーで共有中") : qsTr("共有できません")
                font.pixelSize: 18
                font.weight: Font.Bold
                color: Theme.surfaceText
            }
            Label {
                objectName: "shareProblem"
                visible: !Sharing.active
                Layout.fillWidth: true
                text: Sharing.problem
                wrapMode: Text.Wrap
                color: Theme.surfaceText
            }
            Label {
                visible: Sharing.active
                Layout.fillWidth: true
                text: qsTr("同じネットワークのスマートフォンやタブレットのブラウザーで開き、コードを入力してください。", "the code followers type")
                wrapMode: Text.Wrap
                color: Theme.textPrimary
                font.pixelSize: 14
            }
            Repeater {
                model: Sharing.addresses
                TextEdit {
                    required property string modelData
                    objectName: "shareAddress"
                    Layout.alignment: Qt.AlignHCenter
                    text: modelData
                    readOnly: true
                    selectByMouse: true
                    font.pixelSize: 16
                    color: Theme.surfaceText
                }
            }
            QrCodeView {
                objectName: "shareQrCode"
                visible: Sharing.active && Sharing.addresses.length > 0
                Layout.alignment: Qt.AlignHCenter
                Layout.preferredWidth: 180
                Layout.preferredHeight: 180
                // The code rides along: scanning joins without typing.
                text: Sharing.joinUrl
            }
            Label {
                objectName: "shareCode"
                visible: Sharing.active
                Layout.alignment: Qt.AlignHCenter
                text: qsTr("コード  %1", "the code followers type").arg(Sharing.code)
                font.pixelSize: 28
                font.weight: Font.Bold
                font.letterSpacing: 2
                color: Theme.surfaceText
            }
            Label {
                visible: Sharing.active
                Layout.alignment: Qt.AlignHCenter
                text: qsTr("参加中: %n 人", "", Sharing.followerCount)
                color: Theme.textSecondary
            }
            RowLayout {
                Layout.fillWidth: true
                Button {
                    objectName: "shareNewCode"
                    // The keys stay with the pages behind: a button of a closed dialog must
                    // never keep them.
                    focusPolicy: Qt.NoFocus
                    visible: Sharing.active
                    text: qsTr("新しいコード", "the code followers type")
                    flat: true
                    onClicked: Sharing.newCode()
                }
                Item { Layout.fillWidth: true }
                Button {
                    objectName: "shareStop"
                    focusPolicy: Qt.NoFocus
                    visible: Sharing.active
                    text: qsTr("共有を終了")
                    flat: true
                    onClicked: {
                        Sharing.stop()
                        shareDialog.close()
                    }
                }
                Button {
                    objectName: "shareClose"
                    focusPolicy: Qt.NoFocus
                    text: qsTr("閉じる")
                    flat: true
                    onClicked: shareDialog.close()
                }
            }
        }
    }
}
