pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Verlume.Core
import Verlume.Sheet
import Verlume.Controls

// The song's chord diagrams in a row above the pages: the shapes the sheet names, in the order
// they first appear. It scrolls sideways when the chords are wider than the window. A tap steps a
// chord through its voicings; the pick is kept for that chord in that tuning. Shown while the
// setting says so and the song has chords.
Item {
    id: bar

    required property ChordSheetPages sheet

    objectName: "chordDiagramsBar"
    readonly property bool shown: AppSettings.chordDiagrams && strip.diagrams.length > 0
    readonly property alias strip: strip
    visible: shown
    height: shown ? 156 : 0

    ChordDiagramStrip {
        id: strip
        chords: bar.sheet.shapes
        capo: bar.sheet.shapeCapo
        shapeKey: bar.sheet.shapeKey
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.page
    }
    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 1
        color: Theme.sheetLine
    }

    ListView {
        id: list
        objectName: "diagramList"
        anchors.fill: parent
        anchors.leftMargin: 8
        anchors.rightMargin: 8
        anchors.topMargin: 4
        anchors.bottomMargin: 12
        orientation: ListView.Horizontal
        spacing: 6
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: strip.diagrams
        ScrollBar.horizontal: ScrollBar {
            policy: list.contentWidth > list.width ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
        }

        delegate: Item {
            id: diagram

            required property var modelData
            required property int index

            objectName: "chordDiagram"
            width: 100
            // The scroll bar runs under the diagrams, not over them.
            height: list.height - 10

            ChordDiagramItem {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.bottom: count.top
                chord: diagram.modelData.name
                label: diagram.modelData.label
                frets: diagram.modelData.frets
                tuning: AppSettings.tuning
                leftHanded: AppSettings.leftHanded
                ink: Theme.chordText
            }
            // Which of the chord's voicings this is, where there are more.
            Label {
                id: count
                anchors.horizontalCenter: parent.horizontalCenter
                anchors.bottom: parent.bottom
                height: 14
                opacity: diagram.modelData.count > 1 ? 1 : 0
                text: (diagram.modelData.index + 1) + "/" + diagram.modelData.count
                font.pixelSize: 10
                color: Theme.textHint
            }
            TapHandler {
                onTapped: strip.stepVoicing(diagram.index)
            }
        }
    }
}
