import QtQuick
import QtQuick.Controls
import Verlume.Core
import Verlume.Controls
import Verlume.Screens

// The playlist add screen: a name and the chosen songs, saved by the floating button.
ScreenPage {
    id: page
    objectName: "newPlaylistScreen"

    actions: [
        AppBarIconButton {
            objectName: "playlistsAction"
            iconText: Icons.folder
            onClicked: newPlaylistModel.openPlaylists()
        }
    ]

    NewPlaylistModel {
        id: newPlaylistModel
        app: App
        objectName: "viewModel"
    }

    PlaylistForm {
        anchors.fill: parent
        editor: newPlaylistModel
    }

    FloatingButton {
        objectName: "saveButton"
        iconText: Icons.save
        onClicked: newPlaylistModel.save()
    }

    SongChooser {
        editor: newPlaylistModel
    }
}
