import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Verlume.Controls
import Verlume.Screens

// The key dialog of the set viewer. It edits the viewer's key shift and capo directly
// (`viewer.keyShift`, `viewer.capo`) and offers the capo that gives the most open shapes;
// "保存" stores both and lays the song out in them, "キャンセル" puts back the stored values,
// as Escape does. A click outside does nothing.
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

    // The pickers start at the values the dialog opens with.
    onAboutToShow: {
        viewer.editingKey = true
        picker.contentY = picker.offsetOf(viewer.keyShift)
        capoPicker.contentY = capoPicker.offsetOf(viewer.capo)
    }
    onClosed: viewer.editingKey = false

    // A child rather than the contentItem, so that the named pickers inside are no reason to
    // build the popup's content ahead of its deferred parts.
    ColumnLayout {
        spacing: 16

        RowLayout {
            Layout.alignment: Qt.AlignHCenter
            spacing: 24

            ColumnLayout {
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
                        text: qsTr("キー変更: %1").arg(dialog.viewer.keyShift)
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

            // The capo, 0 (none) to 11, beside the key it is played in.
            ColumnLayout {
                spacing: 16

                KeyPicker {
                    id: capoPicker
                    objectName: "capoPicker"
                    Layout.alignment: Qt.AlignHCenter
                    Layout.preferredWidth: 100
                    Layout.preferredHeight: 150
                    from: 0
                    to: 11
                    value: dialog.viewer.capo
                    onMoved: (value) => dialog.viewer.setCapo(value)
                }
                RowLayout {
                    Layout.alignment: Qt.AlignHCenter
                    spacing: 8

                    AppBarIconButton {
                        objectName: "capoMinus"
                        iconText: Icons.remove
                        iconColor: Theme.textPrimary
                        onClicked: dialog.viewer.decreaseCapo()
                    }
                    Label {
                        objectName: "capoLabel"
                        text: qsTr("カポ: %1").arg(dialog.viewer.capo)
                        font.pixelSize: 16
                        color: Theme.textPrimary
                    }
                    AppBarIconButton {
                        objectName: "capoPlus"
                        iconText: Icons.add
                        iconColor: Theme.textPrimary
                        onClicked: dialog.viewer.increaseCapo()
                    }
                }
            }
        }

        // The suggested capo, one tap away; shown while it differs from the chosen one.
        AbstractButton {
            id: suggestion
            objectName: "capoSuggestion"
            Layout.alignment: Qt.AlignHCenter
            visible: dialog.viewer.capoSuggestionText !== ""
            enabled: dialog.viewer.suggestedCapo !== dialog.viewer.capo
            implicitWidth: contentItem.implicitWidth + 32
            implicitHeight: 36
            font.pixelSize: 14
            text: dialog.viewer.capoSuggestionText
            onClicked: dialog.viewer.takeSuggestedCapo()
            contentItem: Text {
                text: suggestion.text
                font: suggestion.font
                color: suggestion.enabled ? Theme.textPrimary : Theme.textSecondary
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
            // A chip in the theme's tint.
            background: Rectangle {
                radius: 18
                color: Theme.primaryTint
                border.width: 1
                border.color: suggestion.enabled ? Theme.accent : Theme.line
                opacity: suggestion.down ? 0.6 : 1
            }
        }
    }

    footer: RowLayout {
        spacing: 8

        Item { Layout.fillWidth: true }
        FilledButton {
            objectName: "keySave"
            text: qsTr("保存")
            fillColor: Theme.keyButton
            textColor: Theme.keyButtonText
            onClicked: dialog.viewer.saveKey()
        }
        FilledButton {
            objectName: "keyCancel"
            Layout.rightMargin: 24
            Layout.bottomMargin: 16
            text: qsTr("キャンセル")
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
        implicitWidth: Math.max(88, contentItem.implicitWidth + 32)
        implicitHeight: 40
        font.pixelSize: 14
        contentItem: Text {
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
