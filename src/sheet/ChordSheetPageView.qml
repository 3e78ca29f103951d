import QtQuick
import QtQuick.Controls
import Verlume.Sheet
import Verlume.Controls

// Not bound: Qt 6.4 refuses to load a bound component into a delegate's Loader ("Cannot
// instantiate bound component outside its creation context"), and the rows are such loads. The
// marked lines reach the page and their table by id from a delegate.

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
    // Rows made a few at a time in the spare time between frames, for a page built before it is
    // shown; set back to false, the rows still missing are made at once.
    property bool asynchronous: false
    // A page far longer than any real song's makes only the rows near what is shown; the others
    // keep their places at the heights PageGeometry gives them, so that the page keys and the
    // scroll bar see the whole page.
    readonly property bool rowsOnDemand: page !== null && page.rows.length > 120
    // Where each row starts, and where the last one ends, at this width (rows on demand only).
    readonly property var rowTops: rowsOnDemand ? PageGeometry.rowTopsOf(page, width) : []

    readonly property color lineColor: Theme.sheetLine
    // The page's geometry is PageGeometry's, shared with the paper painter.
    readonly property real lineWidth: PageGeometry.lineWidth
    readonly property real cellPadding: PageGeometry.cellPadding
    readonly property real commentMargin: PageGeometry.commentMargin

    function pixelSize(size) {
        return PageGeometry.pixelSizeOf(size)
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
                    required property int index

                    width: rowColumn.width // qmllint disable unqualified
                    height: item ? (item as Item).implicitHeight
                                 : root.rowsOnDemand ? root.rowTops[index + 1] - root.rowTops[index] // qmllint disable unqualified
                                                     : 0
                    active: !root.rowsOnDemand // qmllint disable unqualified
                            || (root.rowTops[index + 1] >= flickable.contentY - flickable.height
                                && root.rowTops[index] <= flickable.contentY + 2 * flickable.height)
                    asynchronous: root.asynchronous // qmllint disable unqualified
                    sourceComponent: modelData.kind === "comment" ? commentComponent
                                   : modelData.kind === "songInfo" ? songInfoComponent
                                   : modelData.kind === "chordTable" ? chordTableComponent
                                   : modelData.kind === "lyricLine" ? lyricLineComponent
                                   : modelData.kind === "tabBlock" ? tabBlockComponent
                                   : textTableComponent

                    Component {
                        id: commentComponent
                        CommentLine {
                            sheet: root // qmllint disable unqualified
                            row: rowLoader.modelData // qmllint disable unqualified
                        }
                    }
                    Component {
                        id: chordTableComponent
                        ChordTable {
                            sheet: root // qmllint disable unqualified
                            row: rowLoader.modelData // qmllint disable unqualified
                        }
                    }
                    Component {
                        id: songInfoComponent
                        CommentLine {
                            objectName: "songInfo"
                            sheet: root // qmllint disable unqualified
                            row: rowLoader.modelData // qmllint disable unqualified
                        }
                    }
                    Component {
                        id: lyricLineComponent
                        LyricLine {
                            sheet: root // qmllint disable unqualified
                            row: rowLoader.modelData // qmllint disable unqualified
                        }
                    }
                    Component {
                        id: tabBlockComponent
                        TabBlock {
                            sheet: root // qmllint disable unqualified
                            row: rowLoader.modelData // qmllint disable unqualified
                        }
                    }
                    Component {
                        id: textTableComponent
                        TextTable {
                            sheet: root // qmllint disable unqualified
                            row: rowLoader.modelData // qmllint disable unqualified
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

    // Words with each chord over its character; PageGeometry places both, pushing the words
    // apart where two chords would otherwise come too close, and wraps the line.
    component LyricLine: Item {
        id: lyricLine

        required property var sheet
        required property var row
        readonly property var geometry: PageGeometry.placedRow(row, width)

        objectName: "lyricLine"
        implicitHeight: geometry.height

        Repeater {
            model: lyricLine.geometry.runs

            Text {
                required property var modelData

                objectName: "lyricText"
                x: modelData.x
                y: modelData.y
                text: modelData.text
                textFormat: Text.PlainText
                color: Theme.sheetText
                font.pixelSize: lyricLine.geometry.pixelSize // qmllint disable unqualified
            }
        }
        Repeater {
            model: lyricLine.geometry.chords

            Text {
                required property var modelData

                objectName: "lyricChord"
                x: modelData.x
                y: modelData.y
                text: modelData.text
                textFormat: Text.PlainText
                color: Theme.chordText
                font.family: modelData.annotation ? Qt.application.font.family : "chords"
                font.weight: modelData.annotation ? Font.Normal : Font.Bold
                font.italic: modelData.annotation
                font.pixelSize: lyricLine.geometry.chordPixelSize // qmllint disable unqualified
            }
        }
    }

    // Tab lines keep their columns: monospaced, never wrapped, smaller when too wide.
    component TabBlock: Item {
        id: tabBlock

        required property var sheet
        required property var row
        readonly property var geometry: PageGeometry.placedRow(row, width)

        objectName: "tabBlock"
        implicitHeight: geometry.height

        Repeater {
            model: tabBlock.geometry.runs

            Text {
                required property var modelData

                objectName: "tabLine"
                x: modelData.x
                y: modelData.y
                text: modelData.text
                color: Theme.sheetText
                font.family: "Noto Sans Mono CJK JP"
                font.pixelSize: tabBlock.geometry.pixelSize // qmllint disable unqualified
                textFormat: Text.PlainText
            }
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
                x: index * (tableLines.columnWidth + tableLines.sheet.lineWidth) // qmllint disable unqualified
                y: tableLines.sheet.lineWidth // qmllint disable unqualified
                width: tableLines.sheet.lineWidth // qmllint disable unqualified
                height: tableLines.height - 2 * tableLines.sheet.lineWidth // qmllint disable unqualified
                color: tableLines.sheet.lineColor // qmllint disable unqualified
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
        // Fewer, wider columns where long names need the room; the blank cells past them go.
        readonly property int columns: PageGeometry.chordColumnsOf(row.cells, width)
        readonly property real columnWidth: PageGeometry.columnWidthOf(width, columns)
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
            model: table.row.cells.slice(0, table.columns)

            delegate: Loader {
                id: cellLoader

                required property var modelData
                required property int index

                x: table.sheet.lineWidth + index * (table.columnWidth + table.sheet.lineWidth) // qmllint disable unqualified
                y: table.sheet.lineWidth + (table.cellsHeight - height) / 2 // qmllint disable unqualified
                width: table.columnWidth // qmllint disable unqualified
                sourceComponent: modelData.blank ? blankCellComponent : chordCellComponent
                onImplicitHeightChanged: table.updateCellsHeight() // qmllint disable unqualified

                Component {
                    id: blankCellComponent
                    BlankCell { sheet: table.sheet } // qmllint disable unqualified
                }
                Component {
                    id: chordCellComponent
                    ChordCell {
                        sheet: table.sheet // qmllint disable unqualified
                        cell: cellLoader.modelData // qmllint disable unqualified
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

    // PageGeometry places the names: side by side spread over the padded width with equal gaps,
    // at the row's size or smaller, or one per line when they cannot stay apart.
    component ChordCell: Item {
        id: chordCell

        required property var sheet
        required property var cell
        readonly property var geometry: PageGeometry.cellLayout(cell.slotTexts, cell.fontSize,
                                                                slotArea.width)

        objectName: "chordCell"
        implicitHeight: geometry.height + 2 * sheet.cellPadding

        Item {
            id: slotArea
            objectName: "chordSlotArea"
            x: chordCell.sheet.cellPadding
            y: chordCell.sheet.cellPadding
            width: chordCell.width - 2 * chordCell.sheet.cellPadding
            height: chordCell.geometry.height

            Repeater {
                model: chordCell.cell.slotTexts

                Text {
                    required property string modelData
                    required property int index

                    objectName: "chordSlot"
                    x: chordCell.geometry.places[index].x // qmllint disable unqualified
                    y: chordCell.geometry.places[index].y // qmllint disable unqualified
                    text: modelData
                    color: Theme.chordText
                    font.family: "chords"
                    font.weight: Font.Bold
                    font.pixelSize: chordCell.geometry.pixelSize // qmllint disable unqualified
                }
            }
        }
    }
}
