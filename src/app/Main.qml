import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Verlume

ApplicationWindow {
    id: window

    // The current screen's title names the window in task switchers; shown, placed and
    // remembered by AppSettings.
    title: stack.currentItem && stack.currentItem.title ? stack.currentItem.title + " — Verlume"
                                                        : "Verlume"
    // The Material style brings its own face; every text of the program uses the application's.
    font.family: Qt.application.font.family

    Material.theme: Material.Light
    Material.primary: Theme.primary
    Material.accent: Theme.primary

    StackView {
        id: stack
        objectName: "stack"
        anchors.fill: parent
        Component.onCompleted: push(Navigator.pageUrl(Routes.home), Navigator.pageProperties(Routes.home))
    }

    Connections {
        target: Navigator
        function onPushRequested(url, properties) { stack.push(url, properties) }
        function onReplaceRequested(url, properties) { stack.replace(url, properties) }
        function onResetRequested(url, properties) { stack.replace(null, url, properties) }
        function onCloseRequested() { if (stack.depth > 1) stack.pop() }
        function onCloseToBottomRequested() { stack.pop(null) }
    }

    SnackBar {}

    // The screen saver waits while a song is read from the window; a closed or minimised window
    // lets it run again.
    Binding {
        target: ScreenAwake
        property: "held"
        value: window.visible && window.visibility !== Window.Minimized && stack.currentItem !== null
               && (stack.currentItem.routeName === Routes.viewSong
                   || stack.currentItem.routeName === Routes.viewPlaylistSong)
    }

    // Full screen for the stage, on every screen; it returns to a maximised window if it was one.
    property bool maximizedBeforeFullScreen: false
    readonly property bool fullScreen: visibility === Window.FullScreen

    function leaveFullScreen() {
        if (maximizedBeforeFullScreen)
            showMaximized()
        else
            showNormal()
    }

    Shortcut {
        objectName: "fullScreenShortcut"
        sequence: "F11"
        context: Qt.ApplicationShortcut
        onActivated: {
            if (window.fullScreen) {
                window.leaveFullScreen()
            } else {
                window.maximizedBeforeFullScreen = window.visibility === Window.Maximized
                window.showFullScreen()
            }
        }
    }
    // Only while full screen, so that Escape keeps its other uses in a window. An open popup
    // also wants Escape; leaving full screen comes first.
    Shortcut {
        objectName: "leaveFullScreenShortcut"
        sequence: "Escape"
        context: Qt.ApplicationShortcut
        enabled: window.fullScreen
        onActivated: window.leaveFullScreen()
        onActivatedAmbiguously: window.leaveFullScreen()
    }

    Component.onCompleted: AppSettings.showWindow(window)
}
