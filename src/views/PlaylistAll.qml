import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Verlume.Core
import Verlume.Controls
import Verlume.Screens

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
        active: page.shown
        app: App
        objectName: "viewModel"
    }
    // What the screens above changed (a new, renamed or deleted playlist) shows at once.
    onReturnedTo: playlistAllModel.reload()

    ReorderableList {
        objectName: "playlistList"
        anchors.fill: parent
        model: playlistAllModel.playlists
        keyRole: "playlistId"
        titleRole: "name"
        // Sets of one name show their song count and first song.
        subtitleRole: "detail"
        iconText: Icons.folder
        rowObjectName: "playlistRow"
        refreshing: playlistAllModel.refreshing
        bottomSpace: addButton.height + 2 * addButton.anchors.rightMargin
                     + SnackBarHost.occupiedHeight
        onRowClicked: (index) => playlistAllModel.openPlaylist(index)
        onRefreshRequested: playlistAllModel.refresh()
    }

    FloatingButton {
        id: addButton
        objectName: "addPlaylistButton"
        iconText: Icons.add
        toolTipText: qsTr("プレイリストの追加")
        onClicked: playlistAllModel.addPlaylist()
    }
}
