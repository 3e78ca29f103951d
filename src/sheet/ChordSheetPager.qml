import QtQuick
import QtQuick.Controls
import Verlume.Core
import Verlume.Sheet
import Verlume.Controls

// Not bound: bound, the pages' row components read a null sheet while pages are laid out again
// or torn down (Qt 6.4); the marked lines reach the pager from its page delegate by id.

// The body of the chord sheet viewers: the pages side by side in a horizontal page view, one
// page at a time, turned by the arrow buttons under it, by the page keys, or by a flick.
// `sheet` is the screen's ChordSheetPages; its turnRequested drives the animation.
// The page keys (Page Down / Right Arrow, Page Up / Left Arrow, as a pedal sends them) go to the
// sheet, which first scrolls a page taller than the page area (scrollRequested) and then turns.
// Each drawn page tells the sheet where its rows end.
//
// The page area takes the keyboard focus when the pager is created, so the keys (or a pedal
// that sends them) act at once, also right after a viewer has replaced another.
// The arrow keys act while the page area or a control inside the pager has the focus; a press
// on the pages takes it back there.
FocusScope {
    id: pager

    required property ChordSheetPages sheet
    // A line at the left of the arrow row, e.g. the next song on a set's last page.
    property string footnote
    // Room the screen keeps above the pages (the chord diagrams).
    property real topInset: 0

    objectName: "viewerBody"
    width: parent.width
    y: topInset
    height: pager.Window.height - Theme.appBarHeight - topInset
    // The page area is this scope's focus: the keys land there whenever the scope takes them.
    Component.onCompleted: forceActiveFocus()

    Binding {
        target: pager.sheet
        property: "zoom"
        value: AppSettings.sheetZoom
    }
    Binding {
        target: pager.sheet
        property: "fit"
        value: AppSettings.sheetFit
    }
    Binding {
        target: pager.sheet
        property: "chordSpelling"
        value: AppSettings.chordSpelling
    }
    Binding {
        target: pager.sheet
        property: "pageAreaSize"
        value: Qt.size(pageArea.width, pageArea.height)
    }

    // The zoom keys act on the shown viewer only; a covered one follows the setting anyway.
    // Plain sequences, not StandardKey: the same key twice in one Shortcut is ambiguous and
    // triggers nothing.
    Shortcut {
        objectName: "zoomInShortcut"
        sequences: ["Ctrl++", "Ctrl+="]
        enabled: pager.visible
        onActivated: AppSettings.zoomIn(pager.shownZoom())
    }
    Shortcut {
        objectName: "zoomOutShortcut"
        sequence: "Ctrl+-"
        enabled: pager.visible
        onActivated: AppSettings.zoomOut(pager.shownZoom())
    }
    Shortcut {
        objectName: "zoomFitShortcut"
        sequence: "Ctrl+9"
        enabled: pager.visible
        onActivated: AppSettings.fitZoom()
    }
    Shortcut {
        objectName: "zoomResetShortcut"
        sequence: "Ctrl+0"
        enabled: pager.visible
        onActivated: AppSettings.resetZoom()
    }

    Connections {
        target: pager.sheet
        // Starts from wherever the view is, so a turn during a turn redirects it.
        function onTurnRequested(index) {
            turnAnimation.stop()
            turnAnimation.to = pageView.originX + index * pageView.width
            turnAnimation.start()
        }
        // A new layout at another zoom replaces the pages; the view goes back to the reader's.
        function onRelaidOut() {
            turnAnimation.stop()
            Qt.callLater(pager.showCurrentPage) // qmllint disable type
        }
    }

    // The size of the page in view, where a zoom step out of "fit" starts.
    function shownZoom() {
        const factors = pager.sheet.pageFactors
        return factors.length > pager.sheet.currentPage ? factors[pager.sheet.currentPage] : 0
    }

    function showCurrentPage() {
        // A turn started meanwhile takes the view to the right page by itself.
        if (turnAnimation.running)
            return
        pageView.positionViewAtIndex(pager.sheet.currentPage, ListView.Beginning)
        // A turn cut short by the new layout has ended too.
        pager.sheet.turnFinished()
    }

    // Page-turner pedals send Page Down / Page Up as often as the arrow keys.
    Keys.onPressed: (event) => {
        if (event.key === Qt.Key_Left || event.key === Qt.Key_PageUp) {
            pager.sheet.pageUp()
            event.accepted = true
        } else if (event.key === Qt.Key_Right || event.key === Qt.Key_PageDown) {
            pager.sheet.pageDown()
            event.accepted = true
        }
    }

    // The sheet's own page colour, so that the dark look puts the chords on near-black.
    Rectangle {
        objectName: "sheetBackground"
        anchors.fill: parent
        color: Theme.page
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
                height: pager.Window.height - Theme.appBarHeight - pager.topInset - 70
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
                    // The pages on either side are drawn before a turn brings them in.
                    cacheBuffer: width
                    model: pager.sheet.pages

                    delegate: ChordSheetPageView {
                        id: pageItem

                        required property var modelData
                        required property int index

                        function clamped(position) {
                            return Math.max(0, Math.min(position,
                                                        flickable.contentHeight - flickable.height))
                        }
                        function reportGeometry() {
                            // Not yet placed: every page has at least one row.
                            if (rows.height <= 0)
                                return
                            const bottoms = []
                            const children = rows.children
                            for (let i = 0; i < children.length; ++i) {
                                if (children[i].height > 0)
                                    bottoms.push(children[i].y + children[i].height)
                            }
                            bottoms.sort((a, b) => a - b)
                            pager.sheet.setPageGeometry(index, rows.height, bottoms)
                            // A page drawn anew (or again) goes where the sheet keeps it.
                            if (!scrollAnimation.running)
                                flickable.contentY = clamped(pager.sheet.scrollOf(index))
                        }

                        objectName: "chordPage"
                        width: pageView.width // qmllint disable unqualified
                        height: pageView.height // qmllint disable unqualified
                        page: modelData
                        // A page drawn ahead of a turn is built without holding up a frame, so
                        // a key pressed meanwhile is not kept waiting; once it is the page in
                        // view, whatever is left is built at once.
                        asynchronous: index !== pager.sheet.currentPage // qmllint disable unqualified
                        Component.onCompleted: {
                            flickable.contentY = clamped(pager.sheet.scrollOf(index)) // qmllint disable unqualified
                            reportGeometry()
                        }

                        // Whenever the column has placed its rows (new rows, a new width).
                        Connections {
                            target: pageItem.rows
                            function onPositioningComplete() { pageItem.reportGeometry() }
                        }
                        Connections {
                            target: pageItem.flickable
                            function onHeightChanged() { pageItem.reportGeometry() }
                            // The wheel, the scroll bar or a drag; the sheet's own scrolls are
                            // known to it.
                            function onContentYChanged() {
                                if (scrollAnimation.running)
                                    return
                                const view = pageItem.flickable
                                pager.sheet.trackScroll(pageItem.index, view.contentY, // qmllint disable unqualified
                                                        view.contentY >= view.contentHeight - view.height - 0.5)
                            }
                        }
                        Connections {
                            target: pager.sheet // qmllint disable unqualified
                            function onScrollRequested(page, position, animated) {
                                if (page !== pageItem.index)
                                    return
                                scrollAnimation.stop()
                                const to = pageItem.clamped(position)
                                if (animated) {
                                    scrollAnimation.to = to
                                    scrollAnimation.start()
                                } else {
                                    pageItem.flickable.contentY = to
                                }
                            }
                        }
                        NumberAnimation {
                            id: scrollAnimation
                            objectName: "scrollAnimation"
                            target: pageItem.flickable
                            property: "contentY"
                            duration: 120
                            easing.type: Easing.OutCubic
                        }
                    }

                    onContentXChanged: {
                        if (width > 0)
                            pager.sheet.trackPosition((contentX - originX) / width)
                    }
                    // A drag takes over from a running turn.
                    onMovementStarted: {
                        turnAnimation.stop()
                        pager.sheet.turnFinished()
                    }
                    onWidthChanged: positionViewAtIndex(pager.sheet.currentPage,
                                                        ListView.Beginning)

                    NumberAnimation {
                        id: turnAnimation
                        target: pageView
                        property: "contentX"
                        duration: 300
                        easing.type: Easing.InOutQuad
                        onFinished: pager.sheet.turnFinished()
                    }
                }

                // More rows below: a fade and an arrow at the bottom edge, above the pages.
                Item {
                    objectName: "moreBelowCue"
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    height: 36
                    z: 1
                    visible: pager.sheet.moreBelow

                    Rectangle {
                        anchors.fill: parent
                        gradient: Gradient {
                            GradientStop { position: 0.0; color: Theme.pageFadeClear }
                            GradientStop { position: 1.0; color: Theme.pageFade }
                        }
                    }
                    Text {
                        anchors.horizontalCenter: parent.horizontalCenter
                        anchors.bottom: parent.bottom
                        text: Icons.expandMore
                        font.family: Icons.family
                        font.pixelSize: 32
                        color: Theme.accent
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

                Label {
                    objectName: "footnote"
                    anchors.left: parent.left
                    anchors.leftMargin: 16
                    anchors.right: parent.horizontalCenter
                    anchors.rightMargin: 64
                    anchors.verticalCenter: parent.verticalCenter
                    anchors.verticalCenterOffset: -SnackBarHost.occupiedHeight
                    visible: text !== ""
                    text: pager.footnote
                    elide: Text.ElideRight
                    font.pixelSize: 16
                    color: Theme.textPrimary
                }
                Label {
                    objectName: "pageIndicator"
                    anchors.right: parent.right
                    anchors.rightMargin: 16
                    anchors.verticalCenter: parent.verticalCenter
                    anchors.verticalCenterOffset: -SnackBarHost.occupiedHeight
                    text: pager.sheet.pageIndicator
                    font.pixelSize: 16
                    color: Theme.textHint
                }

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
                        iconColor: Theme.textPrimary
                        onClicked: pager.sheet.setPrev()
                    }
                    AppBarIconButton {
                        objectName: "nextButton"
                        iconText: Icons.arrowForward
                        iconColor: Theme.textPrimary
                        onClicked: pager.sheet.setNext()
                    }
                }
            }
        }
    }
}
