import QtQuick
import QtQuick.Controls
import Verlume
import Verlume.Core
import Verlume.Controls

// The window's snack bar: one message at a time at the bottom, shown for 4 seconds whatever
// the pages above it do.
Rectangle {
    id: bar

    property bool isError: false

    function show(message, error) {
        label.text = message
        isError = error
        visible = true
        timer.restart()
    }

    objectName: "snackBar"
    anchors.left: parent.left
    anchors.right: parent.right
    anchors.bottom: parent.bottom
    height: Math.max(48, label.implicitHeight + 28)
    color: Theme.snackBar
    visible: false
    z: 1000

    Binding {
        target: SnackBarHost
        property: "occupiedHeight"
        value: bar.visible ? bar.height : 0
    }

    Row {
        anchors.left: parent.left
        anchors.leftMargin: 16
        anchors.right: parent.right
        anchors.rightMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        spacing: 12

        Text {
            visible: bar.isError
            text: Icons.errorOutline
            font.family: Icons.family
            font.pixelSize: 20
            color: Theme.snackBarError
            anchors.verticalCenter: parent.verticalCenter
        }
        Label {
            id: label
            objectName: "snackBarText"
            width: parent.width - (bar.isError ? 32 : 0)
            color: Theme.snackBarText
            font.pixelSize: 14
            wrapMode: Text.Wrap
            anchors.verticalCenter: parent.verticalCenter
        }
    }

    Timer {
        id: timer
        interval: 4000
        onTriggered: bar.visible = false
    }

    Connections {
        target: SnackBarHost
        function onMessagePosted(message, isError) { bar.show(message, isError) }
    }
}
