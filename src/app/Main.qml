import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Verlume
import Verlume.Core
import Verlume.Controls

ApplicationWindow {
    id: window

    // The current screen's title names the window in task switchers; shown, placed and
    // remembered by AppSettings.
    title: screen && screen.title ? screen.title + " — Verlume" : "Verlume"
    // The current screen: every page the navigator opens is a ScreenPage.
    readonly property ScreenPage screen: stack.currentItem as ScreenPage
    // The Material style brings its own face; every text of the program uses the application's.
    // Qt 6.4's lint knows no Qt.application.font.
    font.family: Qt.application.font.family // qmllint disable type

    Material.theme: AppSettings.darkTheme ? Material.Dark : Material.Light
    Material.primary: Theme.primary
    Material.accent: Theme.accent

    StackView {
        id: stack
        objectName: "stack"
        anchors.fill: parent
        Component.onCompleted: push(Navigator.pageUrl(Routes.home), Navigator.pageProperties(Routes.home))
    }

    // A page below the current one that shows the same route with the same argument, or null.
    // With `includeCurrent`, the current page too: pushing the page that is shown does nothing,
    // while replacing it with itself makes a new one (a viewer reopened in a new key).
    function pageOnStack(properties, includeCurrent) {
        for (let i = stack.depth - (includeCurrent ? 1 : 2); i >= 0; --i) {
            const page = stack.get(i, StackView.DontLoad)
            if (page && page.routeName === properties.routeName
                    && Navigator.sameArgument(page.argument, properties.argument))
                return page
        }
        return null
    }
    // Going to a screen that is on the stack already returns to it: a second copy would hold
    // its own pages and textures, and going back and forth would pile them up.
    function goTo(url, properties, replacing) {
        const existing = pageOnStack(properties, !replacing)
        if (existing === stack.currentItem)
            return
        if (existing)
            stack.pop(existing)
        else if (replacing)
            stack.replace(url, properties)
        else
            stack.push(url, properties)
    }

    Connections {
        target: Navigator
        function onPushRequested(url, properties) { window.goTo(url, properties, false) }
        function onReplaceRequested(url, properties) { window.goTo(url, properties, true) }
        function onResetRequested(url, properties) { stack.replace(null, url, properties) }
        function onCloseRequested() { if (stack.depth > 1) stack.pop() }
        function onCloseToBottomRequested() { stack.pop(null) }
    }

    SnackBar {}

    SyncConflictBar {}

    // The screen saver waits while a song is read from the window; a closed or minimised window
    // lets it run again.
    Binding {
        target: ScreenAwake
        property: "held"
        value: window.visible && window.visibility !== Window.Minimized && window.screen !== null
               && (window.screen.routeName === Routes.viewSong
                   || window.screen.routeName === Routes.viewPlaylistSong)
    }

    // The keys of a viewer never die: whenever its screen is the current one and the window is
    // active, its page area holds the keyboard focus unless a popup (drawer, dialog) does. A
    // popup does not give the focus back when it closes, and neither does a window switch.
    // A popup item keeps the focus after it has closed, so only a shown one counts.
    function focusInPopup() {
        const overlay = Overlay.overlay
        for (let item = window.activeFocusItem; item; item = item.parent) {
            if (item.parent === overlay)
                return item.visible
        }
        return false
    }
    // Popups shown, for Escape. The buttons' shared tool tip takes no keys and is not counted.
    readonly property int shownPopups: {
        const overlay = Overlay.overlay
        const tip = ToolTip.toolTip
        const tipItem = tip && tip.contentItem ? tip.contentItem.parent : null
        let shown = 0
        for (let i = 0; overlay && i < overlay.children.length; ++i) {
            if (overlay.children[i].visible && overlay.children[i] !== tipItem)
                ++shown
        }
        return shown
    }
    // The one rule: the keys are away while the current screen has a part that reads keys, the
    // window is active, no screen change is under way, no shown popup holds the focus, and that
    // part holds none either. Whatever took them (a popup that closed, a window switch, a click
    // on the bar, a new screen), they go back as soon as they are away; inside that part its own
    // focus scope decides where they land (the viewer's page area).
    readonly property bool keysAway: screen !== null && screen.keyTarget !== null && active
                                     && !stack.busy && !screen.keyTarget.activeFocus
                                     && !focusInPopup()
    onKeysAwayChanged: if (keysAway) Qt.callLater(giveKeysBack) // qmllint disable type
    function giveKeysBack() {
        if (keysAway)
            screen.keyTarget.forceActiveFocus()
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
    // Only while full screen, so that Escape keeps its other uses in a window, and only with no
    // popup shown: an open dialog or drawer takes Escape first, so one Escape on stage closes
    // it and the next leaves full screen.
    Shortcut {
        objectName: "leaveFullScreenShortcut"
        sequence: "Escape"
        context: Qt.ApplicationShortcut
        enabled: window.fullScreen && window.shownPopups === 0
        onActivated: window.leaveFullScreen()
        // A tool tip shown under the pointer closes on Escape as well.
        onActivatedAmbiguously: window.leaveFullScreen()
    }

    // The dark look for a dim stage, from any screen.
    Shortcut {
        objectName: "darkThemeShortcut"
        sequence: "Ctrl+Shift+D"
        context: Qt.ApplicationShortcut
        onActivated: AppSettings.darkTheme = !AppSettings.darkTheme
    }

    Component.onCompleted: AppSettings.showWindow(window)
}
