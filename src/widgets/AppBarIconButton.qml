import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Verlume.Controls

// An icon button for app bars and the like, with an optional tooltip. A click leaves the keys
// where they are: the window hands a viewer's keys back to its pages as soon as anything else
// takes them, and a button that lost the focus while held down drops its click.
ToolButton {
    id: button

    property string iconText
    property string toolTipText
    property color iconColor: Theme.primaryText
    property int iconSize: 24

    implicitWidth: 48
    implicitHeight: 48
    focusPolicy: Qt.TabFocus
    font.family: Icons.family
    font.pixelSize: iconSize
    font.capitalization: Font.MixedCase
    text: iconText
    contentItem: Text {
        text: button.iconText
        font: button.font
        color: button.enabled ? button.iconColor : Qt.darker(button.iconColor, 1.6)
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
    Accessible.name: toolTipText
    // The window's one tooltip takes its text when it is asked to show; a new text while it
    // waits out its delay does not reach it, and a `visible` that read the text would ask again
    // before `text` has followed. So a button whose press changes its own tip (a switch) shows
    // the new one itself, and the tip never names the state just left.
    readonly property bool hasToolTip: toolTipText.length > 0
    // While the button's own menu is open the tip would cover it. Kept apart from the text: an
    // emptied text came back as an empty box once the menu closed.
    property bool toolTipHidden: false
    ToolTip.visible: hasToolTip && hovered && !toolTipHidden
    ToolTip.text: toolTipText
    ToolTip.delay: 500
    onToolTipTextChanged: if (hasToolTip && hovered) ToolTip.show(toolTipText)
}
