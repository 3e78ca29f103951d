import QtQuick
import QtQuick.Controls
import Verlume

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

    header: AppBar {
        id: appBar
        title: page.title
        drawer: drawer
    }

    CommonDrawer {
        id: drawer
    }
}
