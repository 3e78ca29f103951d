/*
 * Checks how chord names are transposed and how a song's markup becomes pages of rows, by
 * comparing ChordSourceUtil's results with tables written out by hand. Small builders make the
 * expected rows, and short helpers run the layout and strip or flatten its pages, so most cases
 * fit on one line of a table. Simple markup is compared as whole row objects, while lyric lines,
 * song information, tab blocks and capos are compared as one-line strings. A further test runs a
 * second, much simpler layout over a generated collection and expects equal pages. The tests share
 * no state, so they can run in any order or alone.
 */
#include "generated_collection.h"
#include "util/chord_source_util.h"

#include <QRegularExpression>
#include <QTest>

#include <climits>

// Lets rows be stored in the QVariant-based test tables: lineKinds_data has a column of rows and
// pageSplitting_data a column of nested lists of them.
Q_DECLARE_METATYPE(ChordSheetRow)

// Readable failure messages for row comparisons.
char* toString(const ChordSheetRow& row) {
    // Indexed by the numeric value of row.kind, so the order here must follow the order of the
    // enum. A kind with a value above 5 would read past the end of the array.
    static const char* kinds[] = {"Comment",   "ChordTable", "TextTable",
                                  "LyricLine", "SongInfo",   "TabBlock"};
    // A cell holding C and G prints as [C|G||]@30. A blank cell prints as the bare word, without
    // its texts or size.
    QStringList cells;
    for (const ChordSheetCell& cell : row.cells) {
        cells
            << (cell.blank
                    ? QStringLiteral("blank")
                    : QStringLiteral("[%1]@%2").arg(cell.slotTexts.join(u'|')).arg(cell.fontSize));
    }
    const QString text = QStringLiteral("%1 \"%2\" @%3 {%4}")
                             .arg(QLatin1String(kinds[int(row.kind)]), row.text)
                             .arg(row.fontSize)
                             .arg(cells.join(u' '));
    // Qt Test releases the returned string with delete[], so it has to be a copy made by qstrdup
    // and not a pointer into the temporary byte array.
    return qstrdup(text.toUtf8().constData());
}

namespace {

// Font size passed to every layout in these tests. Text and chord rows are expected at 30, comment
// rows at 30 * 0.8 = 24, and blank padding cells at 0.
constexpr qreal baseSize = 30;

// The text is the whole source line, untouched, including spaces, stray brackets and a trailing
// carriage return.
ChordSheetRow textRow(const QString& text) {
    return {ChordSheetRow::Kind::TextTable, text, {}, baseSize};
}

ChordSheetRow commentRow(const QString& text) {
    return {ChordSheetRow::Kind::Comment, text, {}, baseSize * 0.8};
}

// A chord table as a reader of the sheet sees it: the chord cells in order, then blank cells up
// to eight columns.
ChordSheetRow chordRow(const QList<QStringList>& chordCells) {
    ChordSheetRow row{ChordSheetRow::Kind::ChordTable, {}, {}, baseSize};
    // The texts are taken as given and not padded here, so callers spell out all four slots of a
    // group, as in {"C", "", "", ""}.
    for (const QStringList& texts : chordCells)
        row.cells.append({false, texts, baseSize});
    // Eight is a minimum: nine groups give nine cells and no padding. A padding cell has no slot
    // texts at all, which keeps it apart from the cell of an empty group, which is not blank and
    // has four empty slots.
    while (row.cells.size() < 8)
        row.cells.append({true, {}, 0});
    return row;
}

QList<ChordSheetPage> layout(const QString& source, int keyShift = 0) {
    QList<ChordSheetPage> pages;
    // Starts from an empty list, so the result holds this song's pages alone. Spelling and capo
    // are left to the function's defaults.
    ChordSourceUtil::generateChordList(source, pages, 600, keyShift, baseSize);
    return pages;
}

// Drops the page heights but keeps the nesting, so a comparison still shows on which page each row
// stands.
QList<QList<ChordSheetRow>> rowsOf(const QList<ChordSheetPage>& pages) {
    QList<QList<ChordSheetRow>> result;
    for (const ChordSheetPage& page : pages)
        result.append(page.rows);
    return result;
}

} // namespace

// Qt Test finds tests through the meta-object, as private slots, so a new test has to be declared
// here to run. A table belongs to its test by name alone: if one half of a pair is renamed without
// the other, the test runs without rows and its QFETCH calls fail.
class TestChordSourceUtil : public QObject {
    Q_OBJECT

private slots:
    void convertKey_data();
    void convertKey();
    void convertKeyKeepsUnshiftedNameAsWritten();
    void spelledConvertKey_data();
    void spelledConvertKey();
    void songSpelling_data();
    void songSpelling();
    void autoSpellingFollowsTheSongsKey();

    void pageSplitting_data();
    void pageSplitting();
    void appendsToCallersList();

    void lineKinds_data();
    void lineKinds();
    void chordGroupsAreTransposed();
    void columnCounts();

    void songModelRows_data();
    void songModelRows();
    void oldSongsLayOutAsBefore();
    void capoShapes_data();
    void capoShapes();
};

