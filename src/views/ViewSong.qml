pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Verlume.Core
import Verlume.Sheet
import Verlume.Controls
import Verlume.Screens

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
        },
        // The key numbers and numerals count from; a guessed one says so and can be set.
        ToolButton {
            objectName: "shownKeyButton"
            visible: (AppSettings.chordNotation === 1 || AppSettings.chordNotation === 2)
                     && viewerModel.sheet.shapeKey !== ""
            text: viewerModel.sheet.keyGuessed
                  ? qsTr("キー: %1（推定）").arg(viewerModel.sheet.shapeKey)
                  : qsTr("キー: %1").arg(viewerModel.sheet.shapeKey)
            font.capitalization: Font.MixedCase
            Material.foreground: Theme.primaryText
            onClicked: keyMenu.open()

            Menu {
                id: keyMenu
                objectName: "shownKeyMenu"
                y: parent.height
                Repeater {
                    model: ["C", "Db", "D", "Eb", "E", "F", "F#", "G", "Ab", "A", "Bb", "B",
                            "Cm", "C#m", "Dm", "Ebm", "Em", "Fm", "F#m", "Gm", "G#m", "Am", "Bbm", "Bm"]
                    MenuItem {
                        required property string modelData
                        text: modelData
                        checkable: true
                        checked: viewerModel.sheet.shapeKey === modelData
                        onTriggered: viewerModel.setShownKey(modelData)
                    }
                }
            }
        },
        AppBarIconButton {
            objectName: "chordDiagramsAction"
            iconText: "\ue8f0" // view_module: the diagrams
            // Dimmed while the strip is hidden.
            opacity: AppSettings.chordDiagrams ? 1 : 0.55
            toolTipText: qsTr("コードダイアグラム")
            onClicked: AppSettings.toggleChordDiagrams()
        },
        ViewerMenu {}
    ]

    ViewSongModel {
        id: viewerModel
        app: App
        objectName: "viewModel"
        argument: page.argument
        // A covered viewer reads what was stored meanwhile when it is shown again.
        active: page.shown
        // The diagrams take their height from the pages' room. Qt 6.4's qmllint knows no
        // QSizeF property.
        sheet.windowSize: Qt.size(page.Window.width, page.Window.height - diagrams.height) // qmllint disable type
        sheet.notation: AppSettings.chordNotation
        sheet.soundingChords: AppSettings.soundingChords
    }

    ChordDiagramsBar {
        id: diagrams
        width: parent.width
        sheet: viewerModel.sheet
    }

    ChordSheetPager {
        id: pager
        sheet: viewerModel.sheet
        footnote: viewerModel.nextSongNote
        topInset: diagrams.height
    }

    // The shown viewer only; a covered one follows the setting anyway.
    Shortcut {
        objectName: "chordDiagramsShortcut"
        sequence: "Ctrl+G"
        enabled: pager.visible
        onActivated: AppSettings.toggleChordDiagrams()
    }

    SongKeyDialog {
        id: keyDialog
        viewer: viewerModel
    }
}
