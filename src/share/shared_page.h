#pragma once

#include "util/chord_source_util.h"

#include <QByteArray>
#include <QString>

// What a follower's browser shows: the leader's current page with what is around it. A plain
// value, so that the server depends on nothing of the screens.
struct SharedPage {
    QString songName;
    QString artistName;
    // The leader's shift, already applied to `page`.
    int keyShift = 0;
    // Zero-based, of pageCount.
    int pageIndex = 0;
    int pageCount = 0;
    // The next song's name while the last page is shown; empty otherwise.
    QString nextSongName;
    ChordSheetPage page;
    // How the leader spells transposed chords, and the song's first chord as the leader shows
    // it, which decides Auto for a follower's own key as it does for the leader's.
    ChordSpelling spelling = ChordSpelling::Sharps;
    QString keyChord;

    bool isEmpty() const { return pageCount == 0; }

    friend bool operator==(const SharedPage&, const SharedPage&) = default;
};

// The follower's own shift stays within what the leader's key dialog allows.
constexpr int minFollowerShift = -7;
constexpr int maxFollowerShift = 7;

// The page as one compact JSON message for a follower whose own shift is `followerShift`:
//   {type:"page", song, artist, shift, own, page (1-based), pages, next,
//    rows:[{k:"c"|"t"|"i"|"b", t:text} | {k:"h", cells:[null | [slot...]]} |
//          {k:"l", t:words, ch:[[position in t, name, 1 if an annotation]...]}]}
// ("c" comment, "t" text, "i" song information, "b" tab block: lines joined by "\n", "h" chord
// table, "l" lyric line with each chord over the character at its position.)
// Chords (root and slash bass) are moved by `followerShift` on top of the leader's shift and
// spelled as the leader spells them; text and comment lines are never touched. Font sizes and page
// heights stay with the leader: each browser sizes the page for its own screen.
QByteArray sharedPageMessage(const SharedPage& page, int followerShift);
// The spelling of a follower's own key: the leader's, with Auto decided by where the song's
// first chord lands after `followerShift`.
ChordSpelling followerSpelling(const SharedPage& page, int followerShift);
