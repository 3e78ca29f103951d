#pragma once

#include "util/chord_source_util.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringView>

// ChordPro files in and out of our chord sheet markup. Our markup reads ChordPro's inline
// chords as lyric lines, so:
//   - a line of words with inline chords stays as it is (the song is marked "{chords: inline}");
//     a line of chords alone becomes a chord line of ours, one cell per chord, or per bar when
//     bar signs stand between them; annotations in it "[*Riff]" become comment lines;
//   - a grid line becomes one chord line, one cell per bar;
//   - title and artist become the song's name and artist; subtitle, key, capo, tempo and the
//     like stay as the same directive lines, which our layout shows under the title; comments and
//     section labels become comment lines; tabs tab blocks; new_page "[nextpage]"; new_song the
//     next song; directives for another instrument and anything else are dropped and counted.
// The writer goes the other way, so that a song written and read back lays out the same, and so
// that other programs read every chord of it in order.
namespace ChordPro {

struct Song {
    // Our own song id when the file was written by us ({x_verlume_id: ...}); empty otherwise.
    QString songId;
    QString songName;
    QString artistName;
    QString source; // our markup

    friend bool operator==(const Song&, const Song&) = default;
};

struct ReadResult {
    QList<Song> songs;
    // Directives that have no place in our markup, by name in lower case, and how often each
    // stood in the text.
    QMap<QString, int> droppedDirectives;
    // Lines starting with "#", which the format keeps for the file's own notes.
    int droppedCommentLines = 0;
};

// The songs of ChordPro text, in order; a song without a title takes `baseName`. Text without
// anything but blank lines gives no song.
ReadResult read(const QString& text, const QString& baseName);

// One song as ChordPro text, every chord shifted by `keyShift` semitones and spelled as the
// viewers spell it, its key in the key it sounds in. `songId`, when given, is written as our own
// directive so that a later import knows the song. LF line ends.
QString write(const QString& songName, const QString& artistName, const QString& source,
              int keyShift = 0, ChordSpelling spelling = ChordSpelling::Sharps,
              const QString& songId = {});

struct SetEntry {
    QString songName;
    QString artistName;
    QString source;
    int keyShift = 0;
    QString songId;
};

// A set in one file: the set's name as a leading comment, then the songs, each in its own key,
// separated by {new_song}; "auto" spelling is decided for each song in its own key.
QString writeSet(const QString& setName, const QList<SetEntry>& songs,
                 ChordSpelling spelling = ChordSpelling::Sharps);

// Whether text looks like ChordPro rather than chords over words: a known directive on a line of
// its own, or a chord in brackets inside words.
bool looksLikeChordPro(QStringView text);

// Whether the line is a directive of the format that our markup does not know: any but a comment,
// which our markup writes the same way.
bool isForeignDirective(QStringView line);

// "define ×2, textsize ×1" and the "#" lines, for an import report; empty when nothing was
// dropped.
QString droppedSummary(const ReadResult& result);
// What stands between the items of such a summary, in the chosen language.
QString listSeparator();

// A line of words as a text line of our markup: brackets and braces that would make the line a
// chord line or a comment line become their full-width forms, so that every word stays shown.
QString asTextLine(const QString& line);

// The file name extensions (lower case, without the dot) that are read as ChordPro.
bool isChordProSuffix(const QString& suffix);

} // namespace ChordPro
