pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Verlume.Controls
import Verlume.Screens

// The song chooser of the playlist editors: one entry per song, "name - artist". A click on an
// entry hands it to the editor, which adds it unless it is chosen already and asks the chooser
// to close either way; a click outside closes it and chooses nothing. The field on top narrows
// the entries as the song list's search does.
Dialog {
    id: chooser

    Overlay.modal: Scrim {}

    required property var editor

    objectName: "songChooser"
    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(480, parent.width - 48)
    // Sized for every entry, so that narrowing the list does not make the dialog jump.
    height: Math.min(parent.height, search.implicitHeight + chooser.editor.songChoices.length * 48
                     + topPadding + bottomPadding)
    modal: true
    closePolicy: Popup.CloseOnPressOutside | Popup.CloseOnEscape
    padding: 0
    topPadding: 8
    bottomPadding: 8

    onAboutToShow: search.clear()
    onOpened: search.forceActiveFocus()

    // Built at once on purpose: the search field and the list are named by the popup's own code.
    contentItem: Column { // qmllint disable deferred-property-id
        TextField {
            id: search
            objectName: "songChoiceSearch"
            x: 16
            width: parent.width - 32
            placeholderText: qsTr("曲名・アーティスト名")
            onTextChanged: chooser.editor.songChoiceFilter.searchText = text
        }

        ListView {
            id: list
            objectName: "songChoiceList"
            width: parent.width
            height: parent.height - search.height
            clip: true
            model: chooser.editor.songChoiceFilter
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}

            delegate: ItemDelegate {
                id: entry
                required property int index
                required property string songName
                required property string artistName
                required property string subtitle
                objectName: "songChoice"
                width: ListView.view.width
                height: 48
                onClicked: chooser.editor.chooseSong(chooser.editor.songChoiceFilter.sourceRow(index))

                contentItem: Row {
                    spacing: 16
                    leftPadding: 8
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: Icons.musicNote
                        font.family: Icons.family
                        font.pixelSize: 24
                        color: Theme.textSecondary
                    }
                    Label {
                        objectName: "songChoiceText"
                        anchors.verticalCenter: parent.verticalCenter
                        width: entry.width - 80
                        // A song without an artist is its name alone; the subtitle adds what
                        // tells apart songs of one name and artist.
                        text: entry.subtitle === "" ? entry.songName
                                                    : entry.songName + " - " + entry.subtitle
                        font.pixelSize: 14
                        color: Theme.textPrimary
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
    }

    Connections {
        target: chooser.editor
        function onChooserRequested() { chooser.open() }
        function onChooserCloseRequested() { chooser.close() }
    }
}
