#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// One cell of a chord table: either a chord cell with its slot texts (four, or one per part when a
// group has more), or a blank cell that only fills a column.
struct ChordSheetCell {
    bool blank = true;
    QStringList slotTexts;
    // Size of the chord names; a blank cell has none and is drawn at the default text size.
    qreal fontSize = 0;

    friend bool operator==(const ChordSheetCell&, const ChordSheetCell&) = default;
};

// A chord standing over the character of a lyric line it is played on.
struct ChordSheetChord {
    // Index in the row's text of that character; the text's length for a chord after the words.
    qsizetype position = 0;
    QString name;
    // "[*Riff]": a note in the chord line, shown as typed and never transposed.
    bool annotation = false;

    friend bool operator==(const ChordSheetChord&, const ChordSheetChord&) = default;
};

// One item of a song's information line ("Key G", "Capo 2", "96 BPM").
struct SongInfoItem {
    // The directive it comes from, in lower case: "key", "capo", "tempo", ..., or the name a
    // "{meta: name value}" gives.
    QString field;
    // As typed; a key already shifted and spelled for the page.
    QString value;

    friend bool operator==(const SongInfoItem&, const SongInfoItem&) = default;
};

// One line of a page. Comment lines, chord tables and text tables are the rows of every song;
// lyric lines (words with chords over their characters) are read in songs that ask for them, and
// song information and tab blocks come from directive lines.
struct ChordSheetRow {
    enum class Kind { Comment, ChordTable, TextTable, LyricLine, SongInfo, TabBlock };

    Kind kind = Kind::TextTable;
    // The comment's captured text, the text table's line as typed, a lyric line's words, the
    // song information as shown (songInfoText), or a tab block's lines joined by line feeds.
    // Empty for chord tables.
    QString text;
    // The chord table's columns, chord cells first and blank cells after them.
    QList<ChordSheetCell> cells;
    qreal fontSize = 0;
    // A lyric line's chords in the order of their positions.
    QList<ChordSheetChord> chords;
    // Song information: the song's own at the top, or a key change in the song's body.
    QList<SongInfoItem> info;

    // An empty line: nothing to show, nothing to read.
    bool isEmptyLine() const {
        return (kind == Kind::TextTable || kind == Kind::LyricLine) && chords.isEmpty() &&
               text.isEmpty();
    }

    // Number of equal-width columns the row is drawn with; a comment line is no table.
    qsizetype columnCount() const {
        switch (kind) {
        case Kind::ChordTable:
            return cells.size();
        case Kind::TextTable:
            return 1;
        case Kind::Comment:
        case Kind::LyricLine:
        case Kind::SongInfo:
        case Kind::TabBlock:
            break;
        }
        return 0;
    }

    friend bool operator==(const ChordSheetRow&, const ChordSheetRow&) = default;
};

struct ChordSheetPage {
    // The height the caller asked for; a container may still give the page another box.
    qreal height = 0;
    QList<ChordSheetRow> rows;

    friend bool operator==(const ChordSheetPage&, const ChordSheetPage&) = default;
};

// How a transposed note is written: with sharps (C#), with flats (Db), or after the key the song
// lands in, its first chord after the shift: flats in F, Bb, Eb, Ab, Db, Gb and Dm, Gm, Cm, Fm,
// Bbm, Ebm, sharps in every other key. The values are kept in the settings; do not renumber.
enum class ChordSpelling { Sharps = 0, Flats = 1, Auto = 2 };

// Turns chord sheet markup into laid-out pages and transposes chord names. Stateless.
class ChordSourceUtil {
public:
    static constexpr int minimumColumns = 8;
    static constexpr int slotsPerCell = 4;
    static constexpr qreal commentFontFactor = 0.8;
    // The longest markup a song may hold, in characters: real songs are 1-10 K, and a viewer must
    // never be handed something it cannot lay out at once. Imports and the editor refuse more.
    static constexpr qsizetype maxSourceLength = 256 * 1024;

    // Appends one page per "[nextpage]\n"-separated piece of source to pages and returns pages.
    // The chords as written are played with the song's own capo ("{capo: n}", else none). Given
    // another capo (0-11; negative for the song's own), the chords are the shapes to play with
    // it, spelled in the shape key, and the song's information says so ("Capo 3: shapes in C")
    // beside the key as it sounds.
    static QList<ChordSheetPage>& generateChordList(const QString& source,
                                                    QList<ChordSheetPage>& pages, qreal pageHeight,
                                                    int keyShift, qreal baseFontSize,
                                                    ChordSpelling spelling = ChordSpelling::Sharps,
                                                    int capo = -1);

    static ChordSheetRow textTeble(const QString& text, qreal fontSize);
    // groups holds one slot list per chord group.
    static ChordSheetRow chordTable(const QList<QStringList>& groups, qreal fontSize);
    static ChordSheetCell chordCell(const QStringList& slotTexts, qreal fontSize);
    static ChordSheetCell chordBlankCell();

    // Shifts the root and the bass note after the first "/" by keyShift semitones, spelled with
    // sharps, or flats. Auto takes the key from this chord alone; a whole song resolves it first
    // with songSpelling(). Names that do not start with a note letter, and every name at shift 0,
    // come back unchanged.
    static QString convertKey(const QString& chord, int keyShift,
                              ChordSpelling spelling = ChordSpelling::Sharps);

    // Sharps or Flats for a song in markup: Auto decided by the first chord of `source` after
    // the shift (sharps when it has none); the others as they are.
    static ChordSpelling songSpelling(const QString& source, int keyShift, ChordSpelling spelling);
    // A song information line as shown under the title: "Key G · Capo 2 · 96 BPM · 4/4".
    static QString songInfoText(const QList<SongInfoItem>& info);

    // Whether a key, given as one chord name ("Bb", "Dm7"), is written with flats.
    static bool isFlatKey(const QString& chord);
};
