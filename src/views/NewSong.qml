import QtQuick
import QtQuick.Controls
import Verlume.Core
import Verlume.Controls
import Verlume.Screens

// The add screen: an empty form, saved by the floating button.
ScreenPage {
    id: page
    objectName: "newSongScreen"

    actions: [
        AppBarIconButton {
            objectName: "homeAction"
            iconText: Icons.musicNote
            onClicked: newSongModel.goHome()
        }
    ]

    NewSongModel {
        id: newSongModel
        app: App
        objectName: "viewModel"
    }

    SongForm {
        anchors.fill: parent
        editor: newSongModel
        minimumSourceLines: 10
    }

    FloatingButton {
        objectName: "saveButton"
        iconText: Icons.save
        onClicked: newSongModel.save()
    }
}
