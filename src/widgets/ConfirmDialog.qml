import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Verlume.Controls

// The yes/no question asked before a deletion (or another step that cannot be undone, with its
// own heading and question). "はい" only emits `confirmed`: leaving the screen, which also
// removes the dialog, is the caller's job. Escape is "いいえ"; a click outside does nothing.
Dialog {
    id: dialog

    Overlay.modal: Scrim {}

    property string heading: qsTr("削除")
    property string question: qsTr("本当に削除しますか？")
    // The answers' labels, for a question that is not yes or no.
    property string yesText: qsTr("はい")
    property string noText: qsTr("いいえ")

    signal confirmed()

    // Opens the dialog; the answer arrives through `confirmed`, "いいえ" just closes it.
    function showConfirmDialog() { open() }

    objectName: "confirmDialog"
    parent: Overlay.overlay
    anchors.centerIn: parent
    width: 311
    modal: true
    closePolicy: Popup.CloseOnEscape
    padding: 0
    topPadding: 0
    bottomPadding: 0

    background: Rectangle {
        radius: 10
        color: Theme.surface
        border.width: 3
        border.color: Theme.accentBlue
    }

    contentItem: ColumnLayout {
        spacing: 0

        Label {
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 24
            Layout.bottomMargin: 24
            text: dialog.heading
            font.pixelSize: 18
            font.weight: Font.Bold
            color: Theme.surfaceText
        }
        Label {
            Layout.alignment: Qt.AlignHCenter
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.maximumWidth: dialog.width - 32
            text: dialog.question
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            color: Theme.surfaceText
            font.pixelSize: 14
        }
        RowLayout {
            Layout.fillWidth: true
            Layout.topMargin: 24
            Layout.bottomMargin: 24
            spacing: 0

            Item { Layout.fillWidth: true }
            PillButton {
                objectName: "confirmNo"
                text: dialog.noText
                fillColor: Theme.surface
                outlineColor: Theme.accentBlue
                textColor: Theme.surfaceText
                onClicked: dialog.close()
            }
            Item { Layout.fillWidth: true }
            PillButton {
                objectName: "confirmYes"
                text: dialog.yesText
                fillColor: Theme.accentBlue
                outlineColor: Theme.accentBlue
                textColor: Theme.primaryText
                onClicked: dialog.confirmed()
            }
            Item { Layout.fillWidth: true }
        }
    }

    component PillButton: AbstractButton {
        id: pill
        property color fillColor
        property color outlineColor
        property color textColor

        implicitWidth: Math.max(88, contentItem.implicitWidth + 48)
        implicitHeight: 40
        font.pixelSize: 14
        contentItem: Text {
            text: pill.text
            font: pill.font
            color: pill.textColor
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }
        background: Rectangle {
            radius: height / 2
            color: pill.down ? Qt.darker(pill.fillColor, 1.08) : pill.fillColor
            border.width: 1
            border.color: pill.outlineColor
        }
    }
}
