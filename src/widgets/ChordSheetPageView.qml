import QtQuick
import QtQuick.Controls
import Verlume

// Draws one laid-out chord sheet page at the size it is given. Rows stack from the top; when
// they are taller than the box, the page scrolls vertically.
Item {
    id: root

    // One page as built by pagesForQml(): { height, rows: [{ kind, text, fontSize, columnCount,
    // cells: [{ blank, slotTexts, fontSize }] }] }.
    property var page: null
    // For the pager, which scrolls the page with the page keys and reads where its rows end.
    readonly property alias flickable: flickable
    readonly property alias rows: rowColumn

    readonly property color lineColor: Theme.sheetLine
    readonly property real lineWidth: 1
    readonly property real cellPadding: 5
    readonly property real commentMargin: 5

    // Font sizes arrive in logical pixels; Qt Quick takes whole pixel sizes.
    function pixelSize(size) {
        return Math.max(1, Math.round(size))
    }

    implicitHeight: page ? page.height : 0
    clip: true

    Flickable {
        id: flickable
        objectName: "pageFlickable"
        anchors.fill: parent
        contentWidth: width
        contentHeight: rowColumn.height
        flickableDirection: Flickable.VerticalFlick
        boundsBehavior: Flickable.StopAtBounds
        interactive: contentHeight > height

        ScrollBar.vertical: ScrollBar {
            policy: flickable.interactive ? ScrollBar.AsNeeded : ScrollBar.AlwaysOff
        }

        Column {
            id: rowColumn
            objectName: "pageRows"
            width: flickable.width

            Repeater {
                model: root.page ? root.page.rows : []

                delegate: Loader {
                    id: rowLoader

                    required property var modelData

                    width: rowColumn.width
                    sourceComponent: modelData.kind === "comment" ? commentComponent
                                   : modelData.kind === "chordTable" ? chordTableComponent
                                   : textTableComponent

                    Component {
                        id: commentComponent
                        CommentLine {
                            sheet: root
                            row: rowLoader.modelData
                        }
                    }
                    Component {
                        id: chordTableComponent
                        ChordTable {
                            sheet: root
                            row: rowLoader.modelData
                        }
                    }
                    Component {
                        id: textTableComponent
                        TextTable {
                            sheet: root
                            row: rowLoader.modelData
                        }
                    }
                }
            }
        }
    }

    // The pieces below get the page view as `sheet` for its constants and font sizing, and
    // one row or cell map to draw.

    component CommentLine: Item {
        id: commentLine

        required property var sheet
        required property var row

        objectName: "commentLine"
        implicitHeight: commentText.implicitHeight + 2 * sheet.commentMargin

        Text {
            id: commentText
            objectName: "commentText"
            y: commentLine.sheet.commentMargin
            width: commentLine.width
            text: commentLine.row.text
            color: Theme.sheetText
            font.pixelSize: commentLine.sheet.pixelSize(commentLine.row.fontSize)
            wrapMode: Text.Wrap
        }
    }

    // Outer border and the lines between equal-width columns. Horizontal lines span the whole
    // width and vertical ones stop short of them, so no crossing is painted twice.
    component TableLines: Item {
        id: tableLines

        required property var sheet
        property int columns: 1
        property real columnWidth: 0

        Rectangle {
            width: tableLines.width
            height: tableLines.sheet.lineWidth
            color: tableLines.sheet.lineColor
        }
        Rectangle {
            y: tableLines.height - tableLines.sheet.lineWidth
            width: tableLines.width
            height: tableLines.sheet.lineWidth
            color: tableLines.sheet.lineColor
        }
        Repeater {
            model: tableLines.columns + 1

            Rectangle {
                required property int index

                objectName: "tableLine"
                x: index * (tableLines.columnWidth + tableLines.sheet.lineWidth)
                y: tableLines.sheet.lineWidth
                width: tableLines.sheet.lineWidth
                height: tableLines.height - 2 * tableLines.sheet.lineWidth
                color: tableLines.sheet.lineColor
            }
        }
    }

    component TextTable: Item {
        id: textTable

        required property var sheet
        required property var row

        objectName: "textTable"
        implicitHeight: textCell.height + 2 * sheet.lineWidth

        TableLines {
            anchors.fill: parent
            sheet: textTable.sheet
            columns: 1
            columnWidth: textCell.width
        }

        Item {
            id: textCell
            objectName: "textCell"
            x: textTable.sheet.lineWidth
            y: textTable.sheet.lineWidth
            width: textTable.width - 2 * textTable.sheet.lineWidth
            height: cellText.implicitHeight + 2 * textTable.sheet.cellPadding

            Text {
                id: cellText
                objectName: "textCellText"
                x: textTable.sheet.cellPadding
                y: textTable.sheet.cellPadding
                width: textCell.width - 2 * textTable.sheet.cellPadding
                text: textTable.row.text
                color: Theme.sheetText
                font.pixelSize: textTable.sheet.pixelSize(textTable.row.fontSize)
                wrapMode: Text.Wrap
            }
        }
    }

    component ChordTable: Item {
        id: table

        required property var sheet
        required property var row
        readonly property int columns: row.columnCount
        readonly property real columnWidth: (width - (columns + 1) * sheet.lineWidth) / columns
        // The row is as tall as its tallest cell; every cell is centred in it.
        property real cellsHeight: 0

        function updateCellsHeight() {
            let tallest = 0
            for (let i = 0; i < cellRepeater.count; ++i) {
                const cell = cellRepeater.itemAt(i)
                if (cell)
                    tallest = Math.max(tallest, cell.implicitHeight)
            }
            cellsHeight = tallest
        }

        objectName: "chordTable"
        implicitHeight: cellsHeight + 2 * sheet.lineWidth

        TableLines {
            anchors.fill: parent
            sheet: table.sheet
            columns: table.columns
            columnWidth: table.columnWidth
        }

        Repeater {
            id: cellRepeater
            model: table.row.cells

            delegate: Loader {
                id: cellLoader

                required property var modelData
                required property int index

                x: table.sheet.lineWidth + index * (table.columnWidth + table.sheet.lineWidth)
                y: table.sheet.lineWidth + (table.cellsHeight - height) / 2
                width: table.columnWidth
                sourceComponent: modelData.blank ? blankCellComponent : chordCellComponent
                onImplicitHeightChanged: table.updateCellsHeight()

                Component {
                    id: blankCellComponent
                    BlankCell { sheet: table.sheet }
                }
                Component {
                    id: chordCellComponent
                    ChordCell {
                        sheet: table.sheet
                        cell: cellLoader.modelData
                    }
                }
            }

            onItemAdded: table.updateCellsHeight()
            onItemRemoved: table.updateCellsHeight()
        }
    }

    // Only the cell's own box is filled; a taller row leaves the rest of the column clear.
    component BlankCell: Rectangle {
        id: blankCell

        required property var sheet

        objectName: "blankCell"
        implicitHeight: emptyText.implicitHeight + 2 * sheet.cellPadding
        color: sheet.lineColor

        // Sets the box height at the default text size; it shows nothing.
        Text {
            id: emptyText
            x: blankCell.sheet.cellPadding
            y: blankCell.sheet.cellPadding
        }
    }

    // Side by side, the slots spread over the padded width: the first at the left edge, the last
    // ending at the right edge, equal gaps between; empty slots have no width but keep their
    // place. ChordCellFitter picks the cell's font size, shrinking it only as far as the names
    // need to stay a quarter em apart, and stacks them one per line when even its smallest size
    // would not keep them apart.
    component ChordCell: Item {
        id: chordCell

        required property var sheet
        required property var cell
        readonly property var fit: ChordCellFitter.fit(cell.slotTexts, cell.fontSize,
                                                       slotArea.width)
        readonly property bool stacked: fit.stacked
        property var slotWidths: []
        property var slotHeights: []
        readonly property real slotsWidth: slotWidths.reduce((sum, w) => sum + w, 0)
        readonly property int gapCount: Math.max(0, slotWidths.length - 1)
        readonly property real gap: gapCount === 0 ? 0
                                    : Math.max(0, (slotArea.width - slotsWidth) / gapCount)
        // Stacked names keep the same air between their lines as side by side.
        readonly property real lineGap: ChordCellFitter.minimumGapEm * fit.pixelSize
        // Side by side: the tallest name. Stacked: the names' lines one under the other.
        readonly property real slotsHeight: {
            let total = 0
            let tallest = 0
            for (let i = 0; i < slotHeights.length; ++i) {
                tallest = Math.max(tallest, slotHeights[i])
                if (slotWidths[i] > 0)
                    total += (total > 0 ? lineGap : 0) + slotHeights[i]
            }
            return stacked ? total : tallest
        }

        function measureSlots() {
            const widths = []
            const heights = []
            for (let i = 0; i < slotRepeater.count; ++i) {
                const slot = slotRepeater.itemAt(i)
                widths.push(slot ? slot.implicitWidth : 0)
                heights.push(slot ? slot.implicitHeight : 0)
            }
            slotWidths = widths
            slotHeights = heights
        }

        function slotX(i) {
            if (stacked)
                return 0
            let x = 0
            for (let k = 0; k < i && k < slotWidths.length; ++k)
                x += slotWidths[k] + gap
            return x
        }

        // Empty slots take no line of a stack.
        function slotY(i) {
            if (!stacked)
                return 0
            let y = 0
            for (let k = 0; k < i && k < slotWidths.length; ++k) {
                if (slotWidths[k] > 0)
                    y += slotHeights[k] + lineGap
            }
            return y
        }

        objectName: "chordCell"
        implicitHeight: slotsHeight + 2 * sheet.cellPadding

        Item {
            id: slotArea
            objectName: "chordSlotArea"
            x: chordCell.sheet.cellPadding
            y: chordCell.sheet.cellPadding
            width: chordCell.width - 2 * chordCell.sheet.cellPadding
            height: chordCell.slotsHeight

            Repeater {
                id: slotRepeater
                model: chordCell.cell.slotTexts

                Text {
                    required property string modelData
                    required property int index

                    objectName: "chordSlot"
                    x: chordCell.slotX(index)
                    y: chordCell.slotY(index)
                    text: modelData
                    color: Theme.chordText
                    font.family: "chords"
                    font.weight: Font.Bold
                    font.pixelSize: chordCell.fit.pixelSize
                    onImplicitWidthChanged: chordCell.measureSlots()
                    onImplicitHeightChanged: chordCell.measureSlots()
                }

                onItemAdded: chordCell.measureSlots()
                onItemRemoved: chordCell.measureSlots()
            }
        }
    }
}
