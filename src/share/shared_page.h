#pragma once

#include "util/chord_notation.h"
#include "util/chord_source_util.h"
#include "util/chord_voicings.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

// A chord of the song as the leader shows it, with the key it is read in where it first comes.
struct SongChord {
    QString name;
    MusicKey key;

    friend bool operator==(const SongChord&, const SongChord&) = default;
};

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
    // The capo the leader plays, whose shapes `page` shows (0-11), and the song's own {capo}:
    // the information line names its keys after both, as the leader's viewer does.
    int capo = 0;
    int songCapo = 0;
    // The key of the shapes on the page where it starts (invalid when nobody knows it), and
    // whether it was guessed from the chords; information rows on the page may change it.
    MusicKey key;
    bool keyInferred = false;
    // Every chord of the song, once each in the order they come: the follower's diagrams.
    QList<SongChord> songChords;
    Tuning tuning = Tuning::standard();

    bool isEmpty() const { return pageCount == 0; }

    friend bool operator==(const SharedPage&, const SharedPage&) = default;
};

// The follower's own shift stays within what the leader's key dialog allows, and so does a capo.
constexpr int minFollowerShift = -7;
constexpr int maxFollowerShift = 7;
constexpr int maxFollowerCapo = 11;
// Songs with more chords than this show the diagrams of the first ones only: the page stays
// a few kilobytes.
constexpr int maxSharedDiagrams = 48;

// How one follower reads the page; every part of it lives in that follower's browser.
struct FollowerView {
    int shift = 0;
    // Negative: the leader's capo.
    int capo = -1;
    ChordNotation::Notation notation = ChordNotation::Notation::Letters;
    bool diagrams = false;

    // `current` with what `message` ("hello" or "view") asks for, each part held in its range;
    // a part the message leaves out, or gives in a form not known, stays as it was.
    static FollowerView read(const QJsonObject& message, FollowerView current);
    static FollowerView read(const QJsonObject& message);
    // One number for each distinct view, for the server's messages of a page.
    int id() const;

    friend bool operator==(const FollowerView&, const FollowerView&) = default;
};

// The page as one compact JSON message for a follower who reads it as `view`:
//   {type:"page", song, artist, shift, own, page (1-based), pages, next,
//    capo, leaderCapo, notation, key, inferred,
//    rows:[{k:"c"|"t"|"i"|"b", t:text} | {k:"h", cells:[null | [slot...]]} |
//          {k:"l", t:words, ch:[[position in t, name, 1 if an annotation]...]}],
//    diagrams (when asked for): {tuning, chords:[[name, shape name or "", [fret per string,
//          lowest string first, -1 unplayed], [[barre fret, from string, to string]...]]...]}}
// ("c" comment, "t" text, "i" song information, "b" tab block: lines joined by "\n", "h" chord
// table, "l" lyric line with each chord over the character at its position.)
// Chords (root and slash bass) are moved by the follower's shift on top of the leader's, and to
// the shapes of the follower's capo, spelled with the leader's sharps or flats, or in the key of
// the shapes where the leader spells after the key; then written in the follower's notation;
// numbers and numerals count from the key of the shapes, which follows the key changes of the song.
// `capo` is the capo the shapes are for, `key` the key the page starts in. Text and comment lines
// are never touched. Font sizes and page heights stay with the leader: each browser sizes the page
// for its own screen. `diagrams`, when given, is sharedDiagrams() of the same song and view, kept
// from another page.
QByteArray sharedPageMessage(const SharedPage& page, const FollowerView& view,
                             const QJsonObject* diagrams = nullptr);
// The "diagrams" of a follower's page: the same on every page of the song.
QJsonObject sharedDiagrams(const SharedPage& page, const FollowerView& view);
// Whether two pages are of a song whose diagrams are the same for every view.
bool sameDiagrams(const SharedPage& a, const SharedPage& b);
// The spelling of chords moved `shift` semitones from the leader's: the leader's, with Auto
// decided by where the song's first chord lands.
ChordSpelling followerSpelling(const SharedPage& page, int shift);

// The key an information row names for the shapes shown after it, when the leader plays
// `capoOffset` frets above the song's own capo; invalid for a row that names none.
MusicKey namedShapeKey(const ChordSheetRow& row, int capoOffset);

// Page `pageIndex` of `pages`, which the leader laid out from `source` at `keyShift` with a capo
// at `capo` (0-11) and `spelling`, with what a follower needs of the rest of the song: its
// first chord, its capo, the key the page starts in and its chords. Names are left to the
// caller.
SharedPage sharedSongPage(const QString& source, const QList<ChordSheetPage>& pages, int pageIndex,
                          int keyShift, int capo, ChordSpelling spelling);
