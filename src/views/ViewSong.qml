import QtQuick
import QtQuick.Controls
import Verlume

// The song viewer: the chord sheet's pages side by side in a horizontal page view, one page at a
// time, turned by the arrow buttons under it, by the Left and Right Arrow keys, or by a flick.
ScreenPage {
    id: page
    objectName: "viewSongScreen"

    // Not a plain `title:` binding: the navigator hands every page an initial title, which
    // would replace it.
    Binding {
        target: page
        property: "title"
        value: viewSongModel.title
    }

    actions: [
        AppBarIconButton {
            objectName: "homeAction"
            iconText: Icons.musicNote
            onClicked: viewSongModel.goHome()
        },
        AppBarIconButton {
            objectName: "editAction"
            iconText: Icons.edit
            onClicked: viewSongModel.edit()
        }
    ]

    ViewSongModel {
        id: viewSongModel
        objectName: "viewModel"
        argument: page.argument
        windowSize: Qt.size(page.Window.width, page.Window.height)

        // Starts from wherever the view is, so a turn during a turn redirects it.
        onTurnRequested: (index) => {
            turnAnimation.stop()
            turnAnimation.to = pageView.originX + index * pageView.width
            turnAnimation.start()
        }
    }

    // The focus node of the page area: the arrow keys act while it or a control inside it has
    // the focus. Nothing gives it the focus when the screen opens; a press on the pages does.
    FocusScope {
        id: body
        objectName: "viewerBody"
        width: parent.width
        height: page.Window.height - Theme.appBarHeight

        Keys.onPressed: (event) => {
            if (event.key === Qt.Key_Left) {
                viewSongModel.setPrev()
                event.accepted = true
            } else if (event.key === Qt.Key_Right) {
                viewSongModel.setNext()
                event.accepted = true
            }
        }

        Flickable {
            anchors.fill: parent
            contentWidth: width
            contentHeight: column.height
            boundsBehavior: Flickable.StopAtBounds
            clip: true

            Column {
                id: column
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
                        model: viewSongModel.pages

                        delegate: ChordSheetPageView {
                            required property var modelData
                            objectName: "chordPage"
                            width: pageView.width
                            height: pageView.height
                            page: modelData
                        }

                        onContentXChanged: {
                            if (width > 0)
                                viewSongModel.trackPosition((contentX - originX) / width)
                        }
                        // A drag takes over from a running turn.
                        onMovementStarted: {
                            turnAnimation.stop()
                            viewSongModel.turnFinished()
                        }
                        onWidthChanged: positionViewAtIndex(viewSongModel.currentPage,
                                                            ListView.Beginning)

                        NumberAnimation {
                            id: turnAnimation
                            target: pageView
                            property: "contentX"
                            duration: 300
                            easing.type: Easing.InOutQuad
                            onFinished: viewSongModel.turnFinished()
                        }
                    }

                    // Above the pages, so it sees every press without taking it from them.
                    Item {
                        anchors.fill: parent
                        z: 1
                        PointHandler {
                            onActiveChanged: if (active) pageArea.forceActiveFocus()
                        }
                    }
                }

                Item {
                    objectName: "arrowRow"
                    width: parent.width
                    height: 70

                    Row {
                        anchors.centerIn: parent
                        spacing: 8

                        AppBarIconButton {
                            objectName: "prevButton"
                            iconText: Icons.arrowBack
                            iconColor: "#DE000000"
                            onClicked: viewSongModel.setPrev()
                        }
                        AppBarIconButton {
                            objectName: "nextButton"
                            iconText: Icons.arrowForward
                            iconColor: "#DE000000"
                            onClicked: viewSongModel.setNext()
                        }
                    }
                }
            }
        }
    }
}
