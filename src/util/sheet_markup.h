#pragma once

#include <QList>
#include <QString>
#include <QStringView>
#include <QVarLengthArray>

#include <optional>

// The one reader of our chord sheet markup's lines: the layout, the ChordPro writer and paste
// detection all take a song's pages and lines from here, so that they never disagree about what
// a line is.
//
// On top of comment lines, chord lines and text lines, a song may hold directive lines, each a
// "{name: argument}" on a line of its own:
//   - song information: key, capo, tempo, time, subtitle, album, year, composer, lyricist,
//     duration and "meta: name value";
//   - "{transpose: n}", which moves the chords after it by n semitones;
//   - "{start_of_tab}" ... "{end_of_tab}" (or sot/eot): the lines between are one tab block;
//   - "{chords: inline}", which makes lines that mix chords and words lyric lines, each chord
//     standing over the character after it. Songs without it keep such lines as chord tables, so
//     every song typed before lyric lines existed keeps its layout.
namespace SheetMarkup {

inline constexpr QStringView pageSeparator = u"[nextpage]\n";

struct Directive {
    QString name; // lower case
    QString argument;
    // A condition after the name ("{comment-guitar: ...}" gives "guitar"), in lower case.
    QString selector;
};

// A line that is a directive on its own: "{name}", "{name: argument}" or "{name argument}",
// spaces around it allowed. The argument runs to the last "}", so braces inside it are kept.
std::optional<Directive> parseDirective(QStringView line);

// A chord group: where its brackets stand in the line and what they hold.
struct Group {
    qsizetype open = 0;
    qsizetype close = 0;
    QStringView inner;
};
using Groups = QVarLengthArray<Group, 16>;

// The groups of a line, left to right, each from a "[" to the first "]" after it.
Groups groups(QStringView line);

// The text a comment tag shows, when the line holds one: from just after the first "{comment:"
// that has a "}" after it up to the line's last "}".
std::optional<QStringView> commentText(QStringView line);

// Whether a directive's name belongs to the song's information line.
bool isInfoName(QStringView name);
// The information field a directive stands for: "st" is "subtitle", "meta: bpm 96" is "bpm".
struct InfoValue {
    QString field;
    QString value;
};
InfoValue infoValue(const Directive& directive);

bool isInlineSwitch(QStringView line);
// Whether the song asks for lyric lines.
bool declaresInline(QStringView source);
// Whether a song that does not ask for lyric lines holds lines the switch would change: chords
// beside words, which it shows as chord tables.
bool holdsMixedLines(QStringView source);

// A lyric line's words and chords, read from a line of groups and words.
struct LyricChord {
    qsizetype position = 0; // in `words`
    QStringView name;       // without the annotation's "*"
    bool annotation = false;
};
struct Lyrics {
    QString words;
    QVarLengthArray<LyricChord, 16> chords;
};
Lyrics lyrics(QStringView line, const Groups& groups);

struct Line {
    enum class Kind {
        Comment,
        Chords,
        Lyrics,
        Text,
        Info,
        Transpose,
        InlineSwitch,
        Tab,
    };
    Kind kind = Kind::Text;
    // The line as typed; for a tab block, its lines between the start and the end, joined by line
    // feeds.
    QStringView text;
    // A comment's text.
    QStringView comment;
    // Chord and lyric lines: the groups, placed in `text`.
    Groups groups;
    // Information and transpose lines.
    Directive directive;
};

// The kind of one line read on its own (no tab block around it). `inlineSong` tells whether the
// song asks for lyric lines.
Line classify(QStringView line, bool inlineSong);

// The same song for a song that reads no lyric lines: each lyric line becomes a chord line of its
// chords (its annotations comment lines before it) over a text line of its words, and the switch
// goes. Every chord and word stays, though no longer over its character.
QString withoutLyricLines(const QString& source);

// One page of a song: its lines in order. The views point into the source.
using Page = QList<Line>;

// The song's pages as the layout cuts them: at every "[nextpage]" with its line feed, each piece
// split at its line feeds (an empty piece is one empty line), tab blocks read as one line each
// (an unclosed block ends with its page).
QList<Page> pages(QStringView source);
// The same, for a caller that has already read whether the song asks for lyric lines.
QList<Page> pages(QStringView source, bool inlineSong);

} // namespace SheetMarkup
