import QtQuick
import QtQuick.Controls
import Verlume

// The playlist song viewer: one song of a playlist as pages, in the playlist's key for it, in the
// shared pager. The arrows turn the pages and, past either end, open the neighbouring song. The
// pages take the keyboard focus when the viewer opens, so the arrow keys play a whole set.
ScreenPage {
    id: page
    objectName: "viewPlaylistSongScreen"
    keyTarget: pager

    Binding {
        target: page
        property: "title"
        value: viewerModel.title
    }

    actions: [
        ShareAction {
            viewer: viewerModel
            onDialogClosed: pager.takeFocus()
        },
        Label {
            objectName: "keyShiftLabel"
            height: 48
            rightPadding: 8
            verticalAlignment: Text.AlignVCenter
            visible: text !== ""
            text: viewerModel.keyShiftText
            color: Theme.primaryText
            font.pixelSize: 20
            font.weight: Font.Medium
        },
        AppBarIconButton {
            objectName: "playlistSongsAction"
            iconText: Icons.folderOpen
            onClicked: viewerModel.openPlaylistSongs()
        },
        AppBarIconButton {
            objectName: "keyAction"
            iconText: Icons.settings
            onClicked: keyDialog.open()
        },
        PrintAction {
            output: viewerModel.sheetOutput
        }
    ]

    ViewPlaylistSongModel {
        id: viewerModel
        app: App
        objectName: "viewModel"
        argument: page.argument
        sheet.windowSize: Qt.size(page.Window.width, page.Window.height)
    }

    ChordSheetPager {
        id: pager
        sheet: viewerModel.sheet
        footnote: viewerModel.nextSongNote
    }

    // Every new viewer, also after a song change, holds the keys from the start.
    StackView.onActivated: pager.takeFocus()

    SongKeyDialog {
        id: keyDialog
        viewer: viewerModel
        // Back to the pages once the dialog has gone.
        onClosed: pager.takeFocus()
    }
}
