pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Verlume.Core
import Verlume.Controls

// A song or set changed on two machines between syncs: both versions are kept in the library
// folder until the player keeps one here. Shows the first conflict; the next follows.
Pane {
    id: bar
    objectName: "syncConflictBar"

    readonly property var folder: App.libraryFolder
    readonly property var conflict: folder && folder.conflicts.length > 0 ? folder.conflicts[0] : null
    property bool comparing: false

    visible: conflict !== null
    anchors.left: parent.left
    anchors.right: parent.right
    // At the bottom, so that the bar and its menu stay in reach.
    anchors.bottom: parent.bottom
    z: 10
    Material.elevation: 6
    padding: 12

    ColumnLayout {
        anchors.fill: parent
        spacing: 8

        Label {
            objectName: "syncConflictText"
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            text: bar.conflict
                  ? (bar.conflict.kind === "song"
                     ? qsTr("曲「%1」は二か所で変更されました。どちらかを残すまで、両方とも取っておきます。")
                     : qsTr("セット「%1」は二か所で変更されました。どちらかを残すまで、両方とも取っておきます。"))
                        .arg(bar.conflict.title)
                  : ""
        }
        RowLayout {
            visible: bar.comparing
            Layout.fillWidth: true
            Layout.preferredHeight: 240
            Repeater {
                model: bar.conflict ? [[qsTr("こちら"), bar.conflict.current], [qsTr("もう一方"), bar.conflict.copy]] : []
                delegate: ColumnLayout {
                    id: side
                    required property var modelData
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    Label { text: side.modelData[0]; font.bold: true }
                    ScrollView {
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        TextArea {
                            readOnly: true
                            activeFocusOnPress: false
                            text: side.modelData[1]
                            font.family: "Noto Sans Mono CJK JP"
                        }
                    }
                }
            }
        }
        RowLayout {
            Button {
                objectName: "syncConflictCompare"
                text: bar.comparing ? qsTr("閉じる") : qsTr("比べる")
                flat: true
                // The page keys stay with the page shown behind the bar.
                focusPolicy: Qt.NoFocus
                onClicked: bar.comparing = !bar.comparing
            }
            Item { Layout.fillWidth: true }
            Button {
                objectName: "syncConflictKeepThis"
                text: qsTr("こちらを残す")
                focusPolicy: Qt.NoFocus
                onClicked: { bar.comparing = false; bar.folder.keepCurrent(bar.conflict.copyPath) }
            }
            Button {
                objectName: "syncConflictKeepOther"
                text: qsTr("もう一方を残す")
                focusPolicy: Qt.NoFocus
                highlighted: true
                onClicked: { bar.comparing = false; bar.folder.keepConflictCopy(bar.conflict.copyPath) }
            }
        }
    }
}
