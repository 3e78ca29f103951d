pragma Singleton
import QtQuick

// The application's colours and fixed sizes, in one place.
QtObject {
    readonly property color primary: "#673AB7"        // deep purple
    readonly property color accentBlue: "#448AFF"     // the confirmation dialog's accent
    readonly property color line: "#1F000000"         // 12 % black: table lines, blank cells
    readonly property color divider: "#61000000"      // the thin dark line under list rows
    readonly property color snackBar: "#323232"
    readonly property int appBarHeight: 56
}