// Covers shifts over the whole int range. INT_MAX leaves 7 when divided by 12, so B (11) goes to
// 18, which wraps to 6, F#. INT_MIN is the same as +4, so Cb (also 11) goes to 15, which wraps to
// 3, D#. Adding such a shift to the note before reducing it could overflow.
void TestChordSourceUtil::convertKey_data() {
    QTest::addColumn<QString>("chord");
    QTest::addColumn<int>("shift");
    QTest::addColumn<QString>("expected");

    struct Case {
        const char* chord;
        int shift;
        const char* expected;
    };
    // With C as 0, the new root is the old one plus the shift, modulo 12: F# is 6, 6 + 7 = 13, and
    // 13 wraps to 1, C#. What follows the note name is carried over as it is. A name that does not
    // start with a note letter A to G in upper case comes back whole, even with a slash in it, as
    // "/G" does.
    const Case cases[] = {
        // Roots, sharps in every result.
        {"C", 2, "D"},
        {"C", -1, "B"},
        {"B", 1, "C"},
        {"C#m7", 1, "Dm7"},
        {"C#m7", -2, "Bm7"},
        {"F#m", 7, "C#m"},
        {"G#", 5, "C#"},
        {"E", -5, "B"},
        {"F", 7, "C"},
        {"A7sus4", -7, "D7sus4"},
        // Flats are read one below their letter and come back as sharps.
        {"Bb", 1, "B"},
        {"Bb", 3, "C#"},
        {"Dbmaj7", -2, "Bmaj7"},
        {"Eb", -4, "B"},
        {"Cb", 1, "C"},
        {"Cb", -1, "A#"},
        {"Fb", 1, "F"},
        // The bass of a slash chord moves with the root.
        {"Am/G", 2, "Bm/A"},
        {"Am/G", -3, "F#m/E"},
        {"D/F#", 2, "E/G#"},
        {"D/F#", -1, "C#/F"},
        {"C/Bb", 2, "D/C"},
        {"G/B", 2, "A/C#"},
        {"Cm7/Eb", 3, "D#m7/F#"},
        {"C/Gbsus", 1, "C#/Gsus"},
        {"C/E/G", 2, "D/F#/G"},
        // After the slash only a note letter is transposed.
        {"C/9", 2, "D/9"},
        {"C/", 2, "D/"},
        {"Dm/c", 2, "Em/c"},
        {"/", 2, "/"},
        {"/G", 2, "/G"},
        // E# and B# are the next natural note, as root and as bass.
        {"E#", 1, "F#"},
        {"B#", 1, "C#"},
        {"E#m", -1, "Em"},
        {"B#7", -1, "B7"},
        {"C/E#", 2, "D/G"},
        {"C/B#", 1, "C#/C#"},
        // Any shift wraps as often as needed.
        {"C", 12, "C"},
        {"Bb", 12, "A#"},
        {"C", 14, "D"},
        {"C", -13, "B"},
        {"D", 24, "D"},
        {"A", -25, "G#"},
        {"Cb", 13, "C"},
        {"B#", -12, "C"},
        {"B", INT_MAX, "F#"},
        {"Cb", INT_MIN, "D#"},
        // Not chords.
        {"N.C.", 2, "N.C."},
        {"am", 2, "am"},
        {"", 2, ""},
        {"nextpage", 2, "nextpage"},
        {"H7", 2, "H7"},
        {"x", -3, "x"},
    };
    for (const Case& c : cases) {
        // The same chord occurs with several shifts, so the signed shift is part of the row name,
        // as in "C#m7 -2", to tell the rows apart.
        QTest::addRow("%s %+d", c.chord, c.shift)
            << QString::fromUtf8(c.chord) << c.shift << QString::fromUtf8(c.expected);
    }
}

void TestChordSourceUtil::convertKey() {
    QFETCH(QString, chord);
    QFETCH(int, shift);
    QFETCH(QString, expected);
    QCOMPARE(ChordSourceUtil::convertKey(chord, shift), expected);
}

// Shift 0 is a case of its own and not just a move by no semitones. Bb moved by 12 comes back as
// A#, as the table above shows, but moved by 0 it must stay Bb, in whichever spelling is asked
// for.
void TestChordSourceUtil::convertKeyKeepsUnshiftedNameAsWritten() {
    for (const QString& chord :
         {QStringLiteral("Bb"), QStringLiteral("E#m"), QStringLiteral("G"), QStringLiteral("Am/Gb"),
          QStringLiteral("Dbmaj7/Ab"), QStringLiteral("C#/F"), QStringLiteral("A#m")}) {
        QCOMPARE(ChordSourceUtil::convertKey(chord, 0), chord);
        for (const ChordSpelling spelling :
             {ChordSpelling::Sharps, ChordSpelling::Flats, ChordSpelling::Auto})
            QCOMPARE(ChordSourceUtil::convertKey(chord, 0, spelling), chord);
    }
    // Also inside a song: a song at shift 0 reads exactly as typed, whatever key it is in.
    const QString source = QStringLiteral("[A#|Gb/C#][D#m][Dbmaj7/A#]");
    // Respelling this source in flats would turn A# into Bb and D#m into Ebm, and respelling it in
    // sharps would turn Gb into F#, so unchanged rows rule out both.
    for (const ChordSpelling spelling : {ChordSpelling::Flats, ChordSpelling::Auto}) {
        QList<ChordSheetPage> pages;
        ChordSourceUtil::generateChordList(source, pages, 600, 0, baseSize, spelling);
        QCOMPARE(pages[0].rows,
                 QList<ChordSheetRow>{chordRow(
                     {{"A#", "Gb/C#", "", ""}, {"D#m", "", "", ""}, {"Dbmaj7/A#", "", "", ""}})});
    }
}

