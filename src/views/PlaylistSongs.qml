import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Verlume

// The songs of one playlist, kept in step with the store by the screen's reload cycle.
ScreenPage {
    id: page
    objectName: "playlistSongsScreen"

    Binding {
        target: page
        property: "title"
        value: playlistSongsModel.title
    }

    actions: [
        AppBarIconButton {
            objectName: "playlistsAction"
            iconText: Icons.folder
            onClicked: playlistSongsModel.openPlaylists()
        },
        AppBarIconButton {
            objectName: "editAction"
            iconText: Icons.edit
            onClicked: playlistSongsModel.editPlaylist()
        },
        PrintAction {
            output: playlistSongsModel.sheetOutput
        }
    ]

    PlaylistSongsModel {
        id: playlistSongsModel
        objectName: "viewModel"
        argument: page.argument
        // A covered screen stops reloading and starts again when shown.
        active: page.shown
    }

    ReorderableList {
        objectName: "playlistSongList"
        anchors.fill: parent
        model: playlistSongsModel.songs
        keyRole: "songId"
        titleRole: "songName"
        subtitleRole: "artistName"
        iconText: Icons.musicNote
        rowObjectName: "playlistSongRow"
        refreshing: playlistSongsModel.refreshing
        onRowClicked: (index) => playlistSongsModel.openSong(index)
        onRefreshRequested: playlistSongsModel.refresh()
        // The song's key shift in this set, when it has one.
        trailing: Component {
            Label {
                property int rowIndex: -1
                objectName: "rowKeyShift"
                text: {
                    playlistSongsModel.keyShiftsRevision
                    return playlistSongsModel.keyShiftText(rowIndex)
                }
                visible: text.length > 0
                rightPadding: 4
                font.pixelSize: 16
                font.bold: true
                color: Theme.primary
            }
        }
    }

    Label {
        objectName: "emptySetHint"
        anchors.centerIn: parent
        width: parent.width - 48
        visible: playlistSongsModel.loadFinished && playlistSongsModel.songs.count === 0
                 && playlistSongsModel.title.length > 0
        text: "曲がありません。右上の鉛筆から曲を追加できます。"
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        font.pixelSize: 16
        color: Theme.textSecondary
    }
}
