import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Verlume.Core
import Verlume.Controls

// The round floating action button at the bottom right of list and editor screens.
RoundButton {
    id: fab

    property string iconText
    property string toolTipText
    // Pressed while hovered: the tooltip stays hidden until the pointer leaves. A press usually
    // opens another screen, and the tooltip would otherwise show up over it, mid-transition.
    property bool pressedSinceHover: false

    anchors.right: parent.right
    anchors.bottom: parent.bottom
    anchors.rightMargin: 16
    // Moves up while the window's snack bar is shown, so the bar never hides it.
    anchors.bottomMargin: 16 + SnackBarHost.occupiedHeight
    width: 56
    height: 56
    z: 10
    Material.background: Theme.primary
    Material.elevation: 6
    font.family: Icons.family
    font.pixelSize: 24
    font.capitalization: Font.MixedCase
    contentItem: Text {
        text: fab.iconText
        font: fab.font
        color: Theme.primaryText
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
    background: Rectangle {
        radius: width / 2
        color: fab.down ? Qt.darker(Theme.primary, 1.15) : Theme.primary
        layer.enabled: true
    }
    Behavior on anchors.bottomMargin { NumberAnimation { duration: 150; easing.type: Easing.OutCubic } }

    Accessible.name: toolTipText
    onPressed: pressedSinceHover = true
    onHoveredChanged: if (!hovered) pressedSinceHover = false
    ToolTip.visible: toolTipText.length > 0 && hovered && !pressedSinceHover
    ToolTip.text: toolTipText
    ToolTip.delay: 500
}