// Every root, each spelling, a few keys; auto decides by the chord's own landing key here
// (a song decides once, by its first chord: below).
void TestChordSourceUtil::spelledConvertKey_data() {
    QTest::addColumn<QString>("chord");
    QTest::addColumn<int>("shift");
    QTest::addColumn<QString>("sharps");
    QTest::addColumn<QString>("flats");
    QTest::addColumn<QString>("automatic");

    struct Case {
        const char* chord;
        int shift;
        const char* sharps;
        const char* flats;
        const char* automatic;
    };
    // In the automatic column, a major chord landing on a black key takes the flat name (Db, Eb,
    // Gb, Ab, Bb). Minor chords split: C#m, F#m and G#m are sharp, Ebm and Bbm are flat. The bass
    // has no say and follows the root's choice: D/F# moved by 2 lands in E, so its bass is G#,
    // while Em/D moved by 1 lands in Fm, so its bass is Eb.
    const Case cases[] = {
        {"C", 1, "C#", "Db", "Db"},
        {"C", -3, "A", "A", "A"},
        {"Db", 1, "D", "D", "D"},
        {"Db", -3, "A#", "Bb", "Bb"},
        {"D", 1, "D#", "Eb", "Eb"},
        {"D", -3, "B", "B", "B"},
        {"Eb", 1, "E", "E", "E"},
        {"Eb", -3, "C", "C", "C"},
        {"E", 1, "F", "F", "F"},
        {"E", -3, "C#", "Db", "Db"},
        {"F", 1, "F#", "Gb", "Gb"},
        {"F", -3, "D", "D", "D"},
        {"F#", 1, "G", "G", "G"},
        {"F#", -3, "D#", "Eb", "Eb"},
        {"G", 1, "G#", "Ab", "Ab"},
        {"G", -3, "E", "E", "E"},
        {"Ab", 1, "A", "A", "A"},
        {"Ab", -3, "F", "F", "F"},
        {"A", 1, "A#", "Bb", "Bb"},
        {"A", -3, "F#", "Gb", "Gb"},
        {"Bb", 1, "B", "B", "B"},
        {"Bb", -3, "G", "G", "G"},
        {"B", 1, "C", "C", "C"},
        {"B", -3, "G#", "Ab", "Ab"},
        {"Cm", 1, "C#m", "Dbm", "C#m"},
        {"Cm", 2, "Dm", "Dm", "Dm"},
        {"Cm", 5, "Fm", "Fm", "Fm"},
        {"C#m7", 1, "Dm7", "Dm7", "Dm7"},
        {"C#m7", 2, "D#m7", "Ebm7", "Ebm7"},
        {"C#m7", 5, "F#m7", "Gbm7", "F#m7"},
        {"Ebm", 1, "Em", "Em", "Em"},
        {"Ebm", 2, "Fm", "Fm", "Fm"},
        {"Ebm", 5, "G#m", "Abm", "G#m"},
        {"Fmaj7", 1, "F#maj7", "Gbmaj7", "Gbmaj7"},
        {"Fmaj7", 2, "Gmaj7", "Gmaj7", "Gmaj7"},
        {"Fmaj7", 5, "A#maj7", "Bbmaj7", "Bbmaj7"},
        {"Gm", 1, "G#m", "Abm", "G#m"},
        {"Gm", 2, "Am", "Am", "Am"},
        {"Gm", 5, "Cm", "Cm", "Cm"},
        {"Am/G", 1, "A#m/G#", "Bbm/Ab", "Bbm/Ab"},
        {"Am/G", 2, "Bm/A", "Bm/A", "Bm/A"},
        {"Am/G", 5, "Dm/C", "Dm/C", "Dm/C"},
        {"D/F#", 1, "D#/G", "Eb/G", "Eb/G"},
        {"D/F#", 2, "E/G#", "E/Ab", "E/G#"},
        {"D/F#", 5, "G/B", "G/B", "G/B"},
        {"C/E", 1, "C#/F", "Db/F", "Db/F"},
        {"C/E", 2, "D/F#", "D/Gb", "D/F#"},
        {"C/E", 5, "F/A", "F/A", "F/A"},
        {"G/B", 1, "G#/C", "Ab/C", "Ab/C"},
        {"G/B", 2, "A/C#", "A/Db", "A/C#"},
        {"G/B", 5, "C/E", "C/E", "C/E"},
        {"Em/D", 1, "Fm/D#", "Fm/Eb", "Fm/Eb"},
        {"Em/D", 2, "F#m/E", "Gbm/E", "F#m/E"},
        {"Em/D", 5, "Am/G", "Am/G", "Am/G"},
        {"Bbm7/Db", 1, "Bm7/D", "Bm7/D", "Bm7/D"},
        {"Bbm7/Db", 2, "Cm7/D#", "Cm7/Eb", "Cm7/Eb"},
        {"Bbm7/Db", 5, "D#m7/F#", "Ebm7/Gb", "Ebm7/Gb"},
        // Not chords stay as they are in every spelling.
        {"N.C.", 3, "N.C.", "N.C.", "N.C."},
        {"/G", 3, "/G", "/G", "/G"},
    };
    for (const Case& c : cases) {
        QTest::addRow("%s %+d", c.chord, c.shift)
            << QString::fromUtf8(c.chord) << c.shift << QString::fromUtf8(c.sharps)
            << QString::fromUtf8(c.flats) << QString::fromUtf8(c.automatic);
    }
}

void TestChordSourceUtil::spelledConvertKey() {
    QFETCH(QString, chord);
    QFETCH(int, shift);
    QFETCH(QString, sharps);
    QFETCH(QString, flats);
    QFETCH(QString, automatic);
    QCOMPARE(ChordSourceUtil::convertKey(chord, shift, ChordSpelling::Sharps), sharps);
    // The call without a spelling is held to the sharps column too, so a changed default for that
    // argument fails here.
    QCOMPARE(ChordSourceUtil::convertKey(chord, shift), sharps);
    QCOMPARE(ChordSourceUtil::convertKey(chord, shift, ChordSpelling::Flats), flats);
    QCOMPARE(ChordSourceUtil::convertKey(chord, shift, ChordSpelling::Auto), automatic);
}

