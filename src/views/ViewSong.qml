import QtQuick
import QtQuick.Controls
import Verlume

// The song viewer: the song's chord sheet in its stored key, in the shared pager.
ScreenPage {
    id: page
    objectName: "viewSongScreen"
    keyTarget: pager
    // Back from the editor: the song as saved.
    onReturnedTo: viewSongModel.reload()

    // Not a plain `title:` binding: the navigator hands every page an initial title, which
    // would replace it.
    Binding {
        target: page
        property: "title"
        value: viewSongModel.title
    }

    actions: [
        ShareAction {
            viewer: viewSongModel
            onDialogClosed: pager.takeFocus()
        },
        AppBarIconButton {
            objectName: "homeAction"
            iconText: Icons.musicNote
            onClicked: viewSongModel.goHome()
        },
        AppBarIconButton {
            objectName: "editAction"
            iconText: Icons.edit
            onClicked: viewSongModel.edit()
        },
        ChordProSaveAction {
            objectName: "chordProAction"
            suggestedName: viewSongModel.chordProFileName
            enabled: viewSongModel.title.length > 0
            onSaveTo: (path) => viewSongModel.exportChordPro(path)
        },
        PrintAction {
            output: viewSongModel.sheetOutput
        }
    ]

    ViewSongModel {
        id: viewSongModel
        app: App
        objectName: "viewModel"
        argument: page.argument
        sheet.windowSize: Qt.size(page.Window.width, page.Window.height)
    }

    ChordSheetPager {
        id: pager
        sheet: viewSongModel.sheet
    }

    StackView.onActivated: pager.takeFocus()
}
