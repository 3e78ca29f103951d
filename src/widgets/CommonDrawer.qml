pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Dialogs
import QtQuick.Layouts
import Verlume.Core
import Verlume.Controls

// The side panel of every screen: the header band and the four ways out. It belongs to its
// screen and leaves with it, so the entries do not close it before navigating.
Drawer {
    id: drawer

    // The route table's entries, as a script array.
    readonly property var entries: Navigator.drawerEntries

    Overlay.modal: Scrim {}

    width: Math.min(304, parent ? parent.width * 0.85 : 304)
    height: parent ? parent.height : 0
    edge: Qt.LeftEdge
    interactive: opened
    padding: 0

    background: Rectangle { color: Theme.surface }

    // Scrolls where the window is too low for every entry and setting. A child rather than the
    // contentItem: the named parts inside would make it immediate.
    Flickable {
        objectName: "drawerFlickable"
        anchors.fill: parent
        contentHeight: drawerContent.height
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollIndicator.vertical: ScrollIndicator {}

        Column {
            id: drawerContent
            objectName: "drawerContent"
            width: drawer.width

            Rectangle {
                objectName: "drawerHeader"
                width: parent.width
                height: 64
                gradient: Gradient {
                    orientation: Gradient.Horizontal
                    GradientStop { position: 0.0; color: Theme.barStart }
                    GradientStop { position: 1.0; color: Theme.primary }
                }
                Label {
                    anchors.verticalCenter: parent.verticalCenter
                    anchors.left: parent.left
                    anchors.leftMargin: 16
                    text: "Verlume"
                    color: Theme.primaryText
                    font.pixelSize: 20
                }
            }

            // The screens the route table gives a drawer entry, then the help page, which is no
            // screen of ours.
            Repeater {
                model: drawer.entries.concat([{ routeName: "", text: qsTr("HELP"), objectName: "drawerHelp" }])
                delegate: ItemDelegate {
                    id: entry
                    required property var modelData
                    objectName: modelData.objectName
                    text: modelData.text
                    width: drawer.width
                    height: 56
                    leftPadding: 16
                    rightPadding: 16
                    contentItem: RowLayout {
                        Label {
                            Layout.fillWidth: true
                            text: entry.text
                            font.pixelSize: 16
                            color: Theme.textPrimary
                        }
                        Text {
                            text: Icons.arrowRight
                            font.family: Icons.family
                            font.pixelSize: 24
                            color: Theme.textSecondary
                        }
                    }
                    onClicked: {
                        if (modelData.routeName)
                            Navigator.open(modelData.routeName)
                        else
                            AppSettings.openHelp()
                    }
                }
            }

            // Stage settings, kept between runs; the page shown follows them at once.
            Label {
                objectName: "chordSpellingLabel"
                width: drawer.width
                topPadding: 16
                leftPadding: 16
                text: qsTr("コードの表記", "chord names")
                font.pixelSize: 14
                color: Theme.textSecondary
            }
            Row {
                objectName: "chordSpellingChoices"
                leftPadding: 16
                spacing: 8
                Repeater {
                    model: [
                        { text: "♯", name: "spellingSharps" },
                        { text: "♭", name: "spellingFlats" },
                        { text: qsTr("auto"), name: "spellingAuto" }
                    ]
                    delegate: Button {
                        required property var modelData
                        required property int index
                        objectName: modelData.name
                        width: 72
                        text: modelData.text
                        font.pixelSize: 16
                        font.capitalization: Font.MixedCase
                        // Not checkable: a click would toggle the chosen one off and break this
                        // binding, leaving no spelling shown as chosen.
                        checked: AppSettings.chordSpelling === index
                        highlighted: checked
                        // White on the theme colour in both looks.
                        Material.accent: Theme.primary
                        onClicked: AppSettings.chordSpelling = index
                    }
                }
            }
            SwitchDelegate {
                objectName: "darkThemeSwitch"
                width: drawer.width
                leftPadding: 16
                rightPadding: 16
                text: qsTr("暗い画面（ステージ用）")
                font.pixelSize: 16
                checked: AppSettings.darkTheme
                onToggled: AppSettings.darkTheme = checked
            }
            // Shown at once, without a restart; each language is named in itself.
            Label {
                objectName: "languageLabel"
                width: drawer.width
                topPadding: 8
                leftPadding: 16
                text: qsTr("言語")
                font.pixelSize: 14
                color: Theme.textSecondary
            }
            Row {
                objectName: "languageChoices"
                leftPadding: 16
                spacing: 8
                Repeater {
                    model: [
                        { text: qsTr("システムに従う"), code: "", name: "languageSystem" },
                        { text: "日本語", code: "ja", name: "languageJapanese" },
                        { text: "English", code: "en", name: "languageEnglish" }
                    ]
                    delegate: Button {
                        required property var modelData
                        objectName: modelData.name
                        leftPadding: 10
                        rightPadding: 10
                        text: modelData.text
                        font.pixelSize: 14
                        font.capitalization: Font.MixedCase
                        highlighted: AppSettings.language === modelData.code
                        Material.accent: Theme.primary
                        onClicked: AppSettings.language = modelData.code
                    }
                }
            }
            // The folder a sync engine carries between machines; the database stays out of it.
            ItemDelegate {
                objectName: "libraryFolderItem"
                width: drawer.width
                leftPadding: 16
                text: qsTr("ライブラリフォルダー")
                      + (AppSettings.libraryFolder ? "\n" + AppSettings.libraryFolder : "\n" + qsTr("なし"))
                      // The library folder is typed QObject for QML: its class lies below the modules.
                      + (App.libraryFolder && App.libraryFolder.paused ? qsTr("（一時停止中）") : "") // qmllint disable type
                font.pixelSize: 14
                onClicked: libraryFolderDialog.open()
            }
            Button {
                objectName: "libraryFolderOff"
                visible: AppSettings.libraryFolder !== ""
                x: 16
                flat: true
                text: qsTr("同期をやめる")
                onClicked: AppSettings.libraryFolder = ""
            }
        }
    }

    FolderDialog {
        id: libraryFolderDialog
        title: qsTr("ライブラリフォルダー")
        onAccepted: AppSettings.setLibraryFolderUrl(selectedFolder)
    }
}
