import QtQuick
import QtQuick.Controls
import Verlume

// The body of the chord sheet viewers: the pages side by side in a horizontal page view, one
// page at a time, turned by the arrow buttons under it, by the Left and Right Arrow keys, or
// by a flick. `viewer` is the screen's ChordSheetViewer; its turnRequested drives the animation.
// Page Down and Page Up turn as the Right and Left Arrow keys do.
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

    Binding {
        target: pager.viewer
        property: "zoom"
        value: AppSettings.sheetZoom
    }

    // The zoom keys act on the shown viewer only; a covered one follows the setting anyway.
    // Plain sequences, not StandardKey: the same key twice in one Shortcut is ambiguous and
    // triggers nothing.
    Shortcut {
        objectName: "zoomInShortcut"
        sequences: ["Ctrl++", "Ctrl+="]
        enabled: pager.visible
        onActivated: AppSettings.zoomIn()
    }
    Shortcut {
        objectName: "zoomOutShortcut"
        sequence: "Ctrl+-"
        enabled: pager.visible
        onActivated: AppSettings.zoomOut()
    }
    Shortcut {
        objectName: "zoomResetShortcut"
        sequence: "Ctrl+0"
        enabled: pager.visible
        onActivated: AppSettings.resetZoom()
    }

    Connections {
        target: pager.viewer
        // Starts from wherever the view is, so a turn during a turn redirects it.
        function onTurnRequested(index) {
            turnAnimation.stop()
            turnAnimation.to = pageView.originX + index * pageView.width
            turnAnimation.start()
        }
        // A new layout at another zoom replaces the pages; the view goes back to the reader's.
        function onRelaidOut() {
            turnAnimation.stop()
            Qt.callLater(pager.showCurrentPage)
        }
    }

    function showCurrentPage() {
        // A turn started meanwhile takes the view to the right page by itself.
        if (turnAnimation.running)
            return
        pageView.positionViewAtIndex(pager.viewer.currentPage, ListView.Beginning)
        // A turn cut short by the new layout has ended too.
        pager.viewer.turnFinished()
    }

    // Page-turner pedals send Page Down / Page Up as often as the arrow keys.
    Keys.onPressed: (event) => {
        if (event.key === Qt.Key_Left || event.key === Qt.Key_PageUp) {
            pager.viewer.setPrev()
            event.accepted = true
        } else if (event.key === Qt.Key_Right || event.key === Qt.Key_PageDown) {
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
