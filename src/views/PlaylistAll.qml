import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Verlume

// The playlist list: folder cards in the user's order.
ScreenPage {
    id: page
    objectName: "playlistAllScreen"

    actions: [
        AppBarIconButton {
            objectName: "homeAction"
            iconText: Icons.musicNote
            onClicked: playlistAllModel.goHome()
        }
    ]

    PlaylistAllModel {
        id: playlistAllModel
        objectName: "viewModel"
    }

    ListView {
        id: list
        objectName: "playlistList"
        anchors.fill: parent
        model: playlistAllModel.playlists
        delegate: ItemDelegate {
            required property int index
            required property var modelData
            objectName: "playlistRow"
            width: list.width
            height: 72
            text: modelData.name
            onClicked: playlistAllModel.openPlaylist(index)
        }
    }

    FloatingButton {
        objectName: "addPlaylistButton"
        iconText: Icons.add
        toolTipText: "プレイリストの追加"
        onClicked: playlistAllModel.addPlaylist()
    }
}