// The key a song lands in is its first chord after the shift.
void TestChordSourceUtil::songSpelling_data() {
    QTest::addColumn<QString>("source");
    QTest::addColumn<int>("shift");
    QTest::addColumn<bool>("flats");

    // Each flat key, major and minor, reached from another key.
    QTest::newRow("C to F") << QStringLiteral("[C][G]") << 5 << true;
    QTest::newRow("A to Bb") << QStringLiteral("[A][E]") << 1 << true;
    QTest::newRow("D to Eb") << QStringLiteral("[D]") << 1 << true;
    QTest::newRow("G to Ab") << QStringLiteral("[G]") << 1 << true;
    QTest::newRow("C to Db") << QStringLiteral("[C]") << 1 << true;
    QTest::newRow("E to Gb") << QStringLiteral("[E7]") << 2 << true;
    QTest::newRow("Am to Dm") << QStringLiteral("[Am]") << 5 << true;
    QTest::newRow("Em to Gm") << QStringLiteral("[Em7]") << 3 << true;
    QTest::newRow("Am to Cm") << QStringLiteral("[Am]") << 3 << true;
    QTest::newRow("Dm to Fm") << QStringLiteral("[Dm]") << 3 << true;
    QTest::newRow("Am to Bbm") << QStringLiteral("[Am]") << 1 << true;
    QTest::newRow("Dm to Ebm") << QStringLiteral("[Dmin]") << 1 << true;
    // The same pitches with the other quality, and sharp keys.
    QTest::newRow("Cm to C#m") << QStringLiteral("[Cm]") << 1 << false;
    QTest::newRow("Em to F#m") << QStringLiteral("[Em]") << 2 << false;
    // G#m goes with sharps although the major key on the same pitch, Ab, goes with flats, so the
    // quality of the chord has to be read as well as its root.
    QTest::newRow("Am to G#m") << QStringLiteral("[Am]") << -1 << false;
    QTest::newRow("Bm to Am") << QStringLiteral("[Bm]") << -2 << false;
    // "maj" begins with an m but is not minor. Read as minor, C moved by 1 would land in C#m,
    // which takes sharps, and the row would fail.
    QTest::newRow("Cmaj7 to Dbmaj7") << QStringLiteral("[Cmaj7]") << 1 << true;
    QTest::newRow("Bbmaj7 to Cmaj7") << QStringLiteral("[Bbmaj7]") << 2 << false;
    QTest::newRow("C to E") << QStringLiteral("[C][F]") << 4 << false;
    QTest::newRow("C to Gb") << QStringLiteral("[C]") << 6 << true;
    QTest::newRow("C to A") << QStringLiteral("[C]") << -3 << false;
    QTest::newRow("C to B") << QStringLiteral("[C]") << -1 << false;
    // Only a chord line's first note name counts: not comments, words or "N.C.".
    QTest::newRow("comment first")
        << QStringLiteral("{comment:Key [D]}\nla\n[N.C.|C][G]") << 5 << true;
    // C moved by 5 lands in F, a flat key. The D after the slash plays no part in the choice.
    QTest::newRow("slash bass ignored") << QStringLiteral("[C/D]") << 5 << true;
    // An empty slot is passed over and the search goes on within the same group: Am moved by 5
    // gives Dm, a flat key.
    QTest::newRow("blank slot first") << QStringLiteral("[|Am]") << 5 << true;
    // The search for the first chord crosses page borders, and the separator itself is not taken
    // for a chord. G moved by 3 gives Bb.
    QTest::newRow("later pages") << QStringLiteral("words\n[nextpage]\n[G]") << 3 << true;
    // With no chord to decide by, the automatic choice falls back to sharps.
    QTest::newRow("no chord") << QStringLiteral("words only\n{comment:x}") << 5 << false;
    QTest::newRow("empty") << QStringLiteral("") << 5 << false;
}

void TestChordSourceUtil::songSpelling() {
    QFETCH(QString, source);
    QFETCH(int, shift);
    QFETCH(bool, flats);
    // Auto is resolved to one of the two fixed spellings and does not come back as Auto.
    QCOMPARE(ChordSourceUtil::songSpelling(source, shift, ChordSpelling::Auto),
             flats ? ChordSpelling::Flats : ChordSpelling::Sharps);
    // The fixed spellings are kept whatever the song.
    QCOMPARE(ChordSourceUtil::songSpelling(source, shift, ChordSpelling::Sharps),
             ChordSpelling::Sharps);
    QCOMPARE(ChordSourceUtil::songSpelling(source, shift, ChordSpelling::Flats),
             ChordSpelling::Flats);
}

// One spelling for a whole song: a set moved into F reads Bb, and a song moved into D keeps A#
// even though Bb alone would be a flat key.
void TestChordSourceUtil::autoSpellingFollowsTheSongsKey() {
    const auto rows = [](const QString& source, int shift, ChordSpelling spelling) {
        QList<ChordSheetPage> pages;
        ChordSourceUtil::generateChordList(source, pages, 600, shift, baseSize, spelling);
        return rowsOf(pages);
    };
    const QString inC = QStringLiteral("{comment:Verse}\n[C|F][G7|C/E]\nla\n[nextpage]\n[Am|Dm7]");
    // C moved by 5 lands in F, so the whole song takes flats: F becomes Bb, not A#, and the second
    // page keeps that choice. The empty text row comes from the line feed before the separator,
    // which leaves an empty last line on the first page.
    QCOMPARE(rows(inC, 5, ChordSpelling::Auto),
             (QList<QList<ChordSheetRow>>{{commentRow("Verse"),
                                           chordRow({{"F", "Bb", "", ""}, {"C7", "F/A", "", ""}}),
                                           textRow("la"), textRow("")},
                                          {chordRow({{"Dm", "Gm7", "", ""}})}}));
    QCOMPARE(rows(inC, 5, ChordSpelling::Sharps)[0][1],
             chordRow({{"F", "A#", "", ""}, {"C7", "F/A", "", ""}}));

    // C moved by 2 lands in D, which takes sharps. Ab is 8 and moves to 10, so it is written A#
    // here and Bb only when flats are asked for.
    const QString inC2 = QStringLiteral("[C|F][G7|Ab/C]");
    QCOMPARE(rows(inC2, 2, ChordSpelling::Auto)[0][0],
             chordRow({{"D", "G", "", ""}, {"A7", "A#/D", "", ""}}));
    QCOMPARE(rows(inC2, 2, ChordSpelling::Flats)[0][0],
             chordRow({{"D", "G", "", ""}, {"A7", "Bb/D", "", ""}}));
}

