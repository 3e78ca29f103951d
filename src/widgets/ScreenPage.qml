import QtQuick
import QtQuick.Controls
import Verlume.Core
import Verlume.Controls

// The frame of every screen: the app bar with its drawer button and actions, and the drawer.
// A screen sets `title`, puts its actions into `actions` and its content into the page.
Page {
    id: page

    // Set by the navigator for every page.
    property string routeName
    property var argument
    property alias actions: appBar.actions
    property alias drawer: drawer
    // False while another page covers this one: bind a repeating view-model's `active` to it,
    // so that a covered screen stops reloading and starts again when it is shown.
    readonly property bool shown: StackView.visible
    // The part of a screen that reads keys of its own: a viewer's pages (a focus scope). The
    // window gives it the keyboard focus back whenever nothing else should have it.
    property Item keyTarget: null

    // The page became the current one again, after the pages above it went.
    signal returnedTo()

    property bool wasActivated: false
    StackView.onActivated: {
        if (wasActivated)
            returnedTo()
        wasActivated = true
    }

    // A title from the route table follows the language; screens that name themselves keep
    // their own.
    Connections {
        target: AppSettings
        function onLanguageChanged() {
            const title = page.routeName ? Navigator.routeTitle(page.routeName) : ""
            if (title)
                page.title = title
        }
    }

    header: AppBar {
        id: appBar
        title: page.title
        drawer: drawer
    }

    CommonDrawer {
        id: drawer
    }
}
