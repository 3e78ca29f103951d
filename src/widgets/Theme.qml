pragma Singleton
import QtQuick

// The application's colours and fixed sizes, in one place.
QtObject {
    readonly property color primary: "#673AB7"         // deep purple
    readonly property color accentBlue: "#448AFF"      // the confirmation dialog's accent
    readonly property color textPrimary: "#DE000000"   // 87 % black: titles and body text
    readonly property color textSecondary: "#8A000000" // 54 % black: subtitles, hints, icons
    readonly property color line: "#1F000000"          // 12 % black: table lines, blank cells
    readonly property color divider: "#61000000"       // the thin dark line under list rows
    readonly property color snackBar: "#323232"
    readonly property int appBarHeight: 56
}
