import QtQuick
import QtQuick.Controls
import Verlume

// The viewer: a song's chord sheet in the shared pager, on its own in its stored key, or as one
// song of a set in the set's key for it. In a set the arrows and page keys turn the pages and,
// past either end, lay out the neighbouring song in this same screen. The pages take the
// keyboard focus when the viewer opens, so the arrow keys play a whole set.
ScreenPage {
    id: page
    // The route argument of a set viewer is {songId, playlistId}; a song viewer's is the id.
    readonly property bool inSet: typeof page.argument === "object" && page.argument !== null
    objectName: inSet ? "viewPlaylistSongScreen" : "viewSongScreen"
    keyTarget: pager
    // Back from the editor: the song as saved.
    onReturnedTo: viewerModel.reload()

    // Not a plain `title:` binding: the navigator hands every page an initial title, which
    // would replace it.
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
            visible: page.inSet && text !== ""
            text: viewerModel.keyShiftText
            color: Theme.primaryText
            font.pixelSize: 20
            font.weight: Font.Medium
        },
        AppBarIconButton {
            objectName: "playlistSongsAction"
            visible: page.inSet
            iconText: Icons.folderOpen
            onClicked: viewerModel.openPlaylistSongs()
        },
        AppBarIconButton {
            objectName: "keyAction"
            visible: page.inSet
            iconText: Icons.settings
            onClicked: keyDialog.open()
        },
        AppBarIconButton {
            objectName: "homeAction"
            visible: !page.inSet
            iconText: Icons.musicNote
            onClicked: viewerModel.goHome()
        },
        AppBarIconButton {
            objectName: "editAction"
            visible: !page.inSet
            iconText: Icons.edit
            onClicked: viewerModel.edit()
        },
        ChordProSaveAction {
            objectName: "chordProAction"
            visible: !page.inSet
            suggestedName: viewerModel.chordProFileName
            enabled: viewerModel.title.length > 0
            onSaveTo: (path) => viewerModel.exportChordPro(path)
        },
        PrintAction {
            output: viewerModel.sheetOutput
        }
    ]

    ViewSongModel {
        id: viewerModel
        app: App
        objectName: "viewModel"
        argument: page.argument
        // A covered viewer reads what was stored meanwhile when it is shown again.
        active: page.shown
        sheet.windowSize: Qt.size(page.Window.width, page.Window.height)
    }

    ChordSheetPager {
        id: pager
        sheet: viewerModel.sheet
        footnote: viewerModel.nextSongNote
    }

    StackView.onActivated: pager.takeFocus()

    SongKeyDialog {
        id: keyDialog
        viewer: viewerModel
        // Back to the pages once the dialog has gone.
        onClosed: pager.takeFocus()
    }
}
