import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Verlume.Controls

// The app bar of every screen: a gradient from black to deep purple, the drawer button, the
// title and the screen's actions.
Rectangle {
    id: bar

    property string title
    property CommonDrawer drawer
    default property alias actions: actionRow.data

    implicitHeight: Theme.appBarHeight
    gradient: Gradient {
        orientation: Gradient.Horizontal
        GradientStop { position: 0.0; color: Theme.barStart }
        GradientStop { position: 1.0; color: Theme.primary }
    }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 4
        anchors.rightMargin: 4
        spacing: 0

        AppBarIconButton {
            objectName: "drawerButton"
            iconText: Icons.menu
            toolTipText: qsTr("Open navigation menu")
            onClicked: if (bar.drawer) bar.drawer.open()
        }
        Label {
            objectName: "appBarTitle"
            Layout.fillWidth: true
            Layout.leftMargin: 16
            text: bar.title
            color: Theme.primaryText
            font.pixelSize: 20
            font.weight: Font.Medium
            elide: Text.ElideRight
        }
        Row {
            id: actionRow
            spacing: 0
        }
    }
}
