import QtQuick
import QtQuick.Controls
import Verlume.Core
import Verlume.Controls

// The viewer's menu of chord settings: the diagram strip, its tuning and hand, how chords are
// named and whether the sounding chord stands beside each shape under a capo. Every choice is
// kept between runs.
AppBarIconButton {
    id: button

    objectName: "viewerMenuAction"
    iconText: "\ue5d4" // more_vert
    onClicked: menu.open()

    Menu {
        id: menu
        objectName: "viewerMenu"
        // As wide as its widest entry: the English ones are longer.
        width: {
            let widest = 320
            for (let i = 0; i < count; ++i) {
                const entry = itemAt(i)
                if (entry)
                    widest = Math.max(widest, entry.implicitWidth)
            }
            return widest
        }
        y: button.height

        MenuItem {
            objectName: "diagramsItem"
            text: qsTr("コードダイアグラム (Ctrl+G)")
            checkable: true
            checked: AppSettings.chordDiagrams
            onTriggered: AppSettings.chordDiagrams = checked
        }
        Menu {
            title: qsTr("チューニング")
            width: 240
            Repeater {
                model: AppSettings.tunings
                MenuItem {
                    required property string modelData
                    text: modelData
                    checkable: true
                    checked: AppSettings.tuning === modelData
                    onTriggered: AppSettings.tuning = modelData
                }
            }
        }
        MenuItem {
            objectName: "leftHandedItem"
            text: qsTr("左利き")
            checkable: true
            checked: AppSettings.leftHanded
            onTriggered: AppSettings.leftHanded = checked
        }
        MenuSeparator {}
        Menu {
            title: qsTr("コード表記")
            width: 260
            Repeater {
                // In the order of ChordNotation::Notation.
                model: [qsTr("英字（C, Am）"), qsTr("ナッシュビル（1, 6m）"), qsTr("ローマ数字（I, vi）"),
                        qsTr("ドイツ式（H）"), qsTr("ドレミ（Do, Re）")]
                MenuItem {
                    required property string modelData
                    required property int index
                    objectName: "notationItem" + index
                    text: modelData
                    checkable: true
                    checked: AppSettings.chordNotation === index
                    onTriggered: AppSettings.chordNotation = index
                }
            }
        }
        MenuItem {
            objectName: "soundingItem"
            text: qsTr("カポのとき実音も表示")
            checkable: true
            checked: AppSettings.soundingChords
            onTriggered: AppSettings.soundingChords = checked
        }
    }
}
