import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Verlume

// The round floating action button at the bottom right of list and editor screens.
RoundButton {
    id: fab

    property string iconText
    property string toolTipText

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
        color: "white"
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
    ToolTip.visible: toolTipText.length > 0 && hovered
    ToolTip.text: toolTipText
    ToolTip.delay: 500
}
