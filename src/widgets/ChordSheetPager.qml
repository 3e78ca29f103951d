import QtQuick
import QtQuick.Controls
import Verlume

// The body of the chord sheet viewers: the pages side by side in a horizontal page view, one
// page at a time, turned by the arrow buttons under it, by the Left and Right Arrow keys, or
// by a flick. `viewer` is the screen's ChordSheetViewer; its turnRequested drives the animation.
//
// The page area takes the keyboard focus when the pager is created, so the keys (or a pedal
// that sends them) act at once, also right after a viewer has replaced another.
// The arrow keys act while the page area or a control inside the pager has the focus; a press
// on the pages takes it back there.
FocusScope {
    id: pager

    required property ChordSheetViewer viewer

    // Gives the keys to the page area; the screen calls it again when it becomes the current one.
    function takeFocus() {
        pageArea.forceActiveFocus()
    }

    objectName: "viewerBody"
    width: parent.width
    height: pager.Window.height - Theme.appBarHeight
    Component.onCompleted: takeFocus()

    Connections {
        target: pager.viewer
        // Starts from wherever the view is, so a turn during a turn redirects it.
        function onTurnRequested(index) {
            turnAnimation.stop()
            turnAnimation.to = pageView.originX + index * pageView.width
            turnAnimation.start()
        }
    }

    Keys.onPressed: (event) => {
        if (event.key === Qt.Key_Left) {
            pager.viewer.setPrev()
            event.accepted = true
        } else if (event.key === Qt.Key_Right) {
            pager.viewer.setNext()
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
                height: pager.Window.height - Theme.appBarHeight - 70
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
                    model: pager.viewer.pages

                    delegate: ChordSheetPageView {
                        required property var modelData
                        objectName: "chordPage"
                        width: pageView.width
                        height: pageView.height
                        page: modelData
                    }

                    onContentXChanged: {
                        if (width > 0)
                            pager.viewer.trackPosition((contentX - originX) / width)
                    }
                    // A drag takes over from a running turn.
                    onMovementStarted: {
                        turnAnimation.stop()
                        pager.viewer.turnFinished()
                    }
                    onWidthChanged: positionViewAtIndex(pager.viewer.currentPage,
                                                        ListView.Beginning)

                    NumberAnimation {
                        id: turnAnimation
                        target: pageView
                        property: "contentX"
                        duration: 300
                        easing.type: Easing.InOutQuad
                        onFinished: pager.viewer.turnFinished()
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
                // Above the pages, so the buttons can move up over them.
                z: 1

                Row {
                    objectName: "arrowButtons"
                    anchors.centerIn: parent
                    // Moves up while the window's snack bar is shown, as the floating buttons
                    // do, so the bar never covers the arrows.
                    anchors.verticalCenterOffset: -SnackBarHost.occupiedHeight
                    spacing: 8

                    Behavior on anchors.verticalCenterOffset {
                        NumberAnimation { duration: 150; easing.type: Easing.OutCubic }
                    }

                    AppBarIconButton {
                        objectName: "prevButton"
                        iconText: Icons.arrowBack
                        iconColor: "#DE000000"
                        onClicked: pager.viewer.setPrev()
                    }
                    AppBarIconButton {
                        objectName: "nextButton"
                        iconText: Icons.arrowForward
                        iconColor: "#DE000000"
                        onClicked: pager.viewer.setNext()
                    }
                }
            }
        }
    }
}
