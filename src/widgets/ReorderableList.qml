pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Verlume.Controls

// A vertical list of cards that the user reorders by their drag handles, with edge scrolling
// and pull-to-refresh. The model is a ReorderableListModel: the list reports a drop to it and
// the model applies the drop rule and announces `reordered`.
//
// The lifted card and the pointer handling of a drag live outside the delegates: a ListView
// destroys delegates that scroll out of view, and a drag held by one would lose its release.
// Each card shows an icon, a title and a subtitle read from the roles named below; a title
// without a subtitle is centred. `trailing` adds an item before the handle; it gets `rowIndex`.
Item {
    id: root

    required property var model
    property string keyRole
    property string titleRole
    property string subtitleRole
    property string iconText: Icons.musicNote
    property Component trailing
    property bool clickable: true
    // False hides the handles and refuses drags, e.g. while the rows are a filtered selection
    // whose order means nothing; `model` then need not be a ReorderableListModel.
    property bool dragEnabled: true
    // Pull-to-refresh: `refreshing` shows the indicator, bound to the screen's view-model.
    property bool refreshEnabled: true
    property bool refreshing: false
    // Room under the last row, so that a floating button does not cover its handle.
    property real bottomSpace: 0
    property string rowObjectName: "listRow"
    readonly property real rowHeight: 81
    readonly property real handleWidth: 56
    readonly property alias view: list

    // The drag: the row lifted, the gap it would be dropped into (0 above the first row,
    // count below the last, counted with the row still in place), where it would land.
    property int dragIndex: -1
    property int dropPosition: -1
    // The model the drag started on; it ends there even if `model` changes meanwhile.
    property var dragModel: null
    readonly property int landing: dragIndex < 0 || !dragModel ? -1
                                   : dragModel.landingIndex(dragIndex, dropPosition)
    // The lifted card's top, in this item's coordinates, and the pointer's height.
    property real liftedY: 0
    property real pointerY: 0
    property real grabOffset: 0
    property bool settling: false

    signal rowClicked(int index)
    signal refreshRequested()

    function beginDrag(index, y) {
        if (!dragEnabled)
            return
        const item = list.itemAtIndex(index)
        // The rows' own properties, which qmllint cannot see on the view's Item.
        lifted.title = item ? item.title : "" // qmllint disable type
        lifted.subtitle = item ? item.subtitle : "" // qmllint disable type
        grabOffset = y - (item ? item.y - list.contentY : 0)
        dragIndex = index
        dropPosition = index
        pointerY = y
        liftedY = y - grabOffset
        dragModel = root.model
        dragModel.beginDrag()
    }

    function updateDrag(y) {
        if (dragIndex < 0)
            return
        pointerY = y
        liftedY = Math.max(-rowHeight / 2, Math.min(height - rowHeight / 2, y - grabOffset))
        // The gap is the number of rows whose middle lies above the lifted card's middle.
        const centre = liftedY + rowHeight / 2 + list.contentY - list.originY
        dropPosition = Math.max(0, Math.min(list.count, Math.ceil(centre / rowHeight - 0.5)))
    }

    function endDrag(dropped) {
        if (dragIndex < 0)
            return
        const from = dragIndex
        const to = dropPosition
        const target = dragModel
        settling = true
        dragIndex = -1
        dragModel = null
        if (dropped)
            target.drop(from, to)
        else
            target.cancelDrag()
        settling = false
    }

    // A drag under way when dragging is switched off is cancelled, not dropped.
    onDragEnabledChanged: if (!dragEnabled) endDrag(false)

    ListView {
        id: list
        objectName: "reorderableListView"

        // Pulled far enough down past the top to ask for a refresh on release.
        property bool pullArmed: false

        anchors.fill: parent
        clip: true
        model: root.model
        interactive: root.dragIndex < 0
        // No current item: the view would keep its delegate alive, and nothing here uses it.
        currentIndex: -1
        boundsBehavior: Flickable.DragOverBounds
        topMargin: 4
        bottomMargin: root.bottomSpace

        onVerticalOvershootChanged: {
            if (root.refreshEnabled && dragging && verticalOvershoot < -72)
                pullArmed = true
        }
        onDraggingChanged: {
            if (!dragging && pullArmed) {
                pullArmed = false
                root.refreshRequested()
            }
        }

        delegate: Item {
            id: row

            required property int index
            required property var model
            readonly property string key: model[root.keyRole] ?? ""
            readonly property string title: model[root.titleRole] ?? ""
            readonly property string subtitle: root.subtitleRole ? model[root.subtitleRole] ?? "" : ""
            readonly property bool isLifted: root.dragIndex === index
            property real shift: {
                if (root.dragIndex < 0 || isLifted)
                    return 0
                if (root.dragIndex < index && index <= root.landing)
                    return -root.rowHeight
                if (root.landing <= index && index < root.dragIndex)
                    return root.rowHeight
                return 0
            }

            objectName: root.rowObjectName
            width: list.width
            height: root.rowHeight
            transform: Translate { y: row.shift }

            Behavior on shift {
                enabled: root.dragIndex >= 0 && !root.settling
                NumberAnimation { duration: 150; easing.type: Easing.OutQuad }
            }

            RowCard {
                anchors.fill: parent
                // The slot stays empty while its card is lifted.
                opacity: row.isLifted ? 0 : 1
                title: row.title
                subtitle: row.subtitle
                rowIndex: row.index
                interactive: true
            }
        }

        // Near the top or bottom edge a dragged card scrolls the list along, faster the closer
        // it is to the edge. The speed is per second, not per tick, so a busy machine whose
        // timer ticks late scrolls as far.
        Timer {
            property real last: 0

            interval: 16
            repeat: true
            running: root.dragIndex >= 0
            onRunningChanged: last = Date.now()
            onTriggered: {
                const now = Date.now()
                const seconds = Math.min(0.25, (now - last) / 1000)
                last = now
                const edge = 48
                const fastest = 800 // logical pixels per second, at the very edge
                let depth = 0
                if (root.pointerY < edge)
                    depth = -Math.min(edge, edge - root.pointerY)
                else if (root.pointerY > list.height - edge)
                    depth = Math.min(edge, root.pointerY - (list.height - edge))
                const step = fastest * depth / edge * seconds
                if (step === 0)
                    return
                const top = list.originY - list.topMargin
                const bottom = Math.max(top, list.originY + list.contentHeight + list.bottomMargin
                                        - list.height)
                list.contentY = Math.max(top, Math.min(bottom, list.contentY + step))
                root.updateDrag(root.pointerY)
            }
        }

        // Above the drag area, so that the bar stays draggable over the handles.
        ScrollBar.vertical: ScrollBar {
            parent: root
            z: 6
            anchors.top: parent.top
            anchors.right: parent.right
            anchors.bottom: parent.bottom
        }
    }

    // Takes the presses on the drag handles and keeps them for the whole drag; every other
    // press goes through to the cards and the list.
    MouseArea {
        id: dragArea
        objectName: "dragArea"
        anchors.fill: parent
        z: 5
        preventStealing: true

        function handleAt(x, y) {
            if (!root.dragEnabled || x < width - root.handleWidth - 4)
                return -1
            return list.indexAt(x, y + list.contentY)
        }

        onPressed: (mouse) => {
            const index = handleAt(mouse.x, mouse.y)
            if (index < 0) {
                mouse.accepted = false
                return
            }
            root.beginDrag(index, mouse.y)
        }
        onPositionChanged: (mouse) => root.updateDrag(mouse.y)
        onReleased: root.endDrag(true)
        onCanceled: root.endDrag(false)
    }

    // The lifted card, above the list and outside it.
    RowCard {
        id: lifted
        objectName: "liftedRow"
        y: root.liftedY
        width: list.width
        height: root.rowHeight
        z: 10
        visible: root.dragIndex >= 0
        isLifted: true
        rowIndex: root.dragIndex
    }

    // The refresh indicator: follows the pull, and shows while a refresh is under way.
    Pane {
        objectName: "refreshIndicator"
        readonly property real pull: Math.max(0, -list.verticalOvershoot)
        anchors.horizontalCenter: parent.horizontalCenter
        y: Math.min(pull, 96) - height + 24
        z: 10
        width: 40
        height: 40
        padding: 6
        visible: pull > 0 || root.refreshing
        opacity: root.refreshing ? 1 : Math.min(1, pull / 72)
        Material.elevation: 2
        background: Rectangle {
            radius: 20
            color: Theme.surface
        }

        BusyIndicator {
            anchors.fill: parent
            running: parent.visible
        }
    }

    // One card: icon, title over subtitle, the trailing item and the handle, and the thin
    // line under it.
    component RowCard: Item {
        id: card

        property string title
        property string subtitle
        property int rowIndex: -1
        property bool isLifted: false
        property bool interactive: false

        // A resting card's shadow as plain rectangles: Material's elevation draws each card
        // through two offscreen layers, which a software-rendered window (a virtual display, a
        // machine without a graphics driver) redraws for every row that scrolls or filters in.
        Item {
            objectName: "rowShadow"
            x: 4
            y: 4
            width: parent.width - 8
            height: 72
            visible: !card.isLifted

            Rectangle {
                x: -1
                width: parent.width + 2
                height: parent.height + 2
                radius: 3
                color: Theme.cardShadow
            }
            Rectangle {
                y: 1
                width: parent.width
                height: parent.height + 1
                radius: 2
                color: Theme.cardShadowEdge
            }
        }

        Pane {
            x: 4
            y: 4
            width: parent.width - 8
            height: 72
            padding: 0
            // Only the one lifted card is raised the Material way.
            Material.elevation: card.isLifted ? 6 : 0
            Material.background: Theme.surface

            ItemDelegate {
                objectName: "rowButton"
                anchors.fill: parent
                padding: 0
                enabled: card.interactive
                hoverEnabled: card.interactive && root.clickable
                down: root.clickable ? undefined : false
                onClicked: if (root.clickable) root.rowClicked(card.rowIndex)

                contentItem: RowLayout {
                    spacing: 0

                    Text {
                        Layout.leftMargin: 16
                        Layout.preferredWidth: 40
                        text: root.iconText
                        font.family: Icons.family
                        font.pixelSize: 24
                        color: Theme.textSecondary
                    }
                    Column {
                        Layout.fillWidth: true
                        Layout.leftMargin: 16
                        Layout.alignment: Qt.AlignVCenter
                        spacing: 2

                        Label {
                            objectName: "rowTitle"
                            width: parent.width
                            text: card.title
                            font.pixelSize: 16
                            color: Theme.textPrimary
                            elide: Text.ElideRight
                        }
                        Label {
                            objectName: "rowSubtitle"
                            width: parent.width
                            visible: text.length > 0
                            text: card.subtitle
                            font.pixelSize: 14
                            color: Theme.textSecondary
                            elide: Text.ElideRight
                        }
                    }
                    Loader {
                        active: root.trailing !== null && card.interactive
                        sourceComponent: root.trailing
                        Layout.alignment: Qt.AlignVCenter
                        onLoaded: item.rowIndex = Qt.binding(() => card.rowIndex)
                    }
                    Text {
                        objectName: "dragHandle"
                        visible: root.dragEnabled
                        Layout.fillHeight: true
                        Layout.preferredWidth: root.handleWidth
                        text: Icons.dragHandle
                        font.family: Icons.family
                        font.pixelSize: 24
                        color: Theme.textSecondary
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter

                        HoverHandler {
                            cursorShape: card.isLifted ? Qt.ClosedHandCursor : Qt.OpenHandCursor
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
            visible: !card.isLifted
        }
    }
}
