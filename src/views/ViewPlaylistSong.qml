import QtQuick
import QtQuick.Controls
import Verlume

// The playlist song viewer: one song of a playlist as pages, in the playlist's key for it. The
// arrows turn the pages and, past either end, open the neighbouring song. The page area takes
// the keyboard focus when the viewer opens, so the arrow keys play a whole set.
ScreenPage {
    id: page
    objectName: "viewPlaylistSongScreen"

    Binding {
        target: page
        property: "title"
        value: viewerModel.title
    }

    actions: [
        AppBarIconButton {
            objectName: "playlistSongsAction"
            iconText: Icons.folderOpen
            onClicked: viewerModel.openPlaylistSongs()
        },
        AppBarIconButton {
            objectName: "keyAction"
            iconText: Icons.settings
            onClicked: keyDialog.open()
        }
    ]

    ViewPlaylistSongModel {
        id: viewerModel
        objectName: "viewModel"
        argument: page.argument
        windowSize: Qt.size(page.Window.width, page.Window.height)

        onTurnRequested: (index) => {
            turnAnimation.stop()
            turnAnimation.to = pageView.originX + index * pageView.width
            turnAnimation.start()
        }
    }

    // Every new viewer, also after a song change, holds the keys from the start.
    StackView.onActivated: pageArea.forceActiveFocus()

    FocusScope {
        id: body
        objectName: "viewerBody"
        width: parent.width
        height: page.Window.height - Theme.appBarHeight

        Keys.onPressed: (event) => {
            if (event.key === Qt.Key_Left) {
                viewerModel.setPrev()
                event.accepted = true
            } else if (event.key === Qt.Key_Right) {
                viewerModel.setNext()
                event.accepted = true
            }
        }

        Column {
            width: parent.width

            Item {
                id: pageArea
                objectName: "pageArea"
                width: parent.width
                height: page.Window.height - Theme.appBarHeight - 70
                focus: true

                ListView {
                    id: pageView
                    objectName: "pageView"
                    anchors.fill: parent
                    clip: true
                    orientation: ListView.Horizontal
                    snapMode: ListView.SnapOneItem
                    highlightRangeMode: ListView.StrictlyEnforceRange
                    boundsBehavior: Flickable.StopAtBounds
                    keyNavigationEnabled: false
                    model: viewerModel.pages

                    delegate: ChordSheetPageView {
                        required property var modelData
                        objectName: "chordPage"
                        width: pageView.width
                        height: pageView.height
                        page: modelData
                    }

                    onContentXChanged: {
                        if (width > 0)
                            viewerModel.trackPosition((contentX - originX) / width)
                    }
                    onMovementStarted: {
                        turnAnimation.stop()
                        viewerModel.turnFinished()
                    }

                    NumberAnimation {
                        id: turnAnimation
                        target: pageView
                        property: "contentX"
                        duration: 300
                        easing.type: Easing.InOutQuad
                        onFinished: viewerModel.turnFinished()
                    }
                }
            }

            Item {
                width: parent.width
                height: 70

                Row {
                    anchors.centerIn: parent
                    spacing: 8
                    AppBarIconButton {
                        objectName: "prevButton"
                        iconText: Icons.arrowBack
                        iconColor: "#DE000000"
                        focusPolicy: Qt.NoFocus
                        onClicked: viewerModel.setPrev()
                    }
                    AppBarIconButton {
                        objectName: "nextButton"
                        iconText: Icons.arrowForward
                        iconColor: "#DE000000"
                        focusPolicy: Qt.NoFocus
                        onClicked: viewerModel.setNext()
                    }
                }
            }
        }
    }

    SongKeyDialog {
        id: keyDialog
        viewer: viewerModel
        // Back to the pages once the dialog has gone.
        onClosed: pageArea.forceActiveFocus()
    }
}
