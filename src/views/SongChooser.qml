import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Verlume

// The song chooser of the playlist editors: one entry per song, "name - artist". A click on an
// entry hands it to the editor, which adds it unless it is chosen already and asks the chooser
// to close either way; a click outside closes it and chooses nothing.
Dialog {
    id: chooser

    required property var editor

    objectName: "songChooser"
    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(480, parent.width - 48)
    height: Math.min(parent.height, list.contentHeight + topPadding + bottomPadding)
    modal: true
    closePolicy: Popup.CloseOnPressOutside | Popup.CloseOnEscape
    padding: 0
    topPadding: 8
    bottomPadding: 8

    contentItem: ListView {
        id: list
        objectName: "songChoiceList"
        clip: true
        model: chooser.editor.songChoices
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        delegate: ItemDelegate {
            id: entry
            required property int index
            required property var modelData
            objectName: "songChoice"
            width: ListView.view.width
            height: 48
            onClicked: chooser.editor.chooseSong(index)

            contentItem: Row {
                spacing: 16
                leftPadding: 8
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: Icons.musicNote
                    font.family: Icons.family
                    font.pixelSize: 24
                    color: "#8A000000"
                }
                Label {
                    objectName: "songChoiceText"
                    anchors.verticalCenter: parent.verticalCenter
                    width: entry.width - 80
                    text: entry.modelData.text
                    font.pixelSize: 14
                    color: "#DE000000"
                    elide: Text.ElideRight
                }
            }
            Rectangle {
                anchors.bottom: parent.bottom
                width: parent.width
                height: 1
                color: Theme.line
                visible: entry.index < list.count - 1
            }
        }
    }

    Connections {
        target: chooser.editor
        function onChooserRequested() { chooser.open() }
        function onChooserCloseRequested() { chooser.close() }
    }
}