// A separator is exactly "[nextpage]" followed by a line feed. It is matched anywhere, even in the
// middle of a line, and both parts are removed. Each separator adds one page, even if nothing
// stands on it: "A[nextpage]\n[nextpage]\nB" is cut into "A", "" and "B", which makes three pages.
void TestChordSourceUtil::pageSplitting_data() {
    QTest::addColumn<QString>("source");
    QTest::addColumn<QList<QList<ChordSheetRow>>>("pages");

    // A page without text still has one row, because splitting an empty string at line feeds gives
    // one empty line.
    const ChordSheetRow empty = textRow(QString());
    // Without a line feed right after it, the separator is read as an ordinary chord group. Its
    // name starts with a lower-case n, so it is not transposed either.
    const ChordSheetRow nextpage = chordRow({{"nextpage", "", "", ""}});

    QTest::newRow("empty markup") << QString() << QList<QList<ChordSheetRow>>{{empty}};
    QTest::newRow("no separator") << QStringLiteral("A\nB")
                                  << QList<QList<ChordSheetRow>>{{textRow("A"), textRow("B")}};
    QTest::newRow("trailing line feed")
        << QStringLiteral("A\n") << QList<QList<ChordSheetRow>>{{textRow("A"), empty}};
    // Only the line feed after the separator is removed. The one before it stays and leaves an
    // empty last row on the first page.
    QTest::newRow("line feed before separator")
        << QStringLiteral("A\n[nextpage]\nB")
        << QList<QList<ChordSheetRow>>{{textRow("A"), empty}, {textRow("B")}};
    QTest::newRow("separator inside a line")
        << QStringLiteral("A[nextpage]\nB")
        << QList<QList<ChordSheetRow>>{{textRow("A")}, {textRow("B")}};
    QTest::newRow("separator at start")
        << QStringLiteral("[nextpage]\nA") << QList<QList<ChordSheetRow>>{{empty}, {textRow("A")}};
    QTest::newRow("separator at end")
        << QStringLiteral("A[nextpage]\n") << QList<QList<ChordSheetRow>>{{textRow("A")}, {empty}};
    QTest::newRow("separators side by side")
        << QStringLiteral("A[nextpage]\n[nextpage]\nB")
        << QList<QList<ChordSheetRow>>{{textRow("A")}, {empty}, {textRow("B")}};
    QTest::newRow("separator alone")
        << QStringLiteral("[nextpage]\n") << QList<QList<ChordSheetRow>>{{empty}, {empty}};
    QTest::newRow("separator without line feed at the very end")
        << QStringLiteral("A\n[nextpage]") << QList<QList<ChordSheetRow>>{{textRow("A"), nextpage}};
    // The carriage return stands between the bracket and the line feed, so nothing matches as a
    // separator and the song stays on one page. Text rows keep their carriage return, while the
    // chord row drops it like other text around a group.
    QTest::newRow("carriage return and line feed")
        << QStringLiteral("A\r\n[nextpage]\r\nB\r\n")
        << QList<QList<ChordSheetRow>>{{textRow("A\r"), nextpage, textRow("B\r"), empty}};
    QTest::newRow("upper-case separator is a chord")
        << QStringLiteral("[NEXTPAGE]\nA")
        << QList<QList<ChordSheetRow>>{{chordRow({{"NEXTPAGE", "", "", ""}}), textRow("A")}};
}

void TestChordSourceUtil::pageSplitting() {
    QFETCH(QString, source);
    QFETCH(QList<QList<ChordSheetRow>>, pages);
    // Heights are left out of this comparison; appendsToCallersList checks them.
    QCOMPARE(rowsOf(layout(source)), pages);
}

void TestChordSourceUtil::appendsToCallersList() {
    // The page already in the list has a height of its own, 123 against 480, so the test notices
    // if old pages are cleared, reordered or given the new height.
    QList<ChordSheetPage> pages{{123, {textRow("kept")}}};
    QList<ChordSheetPage>& result = ChordSourceUtil::generateChordList(
        QStringLiteral("x[nextpage]\ny"), pages, 480, 0, baseSize);

    // Compares addresses, because the function has to return the caller's own list and not a copy
    // of it.
    QCOMPARE(&result, &pages);
    QCOMPARE(pages.size(), 3);
    QCOMPARE(pages[0].height, 123.0);
    QCOMPARE(pages[0].rows, QList<ChordSheetRow>{textRow("kept")});
    QCOMPARE(pages[1].height, 480.0);
    QCOMPARE(pages[1].rows, QList<ChordSheetRow>{textRow("x")});
    QCOMPARE(pages[2].height, 480.0);
    QCOMPARE(pages[2].rows, QList<ChordSheetRow>{textRow("y")});
}

// The rules are tried in a fixed order: a closed comment tag first, then bracket groups, then
// plain text. A line that fits several is decided by the first, and a tag without its closing
// brace counts as no tag, so the groups behind it are still found.
void TestChordSourceUtil::lineKinds_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<ChordSheetRow>("row");

    QTest::newRow("plain text") << QStringLiteral("夜明けの歌 la la")
                                << textRow("夜明けの歌 la la");
    QTest::newRow("three spaces") << QStringLiteral("   ") << textRow("   ");
    QTest::newRow("stray brackets") << QStringLiteral("a ] b [ c") << textRow("a ] b [ c");
    QTest::newRow("other tag") << QStringLiteral("{title:X}") << textRow("{title:X}");
    QTest::newRow("comment tag is case-sensitive")
        << QStringLiteral("{Comment:X}") << textRow("{Comment:X}");

    QTest::newRow("comment") << QStringLiteral("{comment:Verse 1}") << commentRow("Verse 1");
    // The text runs from the tag to the last closing brace on the line, so braces in between
    // belong to it, and what stands outside is dropped.
    QTest::newRow("comment runs to the last brace")
        << QStringLiteral("x {comment:A} y {B} z") << commentRow("A} y {B");
    QTest::newRow("comment text is not a chord")
        << QStringLiteral("{comment:[C]}") << commentRow("[C]");
    QTest::newRow("comment wins over chords")
        << QStringLiteral("[C] {comment:サビ} [G]") << commentRow("サビ");
    QTest::newRow("empty comment") << QStringLiteral("{comment:}") << commentRow(QString());
    QTest::newRow("unclosed comment tag falls through to chords")
        << QStringLiteral("{comment:open [Am]") << chordRow({{"Am", "", "", ""}});
    QTest::newRow("unclosed comment tag falls through to text")
        << QStringLiteral("{comment:open") << textRow("{comment:open");

    QTest::newRow("text around groups is dropped")
        << QStringLiteral("Intro: [C][G] la la")
        << chordRow({{"C", "", "", ""}, {"G", "", "", ""}});
    QTest::newRow("two chords in one cell")
        << QStringLiteral("[C|G]") << chordRow({{"C", "G", "", ""}});
    // Empty parts hold their place, so G lands in the fourth slot and not the second.
    QTest::newRow("first and last slot")
        << QStringLiteral("[C|||G]") << chordRow({{"C", "", "", "G"}});
    // A group without content still makes the line a chord table, and its cell is not a blank one.
    QTest::newRow("empty group is a chord cell")
        << QStringLiteral("[]") << chordRow({{"", "", "", ""}});
    QTest::newRow("group of separators") << QStringLiteral("[|]") << chordRow({{"", "", "", ""}});
    // Four slots are a minimum, like the eight columns: a shorter group is padded, a longer one is
    // not cut.
    QTest::newRow("five parts keep every chord")
        << QStringLiteral("[C|D|E|F|G]") << chordRow({{"C", "D", "E", "F", "G"}});
    // The group opens at the first bracket and closes at the first closing one, which leaves "[C"
    // as its name. The second closing bracket and the unclosed "[D" are dropped.
    QTest::newRow("groups end at the first closing bracket")
        << QStringLiteral("[[C]] [D") << chordRow({{"[C", "", "", ""}});
    QTest::newRow("spaces inside a group are kept")
        << QStringLiteral("[ C ]") << chordRow({{" C ", "", "", ""}});
}

