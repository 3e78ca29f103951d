import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Verlume

// The key dialog of the playlist song viewer. It edits the viewer's key shift directly
// (`viewer.keyShift`); "保存" stores it and reopens the viewer in it, "キャンセル" puts back the
// stored value, as Escape does. A click outside does nothing.
Dialog {
    id: dialog

    Overlay.modal: Scrim {}

    required property var viewer

    objectName: "songKeyDialog"
    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    closePolicy: Popup.NoAutoClose
    padding: 24

    // The picker starts at the value the dialog opens with.
    onAboutToShow: picker.contentY = picker.offsetOf(viewer.keyShift)

    contentItem: ColumnLayout {
        spacing: 16

        KeyPicker {
            id: picker
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: 100
            Layout.preferredHeight: 150
            value: dialog.viewer.keyShift
            onMoved: (value) => dialog.viewer.setKeyShift(value)
        }
        RowLayout {
            Layout.alignment: Qt.AlignHCenter
            spacing: 8

            AppBarIconButton {
                objectName: "keyMinus"
                iconText: Icons.remove
                iconColor: Theme.textPrimary
                onClicked: dialog.viewer.decreaseKey()
            }
            Label {
                objectName: "keyLabel"
                text: "キー変更: " + dialog.viewer.keyShift
                font.pixelSize: 16
                color: Theme.textPrimary
            }
            AppBarIconButton {
                objectName: "keyPlus"
                iconText: Icons.add
                iconColor: Theme.textPrimary
                onClicked: dialog.viewer.increaseKey()
            }
        }
    }

    footer: RowLayout {
        spacing: 8

        Item { Layout.fillWidth: true }
        FilledButton {
            objectName: "keySave"
            text: "保存"
            fillColor: Theme.keyButton
            textColor: Theme.keyButtonText
            onClicked: dialog.viewer.saveKey()
        }
        FilledButton {
            objectName: "keyCancel"
            Layout.rightMargin: 24
            Layout.bottomMargin: 16
            text: "キャンセル"
            fillColor: Theme.keyResetButton
            textColor: Theme.keyResetButtonText
            onClicked: dialog.viewer.cancelKey()
        }
    }

    // Escape is キャンセル, also in full screen: the open dialog comes before leaving it.
    Shortcut {
        objectName: "keyDialogEscape"
        sequence: "Escape"
        enabled: dialog.visible
        onActivated: dialog.viewer.cancelKey()
    }

    Connections {
        target: dialog.viewer
        function onKeyDialogCloseRequested() { dialog.close() }
    }

    component FilledButton: AbstractButton {
        id: button
        property color fillColor
        property color textColor

        Layout.bottomMargin: 16
        implicitWidth: Math.max(88, label.implicitWidth + 32)
        implicitHeight: 40
        font.pixelSize: 14
        contentItem: Text {
            id: label
            text: button.text
            font: button.font
            color: button.textColor
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }
        background: Rectangle {
            radius: 10
            color: button.down ? Qt.darker(button.fillColor, 1.1) : button.fillColor
        }
    }
}
