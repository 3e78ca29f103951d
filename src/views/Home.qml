import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Verlume.Core
import Verlume.Controls
import Verlume.Screens

// The song list: cards in the user's order, dragged by their handles into a new order.
// Ctrl+F or the search action opens a field that narrows the list as the user types.
ScreenPage {
    id: page
    objectName: "homeScreen"

    property bool searchOpen: false
    readonly property bool filtering: homeModel.found.filtering

    function openSearch() {
        searchOpen = true
        searchField.forceActiveFocus()
    }

    // Escape, or the close button: the whole list again.
    function closeSearch() {
        searchField.text = ""
        searchOpen = false
        songList.forceActiveFocus()
    }

    actions: [
        AppBarIconButton {
            objectName: "playlistsAction"
            iconText: Icons.folder
            onClicked: homeModel.openPlaylists()
        },
        AppBarIconButton {
            objectName: "searchAction"
            iconText: Icons.search
            toolTipText: qsTr("検索")
            // The open search bar has its own close button, which the tip would cover.
            toolTipHidden: page.searchOpen
            onClicked: page.searchOpen ? page.closeSearch() : page.openSearch()
        }
    ]

    Shortcut {
        objectName: "searchShortcut"
        // Qt 6.4's qmllint knows no StandardKey.
        sequence: StandardKey.Find // qmllint disable unqualified
        enabled: page.visible
        onActivated: page.openSearch()
    }

    HomeModel {
        id: homeModel
        active: page.shown
        app: App
        objectName: "viewModel"
    }
    Binding {
        // Qt 6.4's lint does not see a QObject in a proxy model of Qt's.
        target: homeModel.found // qmllint disable type
        property: "searchText"
        value: searchField.text
    }

    Pane {
        id: searchBar
        objectName: "searchBar"
        width: parent.width
        height: page.searchOpen ? implicitHeight : 0
        visible: page.searchOpen
        padding: 8
        topPadding: 4
        bottomPadding: 4
        Material.elevation: 1

        RowLayout {
            anchors.fill: parent
            spacing: 8

            Text {
                text: Icons.search
                font.family: Icons.family
                font.pixelSize: 24
                color: Theme.textSecondary
            }
            TextField {
                id: searchField
                objectName: "searchField"
                Layout.fillWidth: true
                placeholderText: qsTr("曲名・アーティスト名")
                selectByMouse: true
                Keys.onEscapePressed: page.closeSearch()
            }
            AppBarIconButton {
                objectName: "closeSearchButton"
                iconText: Icons.close
                iconColor: Theme.textSecondary
                onClicked: page.closeSearch()
            }
        }
    }

    ReorderableList {
        id: songList
        objectName: "songList"
        anchors.top: searchBar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        // The full list is reordered in place; a narrowed one only shows and opens songs.
        model: page.filtering ? homeModel.found : homeModel.songs
        dragEnabled: !page.filtering
        keyRole: "songId"
        titleRole: "songName"
        subtitleRole: "subtitle"
        iconText: Icons.musicNote
        rowObjectName: "songRow"
        refreshing: homeModel.refreshing
        // The add button and its margins, so that it never covers the last row's handle.
        bottomSpace: addButton.height + 2 * addButton.anchors.rightMargin
                     + SnackBarHost.occupiedHeight
        onRowClicked: (index) => page.filtering ? homeModel.openFoundSong(index)
                                                : homeModel.openSong(index)
        onRefreshRequested: homeModel.refresh()
    }

    FloatingButton {
        id: addButton
        objectName: "addSongButton"
        iconText: Icons.add
        toolTipText: qsTr("曲の追加")
        onClicked: homeModel.addSong()
    }
}