void TestChordSourceUtil::lineKinds() {
    QFETCH(QString, line);
    QFETCH(ChordSheetRow, row);
    const QList<ChordSheetPage> pages = layout(line);
    // Comes before the access to page 0 on purpose of order: QCOMPARE leaves the function when it
    // fails, so an empty list is not indexed.
    QCOMPARE(pages.size(), 1);
    QCOMPARE(pages[0].rows, QList<ChordSheetRow>{row});
}

void TestChordSourceUtil::chordGroupsAreTransposed() {
    const QList<ChordSheetPage> pages =
        layout(QStringLiteral("{comment:Key of C [C]}\n[C|G/B] [Am7||F#m/E|Bb] x\nC G Am"), 2);
    QCOMPARE(pages.size(), 1);
    // Each slot moves by 2 on its own and the empty one stays empty: G/B becomes A/C#, F#m/E
    // becomes G#m/F#, and Bb becomes C. Chord names in a comment or in a line without brackets are
    // words and do not move.
    const QList<ChordSheetRow> expected{
        commentRow("Key of C [C]"),
        chordRow({{"D", "A/C#", "", ""}, {"Bm7", "", "G#m/F#", "C"}}),
        textRow("C G Am"),
    };
    QCOMPARE(pages[0].rows, expected);
}

void TestChordSourceUtil::columnCounts() {
    const QList<ChordSheetPage> pages = layout(QStringLiteral(
        "[A][B][C][D][E][F][G][A]\n[A][B][C][D][E][F][G][A][B]\n[C]\nx\n{comment:c}"));
    const QList<ChordSheetRow>& rows = pages[0].rows;

    // One chord and eight chords both give eight columns, and the ninth chord widens the table to
    // nine.
    QCOMPARE(rows[0].columnCount(), 8);
    QCOMPARE(rows[1].columnCount(), 9);
    for (const ChordSheetCell& cell : rows[1].cells)
        QVERIFY(!cell.blank);
    QCOMPARE(rows[2].columnCount(), 8);
    // A text row counts as one column and a comment row as none.
    QCOMPARE(rows[3].columnCount(), 1);
    QCOMPARE(rows[4].columnCount(), 0);
}

namespace {

// A row as one line: "lyric Twinkle|C@0 G@4", "info Key G · Capo 2", "tab e|--|", "chords C G|D",
// "text la", "comment Verse".
QString describe(const ChordSheetRow& row) {
    // Chord tables leave the switch and are described below it. There is no default branch, so
    // compilers that check enum switches can warn about a new kind, which would otherwise be
    // described as a chord table.
    switch (row.kind) {
    case ChordSheetRow::Kind::LyricLine: {
        QStringList chords;
        for (const ChordSheetChord& chord : row.chords) {
            // The star marks an annotation as it does in the markup. The position is the index in
            // the text without chords of the character the chord stands before: in "Twin[G]kle"
            // that gives G@4.
            chords << (chord.annotation ? u'*' + chord.name : chord.name) + u'@' +
                          QString::number(chord.position);
        }
        return QStringLiteral("lyric ") + row.text + u'|' + chords.join(u' ');
    }
    case ChordSheetRow::Kind::SongInfo:
        return QStringLiteral("info ") + row.text;
    case ChordSheetRow::Kind::TabBlock:
        return QStringLiteral("tab ") + row.text;
    case ChordSheetRow::Kind::Comment:
        return QStringLiteral("comment ") + row.text;
    case ChordSheetRow::Kind::TextTable:
        return QStringLiteral("text ") + row.text;
    case ChordSheetRow::Kind::ChordTable:
        break;
    }
    QStringList cells;
    for (const ChordSheetCell& cell : row.cells) {
        if (cell.blank)
            continue;
        // Trailing empty slots are cut to keep expected strings short, while inner ones stay: C,
        // "", "", G reads "C|||G". One slot is always left, so an empty group still adds an entry
        // to the row.
        QStringList slotTexts = cell.slotTexts;
        while (slotTexts.size() > 1 && slotTexts.last().isEmpty())
            slotTexts.removeLast();
        cells << slotTexts.join(u'|');
    }
    return QStringLiteral("chords ") + cells.join(u' ');
}

} // namespace

