import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Verlume

// The song list: cards in the user's order, dragged by their handles into a new order.
ScreenPage {
    id: page
    objectName: "homeScreen"

    actions: [
        AppBarIconButton {
            objectName: "playlistsAction"
            iconText: Icons.folder
            onClicked: homeModel.openPlaylists()
        }
    ]

    HomeModel {
        id: homeModel
        objectName: "viewModel"
    }

    ReorderableList {
        objectName: "songList"
        anchors.fill: parent
        model: homeModel.songs
        keyRole: "songId"
        titleRole: "songName"
        subtitleRole: "artistName"
        iconText: Icons.musicNote
        rowObjectName: "songRow"
        refreshing: homeModel.refreshing
        // The add button and its margins, so that it never covers the last row's handle.
        bottomSpace: addButton.height + 2 * addButton.anchors.rightMargin
                     + SnackBarHost.occupiedHeight
        onRowClicked: (index) => homeModel.openSong(index)
        onRefreshRequested: homeModel.refresh()
    }

    FloatingButton {
        id: addButton
        objectName: "addSongButton"
        iconText: Icons.add
        toolTipText: "曲の追加"
        onClicked: homeModel.addSong()
    }
}
