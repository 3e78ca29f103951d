pragma Singleton
import QtQuick
import Verlume.Core
import Verlume.Controls

// The application's colours and fixed sizes, in one place. Every colour has a light value (the
// everyday look) and a dark one for dim stages; the setting switches them all at once, so every
// binding to a colour here redraws without anything being reloaded.
QtObject {
    readonly property bool dark: AppSettings.darkTheme

    readonly property color primary: "#673AB7"         // deep purple
    // The theme colour where it marks text or icons on the page: lighter on the dark frame.
    readonly property color accent: dark ? "#D1C4E9" : primary
    readonly property color accentBlue: "#448AFF"      // the confirmation dialog's accent
    // 87 % black: titles and body text; on the dark frame 87 % white.
    readonly property color textPrimary: dark ? "#DEFFFFFF" : "#DE000000"
    // 54 % black: subtitles, hints, icons; 70 % white on the dark frame, which stays legible at
    // a glance.
    readonly property color textSecondary: dark ? "#B3FFFFFF" : "#8A000000"
    // The page counter under the sheet.
    readonly property color textHint: dark ? "#A6FFFFFF" : "#99000000"
    readonly property color line: dark ? "#33FFFFFF" : "#1F000000" // table lines, blank cells
    readonly property color divider: dark ? "#61FFFFFF" : "#61000000" // under list rows
    readonly property color snackBar: "#323232"
    readonly property color snackBarText: "white"
    readonly property color snackBarError: "#FF8A80"
    readonly property color error: dark ? "#FFCDD2" : "#D32F2F"

    // The app bar and the drawer's header: black into the theme colour, white on top.
    readonly property color barStart: "black"
    readonly property color primaryText: "white"
    // The app bar's share switch while followers can connect.
    readonly property color sharingOn: "#B9F6CA"
    // The theme colour, lightly: behind the songs chosen for a playlist.
    readonly property color primaryTint: dark ? "#33673AB7" : "#14673AB7"

    // Behind a modal popup on the dark look (the light one keeps Material's own).
    readonly property color scrim: "#99000000"
    // A resting card's shadow: a soft halo and a darker edge below, drawn as plain rectangles.
    readonly property color cardShadow: "#0F000000"
    readonly property color cardShadowEdge: "#1F000000"
    // Cards, the drawer and dialogs that draw their own background.
    readonly property color surface: dark ? "#2C2C2C" : "white"
    readonly property color surfaceText: dark ? "#F0F0F0" : "black"

    // The key dialog's two buttons.
    readonly property color keyButton: dark ? "#0D47A1" : "#2196F3"
    readonly property color keyButtonText: "white"
    readonly property color keyResetButton: "#BDBDBD"
    readonly property color keyResetButtonText: "black"

    // The chord sheet in the viewers: near-black page, light chords and words, and lines and
    // filler bands dimmed so that they frame the chords without glaring.
    readonly property color page: dark ? "#0A0A0A" : "#FAFAFA"
    readonly property color sheetText: dark ? "#E6E6E6" : "black"
    readonly property color chordText: dark ? "#FFFFFF" : "black"
    readonly property color sheetLine: dark ? "#3A3A3A" : line
    // The fade at the page's bottom edge when more rows lie below: clear into the page colour.
    readonly property color pageFadeClear: dark ? "#000A0A0A" : "#00FFFFFF"
    readonly property color pageFade: dark ? "#E60A0A0A" : "#E6FFFFFF"

    readonly property int appBarHeight: 56
}