void TestChordSourceUtil::songModelRows_data() {
    QTest::addColumn<QString>("source");
    QTest::addColumn<int>("shift");
    QTest::addColumn<int>("spelling");
    QTest::addColumn<QStringList>("rows");

    // The spelling goes through the table as an int, and songModelRows casts it back.
    const int sharps = int(ChordSpelling::Sharps);
    const int flats = int(ChordSpelling::Flats);
    const int autoSpelling = int(ChordSpelling::Auto);
    // Switches a song to lyric lines with chords placed in the words. The line leaves no row of
    // its own, so the expected lists start with what follows it.
    const QString on = QStringLiteral("{chords: inline}\n");

    // Where each chord stands: before the character after it, in the words without the chords.
    QTest::newRow("start, middle and end of a line")
        << on + "[C]Twin[G]kle little star[F]" << 0 << sharps
        << QStringList{"lyric Twinkle little star|C@0 G@4 F@19"};
    // Chords at the same position keep the order in which they were typed.
    QTest::newRow("two chords on one character")
        << on + "la [C][G]la" << 0 << sharps << QStringList{"lyric la la|C@3 G@3"};
    // Positions count characters of the string, not bytes: three stand before Am and five before
    // Dm.
    QTest::newRow("Japanese") << on + "夜空に[Am]光る[Dm]星" << 0 << sharps
                              << QStringList{"lyric 夜空に光る星|Am@3 Dm@5"};
    // The annotation keeps its name while C moves to D, and it takes no room in the words, so D
    // stands at 2.
    QTest::newRow("annotations are never moved")
        << on + "[*Riff]la[C]" << 2 << sharps << QStringList{"lyric la|*Riff@0 D@2"};
    // The switch affects only lines that have words beside their chords. Groups with nothing but
    // spaces around them still make a chord table.
    QTest::newRow("a line of chords alone stays a chord table")
        << on + "[C] [G|D]\n[C]" << 0 << sharps << QStringList{"chords C G|D", "chords C"};
    QTest::newRow("without the switch, words beside chords are a chord table as before")
        << "[C]Twin[G]kle" << 0 << sharps << QStringList{"chords C G"};
    // The switch stands after the line it changes, so the song has to be searched for it before
    // any row is built. Case and surrounding spaces do not matter.
    QTest::newRow("the switch anywhere, spaces allowed")
        << "la [C]la\n  {chords:INLINE}  " << 0 << sharps << QStringList{"lyric la la|C@3"};

    // Song information: one row where it starts, the key as it sounds.
    QTest::newRow("information, the key after the shift")
        << "{key: F}\n{capo: 2}\n{tempo: 96}\n{time: 4/4}\n[F]" << 2 << sharps
        << QStringList{"info Key G · Capo 2 · 96 BPM · 4/4", "chords G"};
    QTest::newRow("the key in the spelling of its landing key")
        << "{key: F}\n[F]" << 1 << autoSpelling << QStringList{"info Key Gb", "chords Gb"};
    QTest::newRow("the key spelled as asked")
        << "{key: F}\n[F]" << 1 << sharps << QStringList{"info Key F#", "chords F#"};
    QTest::newRow("auto spelling from the key, not the first chord")
        << "{key: Dm}\n[Eb]" << 2 << autoSpelling << QStringList{"info Key Em", "chords F"};
    // Once words have come, a key tag makes a new information row where it stands and leaves the
    // first one alone.
    QTest::newRow("a key later is a key change in place")
        << "{key: C}\nla\n{key: D}\nlu" << 2 << flats
        << QStringList{"info Key D", "text la", "info Key E", "text lu"};
    // Tags that follow one another are gathered into one row, in the order typed. The blank line
    // before them keeps its own text row.
    QTest::newRow("information after a blank line, and the rest of the fields")
        << "\n{subtitle: Live}\n{album: Blue}\n{year: 1999}\n{composer: A}\n{lyricist: B}\n"
           "{duration: 3:05}\n{meta: bpm 96}\n{st: Acoustic}"
        << 0 << sharps
        << QStringList{"text ",
                       "info Live · Album Blue · 1999 · Music A · Words B · 3:05 · bpm 96 · "
                       "Acoustic"};
    // Transposes add to the shift and to each other. The first gives 1 + 2 = 3, so C becomes D#,
    // and the second brings it back to 3 - 2 = 1, so C becomes C#.
    QTest::newRow("transpose moves what comes after it, the key before the words too")
        << "{transpose: 2}\n{key: C}\n[C]\n{transpose: -2}\n[C]" << 1 << sharps
        << QStringList{"info Key D#", "chords D#", "chords C#"};
    // The tag leaves no row, and the chords after it keep the shift they had.
    QTest::newRow("a transpose that is no number is ignored")
        << "{transpose: up}\n[C]" << 0 << sharps << QStringList{"chords C"};

    // Tab blocks.
    QTest::newRow("a tab block, chords in it untouched")
        << "{sot}\ne|-[3]-|\nB|-----|\n{eot}\nla" << 2 << sharps
        << QStringList{"tab e|-[3]-|\nB|-----|", "text la"};
    // The tab does not carry over: [C] on the next page is a chord table again. The empty line
    // left before the separator becomes a text row and not part of the tab.
    QTest::newRow("a tab left open ends with its page")
        << "{start_of_tab}\ne|--|\n[nextpage]\n[C]" << 0 << sharps
        << QStringList{"tab e|--|", "text ", "chords C"};
    // A block with no lines still gives a row, with empty text.
    QTest::newRow("an empty tab block")
        << "{start_of_tab}\n{end_of_tab}" << 0 << sharps << QStringList{"tab "};
    QTest::newRow("an end without a start stays text")
        << "{end_of_tab}" << 0 << sharps << QStringList{"text {end_of_tab}"};
}

void TestChordSourceUtil::songModelRows() {
    QFETCH(QString, source);
    QFETCH(int, shift);
    QFETCH(int, spelling);
    QFETCH(QStringList, rows);

    QList<ChordSheetPage> pages;
    ChordSourceUtil::generateChordList(source, pages, 600, shift, baseSize,
                                       ChordSpelling(spelling));
    QStringList described;
    // Rows of all pages run together in one list, so these cases do not show where a page ends.
    for (const ChordSheetPage& page : pages) {
        for (const ChordSheetRow& row : page.rows)
            described << describe(row);
    }
    QCOMPARE(described, rows);
}

