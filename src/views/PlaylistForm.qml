import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Verlume.Controls
import Verlume.Screens

// Not bound: the list's trailing parts are components loaded by ReorderableList, which Qt 6.4
// refuses for bound components; the lines marked reach this screen's ids from them.

// The playlist add and edit screens' form: the name, the button that opens the song chooser,
// and the chosen songs in a tinted box, reordered by dragging, each with its trash can.
Flickable {
    id: form

    required property var editor

    objectName: "playlistForm"
    contentWidth: width
    contentHeight: fields.implicitHeight + 32 + 88 // clear of the save button
    boundsBehavior: Flickable.StopAtBounds
    clip: true

    ScrollBar.vertical: ScrollBar {}

    ColumnLayout {
        id: fields
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 16
        spacing: 4

        Label {
            Layout.topMargin: 16
            text: qsTr("プレイリスト名")
            font.pixelSize: 14
            color: Theme.textSecondary
        }
        NameField {
            input: form.editor.nameInput
            field.objectName: "playlistNameField"
        }

        Button {
            objectName: "addSongsButton"
            flat: true
            font.capitalization: Font.MixedCase
            Material.foreground: Theme.accent
            contentItem: Row {
                spacing: 8
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: Icons.add
                    font.family: Icons.family
                    font.pixelSize: 20
                    color: Theme.accent
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: qsTr("曲の追加")
                    font.pixelSize: 14
                    color: Theme.accent
                }
            }
            onClicked: form.editor.showSongCheckList()
        }

        Rectangle {
            objectName: "chosenSongsBox"
            Layout.fillWidth: true
            Layout.preferredHeight: form.Window.height * 0.6
            color: Theme.primaryTint
            radius: 4
            clip: true

            ReorderableList {
                objectName: "chosenSongList"
                anchors.fill: parent
                model: form.editor.chosenSongs
                keyRole: "songId"
                titleRole: "songName"
                subtitleRole: "subtitle"
                iconText: Icons.musicNote
                rowObjectName: "chosenSong"
                // Only the trash can acts on a click; the box scrolls, it does not refresh.
                clickable: false
                refreshEnabled: false
                trailing: AppBarIconButton {
                    property int rowIndex: -1
                    objectName: "removeChosenSong"
                    iconText: Icons.deleteIcon
                    iconColor: Theme.textSecondary
                    onClicked: form.editor.removeSong(rowIndex) // qmllint disable unqualified
                }
            }
        }
    }
}
