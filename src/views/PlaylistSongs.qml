import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Verlume.Core
import Verlume.Controls
import Verlume.Screens

// Not bound: the list's trailing parts are components loaded by ReorderableList, which Qt 6.4
// refuses for bound components; the lines marked reach this screen's ids from them.

// The songs of one playlist, kept in step with the store by the storage's change notices.
ScreenPage {
    id: page
    objectName: "playlistSongsScreen"
    // The set at a glance: the songs as a numbered list in large type, walked with the page keys.
    property bool glance: false
    keyTarget: glance ? glanceList : null

    Binding {
        target: page
        property: "title"
        value: playlistSongsModel.title
    }

    actions: [
        AppBarIconButton {
            objectName: "glanceAction"
            iconText: Icons.listNumbered
            toolTipText: page.glance ? qsTr("並べ替えの一覧に戻る") : qsTr("セットリストを大きく表示")
            onClicked: page.glance = !page.glance
        },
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
        ChordProSaveAction {
            objectName: "chordProAction"
            suggestedName: playlistSongsModel.chordProFileName
            enabled: playlistSongsModel.title.length > 0
            onSaveTo: (path) => playlistSongsModel.exportChordPro(path, AppSettings.chordSpelling)
        },
        PrintAction {
            output: playlistSongsModel.sheetOutput
        }
    ]

    PlaylistSongsModel {
        id: playlistSongsModel
        app: App
        objectName: "viewModel"
        argument: page.argument
        // A covered screen stops reloading and starts again when shown.
        active: page.shown
    }

    ReorderableList {
        objectName: "playlistSongList"
        anchors.fill: parent
        visible: !page.glance
        model: playlistSongsModel.songs
        keyRole: "songId"
        titleRole: "songName"
        subtitleRole: "subtitle"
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
                    playlistSongsModel.keyShiftsRevision // qmllint disable unqualified
                    return playlistSongsModel.keyShiftText(rowIndex)
                }
                visible: text.length > 0
                rightPadding: 4
                font.pixelSize: 16
                font.bold: true
                color: Theme.accent
            }
        }
    }

    ListView {
        id: glanceList
        objectName: "glanceList"
        anchors.fill: parent
        visible: page.glance
        clip: true
        model: page.glance ? playlistSongsModel.songs : null
        keyNavigationEnabled: false
        highlightMoveDuration: 100
        // The row in the highlight stays in view, with one row of the set around it.
        preferredHighlightBegin: 72
        preferredHighlightEnd: height - 72
        highlightRangeMode: ListView.ApplyRange

        function step(by) {
            if (count > 0)
                currentIndex = Math.max(0, Math.min(count - 1, currentIndex + by))
        }

        // A pedal sends Page Down / Page Up as often as the arrows: each moves by one song.
        Keys.onPressed: (event) => {
            switch (event.key) {
            case Qt.Key_Down: case Qt.Key_Right: case Qt.Key_PageDown:
                step(1)
                break
            case Qt.Key_Up: case Qt.Key_Left: case Qt.Key_PageUp:
                step(-1)
                break
            case Qt.Key_Return: case Qt.Key_Enter:
                if (currentIndex >= 0)
                    playlistSongsModel.openSong(currentIndex)
                break
            default:
                return
            }
            event.accepted = true
        }

        highlight: Rectangle { color: Theme.primaryTint }

        delegate: ItemDelegate {
            id: glanceRow
            required property int index
            required property string songName
            required property string artistName
            objectName: "glanceRow"
            width: glanceList.width // qmllint disable unqualified
            height: 72
            leftPadding: 24
            rightPadding: 24
            // The keys stay with the list.
            focusPolicy: Qt.NoFocus
            onClicked: {
                glanceList.currentIndex = index // qmllint disable unqualified
                playlistSongsModel.openSong(index)
            }
            contentItem: RowLayout {
                spacing: 16
                Label {
                    objectName: "glanceNumber"
                    Layout.preferredWidth: 64
                    text: (glanceRow.index + 1) + "."
                    horizontalAlignment: Text.AlignRight
                    font.pixelSize: 34
                    font.bold: true
                    color: Theme.textSecondary
                }
                // The name first: it takes what it needs, up to two thirds of the row.
                Label {
                    objectName: "glanceName"
                    Layout.maximumWidth: glanceRow.availableWidth * 0.66
                    text: glanceRow.songName
                    elide: Text.ElideRight
                    font.pixelSize: 34
                    font.bold: true
                    color: Theme.textPrimary
                }
                Label {
                    objectName: "glanceArtist"
                    Layout.fillWidth: true
                    text: glanceRow.artistName
                    elide: Text.ElideRight
                    font.pixelSize: 24
                    color: Theme.textSecondary
                }
                Label {
                    objectName: "glanceKeyShift"
                    text: {
                        playlistSongsModel.keyShiftsRevision // qmllint disable unqualified
                        return playlistSongsModel.keyShiftText(glanceRow.index)
                    }
                    font.pixelSize: 30
                    font.bold: true
                    color: Theme.accent
                }
            }
        }
    }

    Label {
        objectName: "emptySetHint"
        anchors.centerIn: parent
        width: parent.width - 48
        visible: playlistSongsModel.loadFinished && playlistSongsModel.songs.count === 0 // qmllint disable type
                 && playlistSongsModel.title.length > 0
        text: qsTr("曲がありません。右上の鉛筆から曲を追加できます。")
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        font.pixelSize: 16
        color: Theme.textSecondary
    }
}