// Chords move by the shift, minus the capo asked for, plus the capo written in the song; the key
// shown moves by the shift alone. A capo of -1 asks for none in particular and leaves the song's
// own in force.
void TestChordSourceUtil::capoShapes_data() {
    QTest::addColumn<QString>("source");
    QTest::addColumn<int>("shift");
    QTest::addColumn<int>("capo");
    QTest::addColumn<QStringList>("rows");

    // With a capo at 3, each chord drops by 3: Eb (3) to C (0), Ab (8) to F (5), and Bb7 (10) to
    // G7 (7).
    QTest::newRow("a capo: shapes in the shape key, the key as it sounds")
        << "{key: Eb}\n[Eb][Ab][Bb7]" << 0 << 3
        << QStringList{"info Key Eb · Capo 3: shapes in C", "chords C F G7"};
    // Shift and capo cancel out for the chords, 3 - 3 = 0, so C stays C while the key shown moves
    // to D#.
    QTest::newRow("a capo on a shifted song")
        << "{key: C}\n{tempo: 80}\n[C]" << 3 << 3
        << QStringList{"info Key D# · Capo 3: shapes in C · 80 BPM", "chords C"};
    QTest::newRow("the song's own capo: as written")
        << "{key: G}\n{capo: 2}\n[G]" << 0 << -1 << QStringList{"info Key G · Capo 2", "chords G"};
    QTest::newRow("the song's own capo given again: as written")
        << "{key: G}\n{capo: 2}\n[G]" << 0 << 2 << QStringList{"info Key G · Capo 2", "chords G"};
    // Asking for 0 differs from asking for -1: the song's own capo is taken off and its 2
    // semitones go into the chords, G (7) to A (9).
    QTest::newRow("no capo on a song written for one: the chords move up")
        << "{key: G}\n{capo: 2}\n[G]" << 0 << 0 << QStringList{"info Key G", "chords A"};
    // No information tag gives the capo a place, so its row is put before the first line. C drops
    // by 3 to A.
    QTest::newRow("a capo without information lines has a row of its own")
        << "la\n[C]la" << 0 << 3 << QStringList{"info Capo 3", "text la", "chords A"};
    // A later key change gets its own shapes, D minus 2 being C, but does not repeat the capo.
    QTest::newRow("a key change names its shapes")
        << "{key: C}\nla\n{key: D}\n[D]" << 0 << 2
        << QStringList{"info Key C · Capo 2: shapes in A#", "text la", "info Key D (shapes in C)",
                       "chords C"};
}

void TestChordSourceUtil::capoShapes() {
    QFETCH(QString, source);
    QFETCH(int, shift);
    QFETCH(int, capo);
    QFETCH(QStringList, rows);

    QList<ChordSheetPage> pages;
    // Sharps are asked for throughout, yet the first case shows "Key Eb", because a key at shift 0
    // stays as written.
    ChordSourceUtil::generateChordList(source, pages, 600, shift, baseSize, ChordSpelling::Sharps,
                                       capo);
    QStringList described;
    for (const ChordSheetPage& page : pages) {
        for (const ChordSheetRow& row : page.rows)
            described << describe(row);
    }
    QCOMPARE(described, rows);
}

// A song typed without the switch lays out as the three rules of comment lines, chord tables and
// text tables have always laid it out, read here by their own regular expressions.
void TestChordSourceUtil::oldSongsLayOutAsBefore() {
    // The greedy match runs to the last brace on the line and the lazy one below stops at the
    // first bracket. Both matter: "{comment:A} y {B}" has to give "A} y {B", and "[C][G]" two
    // groups.
    const QRegularExpression comment(QStringLiteral("\\{comment:(.*)\\}"));
    const QRegularExpression group(QStringLiteral("\\[(.*?)\\]"));
    auto expected = [&](const QString& source, int shift) {
        QList<ChordSheetPage> pages;
        for (const QString& piece : source.split(QStringLiteral("[nextpage]\n"))) {
            // The height has to equal the one that layout passes, since whole pages are compared
            // in the end.
            ChordSheetPage page{600, {}};
            for (const QString& line : piece.split(u'\n')) {
                if (const auto match = comment.match(line); match.hasMatch()) {
                    page.rows.append(commentRow(match.captured(1)));
                    continue;
                }
                QList<QStringList> cells;
                for (auto it = group.globalMatch(line); it.hasNext();) {
                    // Names are moved by the real convertKey, so this test checks how rows are
                    // built and leaves transposing to the tables above. Empty parts are kept by
                    // the split and hold their slots.
                    QStringList parts = it.next().captured(1).split(u'|');
                    for (QString& part : parts)
                        part = ChordSourceUtil::convertKey(part, shift);
                    while (parts.size() < 4)
                        parts.append(QString());
                    cells.append(parts);
                }
                page.rows.append(cells.isEmpty() ? textRow(line) : chordRow(cells));
            }
            pages.append(page);
        }
        return pages;
    };
    int songs = 0;
    for (const GeneratedCollection::Song& song : GeneratedCollection::make(1000, 20270102)) {
        // With lines that a song with the switch would read otherwise.
        const QString source = song.source + QStringLiteral("\nIntro: [C][G] la\n{x} [Am] y");
        QCOMPARE(layout(source, 3), expected(source, 3));
        ++songs;
    }
    // Guards against a collection that comes back empty or short, in which case the loop could
    // pass having compared little or nothing.
    QCOMPARE(songs, 1000);
}

// Provides a main function without an application object, so a test added here cannot count on
// one, for example for an event loop. The include after it is needed because a class with Q_OBJECT
// is defined in this source file and not in a header.
QTEST_APPLESS_MAIN(TestChordSourceUtil)
#include "tst_chord_source_util.moc"
