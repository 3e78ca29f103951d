import QtQuick
import QtQuick.Controls.Material
import Verlume.Controls

// The veil behind a modal drawer or dialog: Material's own on the light look; on the dark one a
// darker veil, where Material's pale one would wash the whole stage page out.
Rectangle {
    color: Theme.dark ? Theme.scrim : Material.backgroundDimColor
    Behavior on opacity { NumberAnimation { duration: 150 } }
}
