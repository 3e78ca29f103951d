#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

// What the readers of other apps' text share: songs typed as plain text, chords over the words
// or in brackets inside them, with header lines ("Key: D", "Capo 2"), section labels
// ("[Verse 1] x2", "Verse 1:") and tablature. Each is turned into ChordPro text, which the
// ChordPro reader then makes into our markup, so every format's chords are read and transposed
// the same way.
namespace PlainSongText {

// How a file writes its chords: English ("Bb", "Am") or German ("B" for Bb, "H" for B, lower
// case for minor).
enum class ChordStyle { English, German };

// The chord a token stands for, spelled as our markup spells it ("am" -> "Am", German "H7" ->
// "B7", "fis" -> "F#m"), or nothing for a token that is no chord. Lower-case roots count only
// with `allowLowerCase`, which a file earns by its chord lines.
std::optional<QString> chordName(QStringView token, ChordStyle style, bool allowLowerCase);

// The file's style, from every chord it holds: German when a root is "H".
ChordStyle styleOf(const QStringList& lines);

struct Header {
    QString title;
    QString artist;
};

enum class Flavor {
    OnSong,  // the first line is the title, the next the artist; "Verse 1:" labels
    TabSite, // a title line ("Song chords by Artist"), [ch] and [tab] markup
    OpenSong // "." chord lines, " " lyric lines, "[V1]" labels, ";" comments
};

// The text as ChordPro, with {title} and {artist} from its header when it has them.
QString toChordPro(const QString& text, Flavor flavor);

// ChordPro text with every bracketed chord read in the file's style (lower case, German).
QString normalizeChords(const QString& chordPro);

// Whether a line is a header line: "Key: D", "Capo 2", "Tempo: 96", "Title: ...".
bool isHeaderLine(QStringView line);

// How many lines of chord names stand over words, and how many header lines there are: what
// the sniffers weigh.
struct Signs {
    int chordLines = 0;
    int headerLines = 0;
    int colonLabels = 0;   // "Verse 1:"
    int bracketLabels = 0; // "[Verse 1]"
    int siteMarkup = 0;    // [ch], [tab]
    int inlineChords = 0;  // lines with [C] inside words
};
Signs signsOf(QStringView text);

} // namespace PlainSongText
