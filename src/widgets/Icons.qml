pragma Singleton
import QtQuick

// Material Icons code points. Icons are shown by code point, not by ligature name, so that no
// control's text transform can break them.
QtObject {
    readonly property string family: "Material Icons"
    readonly property string add: "\ue145"
    readonly property string arrowBack: "\ue5c4"
    readonly property string arrowForward: "\ue5c8"
    readonly property string expandMore: "\ue5cf"
    readonly property string arrowRight: "\ue5df"
    readonly property string close: "\ue5cd"
    readonly property string deleteIcon: "\ue872"
    readonly property string dragHandle: "\ue25d"
    readonly property string edit: "\ue3c9"
    readonly property string errorOutline: "\ue001"
    readonly property string fileDownload: "\ue2c4"
    readonly property string folder: "\ue2c7"
    readonly property string folderOpen: "\ue2c8"
    readonly property string listNumbered: "\ue242"
    readonly property string menu: "\ue5d2"
    readonly property string musicNote: "\ue405"
    readonly property string print: "\ue8ad"
    readonly property string remove: "\ue15b"
    readonly property string save: "\ue161"
    readonly property string search: "\ue8b6"
    readonly property string settings: "\ue8b8"
    readonly property string visibility: "\ue8f4"
}
