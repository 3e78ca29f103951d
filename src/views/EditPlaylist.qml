import QtQuick
import QtQuick.Controls
import Verlume.Core
import Verlume.Controls
import Verlume.Screens

// The playlist edit screen: the stored name and songs, saved by the floating button, or the
// whole playlist deleted after a question.
ScreenPage {
    id: page
    objectName: "editPlaylistScreen"

    // Not a plain `title:` binding: the navigator hands every page an initial title.
    Binding {
        target: page
        property: "title"
        value: editPlaylistModel.title
    }

    actions: [
        AppBarIconButton {
            objectName: "playlistSongsAction"
            iconText: Icons.folderOpen
            onClicked: editPlaylistModel.openPlaylistSongs()
        },
        AppBarIconButton {
            objectName: "deleteAction"
            iconText: Icons.deleteIcon
            onClicked: confirmDialog.open()
        }
    ]

    EditPlaylistModel {
        id: editPlaylistModel
        app: App
        objectName: "viewModel"
        argument: page.argument
    }

    PlaylistForm {
        anchors.fill: parent
        editor: editPlaylistModel
    }

    FloatingButton {
        objectName: "saveButton"
        iconText: Icons.save
        onClicked: editPlaylistModel.save()
    }

    SongChooser {
        editor: editPlaylistModel
    }

    ConfirmDialog {
        id: confirmDialog
        // The dialog's own question, said of what is deleted where a language can.
        question: qsTr("本当に削除しますか？")
        onConfirmed: {
            close()
            editPlaylistModel.deletePlaylist()
        }
    }
}
