import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Verlume

// The song list: cards in the user's order, dragged by their handles into a new order.
ScreenPage {
    id: page
    objectName: "homeScreen"

    actions: [
        AppBarIconButton {
            objectName: "playlistsAction"
            iconText: Icons.folder
            onClicked: homeModel.openPlaylists()
        }
    ]

    HomeModel {
        id: homeModel
        objectName: "viewModel"
    }

    ListView {
        id: list
        objectName: "songList"

        // The row being dragged, the place it would take if dropped now (a position in the list
        // without it), and how far it has been moved.
        property int dragIndex: -1
        property int dropTarget: -1
        property real dragOffset: 0
        property real pressContentY: 0
        property real pointerY: 0
        property bool settling: false
        readonly property real rowHeight: 81
        // Pulled far enough down past the top to ask for a refresh on release.
        property bool pullArmed: false

        function beginDrag(index, y) {
            dragIndex = index
            dropTarget = index
            dragOffset = 0
            pointerY = y
            pressContentY = y + contentY
        }

        function updateDrag(y) {
            if (dragIndex < 0)
                return
            pointerY = y
            dragOffset = y + contentY - pressContentY
            const centre = dragIndex * rowHeight + rowHeight / 2 + dragOffset
            dropTarget = Math.max(0, Math.min(count - 1, Math.floor(centre / rowHeight)))
        }

        // The list control's report: moving down, the drop position counts the list before the
        // dragged row is taken out.
        function endDrag(dropped) {
            if (dragIndex < 0)
                return
            const from = dragIndex
            const to = dropTarget
            settling = true
            dragIndex = -1
            dragOffset = 0
            if (dropped)
                homeModel.onReorder(from, to > from ? to + 1 : to)
            settling = false
        }

        anchors.fill: parent
        clip: true
        model: homeModel.songs
        interactive: dragIndex < 0
        boundsBehavior: Flickable.DragOverBounds
        topMargin: 4
        bottomMargin: 88 // room to scroll the last row out from under the add button

        onVerticalOvershootChanged: {
            if (dragging && verticalOvershoot < -72)
                pullArmed = true
        }
        onDraggingChanged: {
            if (!dragging && pullArmed) {
                pullArmed = false
                homeModel.refresh()
            }
        }

        delegate: Item {
            id: row

            required property int index
            required property string songId
            required property string songName
            required property string artistName

            readonly property bool lifted: list.dragIndex === index
            property real shift: {
                if (list.dragIndex < 0)
                    return 0
                if (lifted)
                    return list.dragOffset
                if (list.dragIndex < index && index <= list.dropTarget)
                    return -list.rowHeight
                if (list.dropTarget <= index && index < list.dragIndex)
                    return list.rowHeight
                return 0
            }

            objectName: "songRow"
            width: list.width
            height: list.rowHeight
            z: lifted ? 10 : 0
            transform: Translate { y: row.shift }

            Behavior on shift {
                enabled: list.dragIndex >= 0 && !list.settling && !row.lifted
                NumberAnimation { duration: 150; easing.type: Easing.OutQuad }
            }

            Pane {
                id: card
                x: 4
                y: 4
                width: parent.width - 8
                height: 72
                padding: 0
                Material.elevation: row.lifted ? 6 : 1
                Material.background: "white"

                ItemDelegate {
                    objectName: "songRowButton"
                    anchors.fill: parent
                    padding: 0
                    onClicked: homeModel.openSong(row.index)

                    contentItem: RowLayout {
                        spacing: 0

                        Text {
                            Layout.leftMargin: 16
                            Layout.preferredWidth: 40
                            text: Icons.musicNote
                            font.family: Icons.family
                            font.pixelSize: 24
                            color: "#8A000000"
                        }
                        Column {
                            Layout.fillWidth: true
                            Layout.leftMargin: 16
                            spacing: 2

                            Label {
                                objectName: "songNameText"
                                width: parent.width
                                text: row.songName
                                font.pixelSize: 16
                                color: "#DE000000"
                                elide: Text.ElideRight
                            }
                            Label {
                                objectName: "artistNameText"
                                width: parent.width
                                text: row.artistName
                                font.pixelSize: 14
                                color: "#8A000000"
                                elide: Text.ElideRight
                            }
                        }
                        Text {
                            id: handle
                            objectName: "dragHandle"
                            Layout.fillHeight: true
                            Layout.preferredWidth: 56
                            text: Icons.dragHandle
                            font.family: Icons.family
                            font.pixelSize: 24
                            color: "#8A000000"
                            horizontalAlignment: Text.AlignHCenter
                            verticalAlignment: Text.AlignVCenter

                            MouseArea {
                                anchors.fill: parent
                                preventStealing: true
                                cursorShape: row.lifted ? Qt.ClosedHandCursor : Qt.OpenHandCursor
                                onPressed: (mouse) => list.beginDrag(row.index,
                                                                     mapToItem(list, mouse.x, mouse.y).y)
                                onPositionChanged: (mouse) => list.updateDrag(
                                                       mapToItem(list, mouse.x, mouse.y).y)
                                onReleased: list.endDrag(true)
                                onCanceled: list.endDrag(false)
                            }
                        }
                    }
                }
            }

            Rectangle {
                objectName: "rowDivider"
                anchors.bottom: parent.bottom
                width: parent.width
                height: 1
                color: Theme.divider
                visible: !row.lifted
            }
        }

        // Near the top or bottom edge a dragged row scrolls the list along.
        Timer {
            interval: 16
            repeat: true
            running: list.dragIndex >= 0
            onTriggered: {
                const edge = 48
                let step = 0
                if (list.pointerY < edge)
                    step = -Math.min(12, edge - list.pointerY)
                else if (list.pointerY > list.height - edge)
                    step = Math.min(12, list.pointerY - (list.height - edge))
                if (step === 0)
                    return
                const top = list.originY - list.topMargin
                const bottom = Math.max(top, list.originY + list.contentHeight + list.bottomMargin
                                        - list.height)
                list.contentY = Math.max(top, Math.min(bottom, list.contentY + step))
                list.updateDrag(list.pointerY)
            }
        }

        ScrollBar.vertical: ScrollBar {}
    }

    // The refresh indicator: follows the pull, and shows while a refresh waits for the load.
    Pane {
        objectName: "refreshIndicator"
        readonly property real pull: Math.max(0, -list.verticalOvershoot)
        anchors.horizontalCenter: parent.horizontalCenter
        y: Math.min(pull, 96) - height + 24
        width: 40
        height: 40
        padding: 6
        visible: pull > 0 || homeModel.refreshing
        opacity: homeModel.refreshing ? 1 : Math.min(1, pull / 72)
        Material.elevation: 2
        background: Rectangle {
            radius: 20
            color: "white"
        }

        BusyIndicator {
            anchors.fill: parent
            running: parent.visible
        }
    }

    FloatingButton {
        objectName: "addSongButton"
        iconText: Icons.add
        toolTipText: "曲の追加"
        onClicked: homeModel.addSong()
    }
}
