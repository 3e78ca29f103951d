import QtQuick
import QtQuick.Controls
import Verlume

// The screens that later work fills in: the frame, the drawer and the title.
ScreenPage {
    objectName: "placeholderScreen"
}
