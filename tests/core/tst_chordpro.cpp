/*
 * Pins the conversions between ChordPro text, chords typed over words and the program's own
 * markup, as exact strings. The table tests feed one input a row to the reader, the writer, the
 * chord line check or the paste and compare the whole result. Other tests write a song, read it
 * back and demand the same markup, over a generated collection and over random markup; where the
 * markup may change on the way, its page layout is compared as well. The test class has no fields,
 * so no test depends on what another left behind.
 */
#include "generated_collection.h"
#include "util/chord_source_util.h"
#include "util/chordpro.h"
#include "util/chords_over_words.h"
#include "util/markup_paste.h"

#include <QRandomGenerator>
#include <QStringDecoder>
#include <QTest>

namespace {

// The 800 and 20 are fixed here, so two results can differ only through the source or the key
// shift. That is what lets the tests compare page lists to tell whether two markups show the same.
QList<ChordSheetPage> layout(const QString& source, int keyShift = 0) {
    QList<ChordSheetPage> pages;
    ChordSourceUtil::generateChordList(source, pages, 800, keyShift, 20);
    return pages;
}

// Songs flattened as name, artist, markup, name, artist, markup, ... for table columns.
QStringList flatten(const QList<ChordPro::Song>& songs) {
    // Three entries a song, so a wrong number of songs shows as a wrong list length. The song's id
    // is left out, and tests that care about it must check songId themselves.
    QStringList flat;
    for (const ChordPro::Song& song : songs)
        flat << song.songName << song.artistName << song.source;
    return flat;
}

} // namespace

// Qt Test runs the private slots as tests. A slot named with _data fills the table for the slot of
// the same name, which then runs once for each row, so the two names must be changed together.
class TestChordPro : public QObject {
    Q_OBJECT

private slots:
    void read_data();
    void read();
    void write_data();
    void write();
    void setCarriesEachSongsKey();
    void setSpellsEachSongInItsKey();
    void roundTripOverCollection();
    void roundTripExceptions_data();
    void roundTripExceptions();
    void chordLine_data();
    void chordLine();
    void chordsOverWords_data();
    void chordsOverWords();
    void recognisesChordPro_data();
    void recognisesChordPro();
    void paste_data();
    void paste();
    void pasteLeavesOwnMarkup();
    void pasteIntoAnOldSong();
    void fuzzedMarkupRoundTrip();
};

// The songs column holds the flattened result, three strings a song, and the dropped column holds
// the summary of what the reader threw away. Rows where nothing may be lost expect an empty
// summary.
void TestChordPro::read_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("songs");
    QTest::addColumn<QString>("dropped");

    // Song name and artist.
    QTest::newRow("title, first one wins")
        << "{title: Yesterday}\n{t: Other}\nla" << QStringList{"Yesterday", "", "la"} << "";
    QTest::newRow("short title, spaces inside the braces")
        << "{ t:さくら }" << QStringList{"さくら", "", ""} << "";
    // The name falls back to the second argument of ChordPro::read, which the test passes as
    // "base".
    QTest::newRow("no title: the base name") << "la la" << QStringList{"base", "", "la la"} << "";
    QTest::newRow("artists joined")
        << "{title: A}\n{artist: X}\n{artist: Y}" << QStringList{"A", "X, Y", ""} << "";
    // Only the first subtitle is used up as the artist. The second one stays in the markup as a
    // directive line, so it is not lost.
    QTest::newRow("subtitle when no artist, the others kept")
        << "{title: A}\n{st: Sub}\n{subtitle: Other}"
        << QStringList{"A", "Sub", "{subtitle: Other}"} << "";
    // The artist wins even though it comes after the subtitle, so the subtitle's fate cannot be
    // settled at the line where it stands. It must still turn up in the markup.
    QTest::newRow("artist before subtitle") << "{title: A}\n{subtitle: Sub}\n{artist: X}"
                                            << QStringList{"A", "X", "{subtitle: Sub}"} << "";
    // A directive may carry an instrument after a dash, and "!" turns the choice round: "-guitar"
    // and "-!ukulele" are taken, "-ukulele" and "-piano" are dropped. The summary names the
    // dropped ones with their instrument.
    QTest::newRow("the guitar's directives, not another instrument's")
        << "{title-guitar: G}\n{title: A}\n{comment-ukulele: u}\n{comment-!ukulele: g}\n"
           "{capo-piano: 3}"
        << QStringList{"G", "", "{comment:g}"} << "{capo-piano} ×1、{comment-ukulele} ×1";

    // Song information stays as directive lines where it stands: before the words it is the
    // song's own, after them a change (of key) at that place.
    QTest::newRow("song information")
        << "{title: A}\n{key: G}\n{capo: 2}\n{tempo: 120}\n{time: 3/4}\n{album: Blue}\n"
           "{year: 1999}\n{composer: C}\n{lyricist: L}\n{duration: 3:05}\n{meta: key D}\n"
           "{meta: mood calm}\n{transpose: -2}\nla\n{key: A}"
        << QStringList{"A", "",
                       "{key: G}\n{capo: 2}\n{tempo: 120}\n{time: 3/4}\n{album: Blue}\n"
                       "{year: 1999}\n{composer: C}\n{lyricist: L}\n{duration: 3:05}\n"
                       "{key: D}\n{meta: mood calm}\n{transpose: -2}\nla\n{key: A}"}
        << "";

    // Comments in every spelling.
    QTest::newRow("comments")
        << "{comment: a}\n{c:b}\n{ci: c}\n{cb: d}\n{highlight: e}\n{comment_italic: f}\n"
           "{comment_box: g}\n{comment: x} y {z}"
        << QStringList{"base", "",
                       "{comment:a}\n{comment:b}\n{comment:c}\n{comment:d}\n{comment:e}\n"
                       "{comment:f}\n{comment:g}\n{comment:x} y {z}"}
        << "";

    // Sections: labels as comments, defaults for chorus and bridge, nothing for an end.
    QTest::newRow("sections")
        << "{soc}\nA\n{eoc}\n{start_of_chorus: Chorus 2}\n{end_of_chorus}\n{sov}\n{eov}\n"
           "{start_of_verse: Verse 1}\n{start_of_verse: label=\"Verse 2\"}\n{sob}\n{eob}\n"
           "{start_of_bridge: 橋}\n{chorus}\n{chorus: Final}\n{start_of_prechorus: Pre}\n"
           "{end_of_prechorus}"
        << QStringList{"base", "",
                       "{comment:Chorus}\nA\n{comment:Chorus 2}\n{comment:Verse 1}\n"
                       "{comment:Verse 2}\n{comment:Bridge}\n{comment:橋}\n{comment:Chorus}\n"
                       "{comment:Final}\n{comment:Pre}"}
        << "";

    // Inline chords and annotations.
    QTest::newRow("inline chords stay over their words")
        << "[C]Twinkle, [F]little [C]star\nmarching [C7]in\nthe end[G]"
        << QStringList{"base", "",
                       "{chords: inline}\n[C]Twinkle, [F]little [C]star\nmarching [C7]in\n"
                       "the end[G]"}
        << "";
    // Without words the spaces carry nothing, so they go, and the {chords: inline} line is not
    // added.
    QTest::newRow("chords and spaces only: the chord line alone")
        << "[C]  [G/B] [Am]" << QStringList{"base", "", "[C][G/B][Am]"} << "";
    // An annotation keeps its star and its place when the line has words. Compare the next row,
    // where there are only chords beside it.
    QTest::newRow("annotation over words")
        << "[*Riff][E]la [*fast]"
        << QStringList{"base", "", "{chords: inline}\n[*Riff][E]la [*fast]"} << "";
    // A chord line has no place for an annotation, so it moves to a comment line of its own above
    // the chords.
    QTest::newRow("annotation beside chords alone")
        << "[*Riff] [E] [A]" << QStringList{"base", "", "{comment:Riff}\n[E][A]"} << "";
    // The third bar, "[C] . . [G]", has four slots and becomes [C|||G], the two dots being the
    // empty slots between the bars. A bar holding only a dot becomes the empty cell [].
    QTest::newRow("chords between bars: a cell a bar, \".\" an empty slot")
        << "| [Am] [G] | . | [C] . . [G] |\n| . |" << QStringList{"base", "", "[Am|G][][C|||G]\n[]"}
        << "";
    // Left as typed, {comment: hi} inside the line would be taken as a comment tag by our markup.
    // Full-width braces keep it readable as words.
    QTest::newRow("words that would be a comment")
        << "[C]say {comment: hi}"
        << QStringList{"base", "", "{chords: inline}\n[C]say ｛comment: hi｝"} << "";
    // A lone "[" closes nothing and can stay, while the comment tag within words needs the
    // full-width braces even in a line without chords.
    QTest::newRow("brackets in words stay words")
        << "say [ hi\nsay {comment: hi}" << QStringList{"base", "", "say [ hi\nsay ｛comment: hi｝"}
        << "";

    // Grids: one cell per bar.
    QTest::newRow("grid") << "{start_of_grid}\n| Am . . . | C G | F |\n{end_of_grid}\n| Am |"
                          << QStringList{"base", "", "[Am][C|G][F]\n| Am |"} << "";
    // A bar whose one chord comes first drops the empty slots after it: "D ." gives [D]. Otherwise
    // the slots are kept, since they place the chords: "C . G ." gives [C||G|] and ". Em" gives
    // [|Em]. The repeat and double bar signs only separate cells.
    QTest::newRow("grid: empty bar, empty slots, repeat and bar signs")
        << "{sog: 4x4 Intro}\n|| . | C . G . |: D . :| . Em || A % |.\n{eog}"
        << QStringList{"base", "", "{comment:Intro}\n[][C||G|][D][|Em][A|%]"} << "";
    // The words before the first bar and after the last one are joined into a single comment,
    // "Coda x2", which follows the label and stands above the cells.
    QTest::newRow("grid: margin words become a comment")
        << "{start_of_grid shape=\"4\" label=\"Solo\"}\nCoda || G . | C . || x2\n{end_of_grid}"
        << QStringList{"base", "", "{comment:Solo}\n{comment:Coda x2}\n[G][C]"} << "";

    // Tabs as typed.
    QTest::newRow("tab")
        << "{sot}\n# not a note\ne|--3--\\\n{title: no}\nB|-[3]-\n{eot}\n{start_of_tab: "
           "Solo}\n{end_of_tab}"
        << QStringList{"base", "",
                       "{start_of_tab}\n# not a note\ne|--3--\\\n{title: no}\nB|-[3]-\n"
                       "{end_of_tab}\n{comment:Solo}\n{start_of_tab}\n{end_of_tab}"}
        << "";

    // Pages and songs.
    QTest::newRow("page breaks") << "a\n{new_page}\nb\n{np}\n{new_physical_page}\n{npp}\nc"
                                 << QStringList{"base", "",
                                                "a\n[nextpage]\nb\n[nextpage]\n[nextpage]\n"
                                                "[nextpage]\nc"}
                                 << "";
    // A {ns} with nothing before it starts no extra song, and the blank rest after the last {ns}
    // makes none. The third song has no title and gets the base name. The {chords: inline} line is
    // decided song by song: A has it, B does not.
    QTest::newRow("new_song splits the file")
        << "{ns}\n{title: A}\n[C]a\n{new_song}\n{t: B}\nb\n{ns}\nc\n{ns}\n\n"
        << QStringList{"A", "", "{chords: inline}\n[C]a", "B", "", "b", "base", "", "c"} << "";
    // The text line is percent-decoded with hex digits in either case: %7B is "{", %25 is "%", %7d
    // is "}" and %5C is a backslash. The id does not appear in the markup; read() checks it
    // separately. Another x_ directive is dropped and counted.
    QTest::newRow("our own id and text lines")
        << "{title: A}\n{x_verlume_id: 1234}\n{x_verlume_text: # 2番 %7B%25%7d%5C}\n{x_other: y}"
        << QStringList{"A", "", "# 2番 {%}\\"} << "{x_other} ×1";

    // Line handling.
    QTest::newRow("continuation") << "[C]Twinkle \\\n   twinkle \\\n  star\nnext"
                                  << QStringList{"base", "",
                                                 "{chords: inline}\n[C]Twinkle twinkle star\nnext"}
                                  << "";
    // The carriage returns go with the line ends, and the line end that closes the file leaves no
    // empty last line.
    QTest::newRow("CR LF ends") << "{title: A}\r\n[G]la\r\nlu\r\n"
                                << QStringList{"A", "", "{chords: inline}\n[G]la\nlu"} << "";
    // The chord cell and the page break are spelled the same, so the reader puts a space after the
    // cell. Without that space, the markup line would be a page break.
    QTest::newRow("a chord line ending like a page break is no break")
        << "{sog}\n| nextpage |\n{eog}\nx" << QStringList{"base", "", "[nextpage] \nx"} << "";

    // Dropped and counted.
    QTest::newRow("dropped directives and # lines")
        << "{title: A}\n# a note\n{define: G base-fret 1 frets 3 2 0 0 0 3}\n{textsize: 12}\n"
           "{define: C base-fret 1 frets x 3 2 0 1 0}\n#\nla\n{meta: sorttitle X}"
        << QStringList{"A", "", "la"} << "{define} ×2、{meta} ×1、{textsize} ×1、# の行 ×2";
}

void TestChordPro::read() {
    QFETCH(QString, text);
    QFETCH(QStringList, songs);
    QFETCH(QString, dropped);

    const ChordPro::ReadResult result = ChordPro::read(text, QStringLiteral("base"));
    QCOMPARE(flatten(result.songs), songs);
    // The summary lists directives by name with a count, and the # lines come last: two {define}
    // lines give one entry with ×2.
    QCOMPARE(ChordPro::droppedSummary(result), dropped);
    // The flattened songs do not hold the id, so the rows that carry one need this extra check.
    // Such a row must use the id 1234.
    if (text.contains(u"x_verlume_id"))
        QCOMPARE(result.songs.first().songId, QStringLiteral("1234"));
}

// Each row is used in both directions by write(), so the source must be in the exact spelling the
// reader gives back, such as {key: F} with a space and {comment:Aメロ} without one.
void TestChordPro::write_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("artist");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("text");

    // One cell with two slots is enough to put the whole line between bars, because only bars can
    // show that [G/B|Am] is a single cell.
    QTest::newRow("title, artist, comment, chord line in bars, words")
        << "さくら"
        << "山田太郎"
        << "{comment:Aメロ}\n[C][G/B|Am]\nさくら さくら"
        << "{title: さくら}\n{artist: 山田太郎}\n{comment: Aメロ}\n| [C] | [G/B] [Am] |\n"
           "さくら さくら\n";
    // Bars are needed as soon as a cell is empty or has several slots. A dot stands for each empty
    // slot, also at the ends: [|D|E|] is written as ". [D] [E] .".
    QTest::newRow("no artist line when empty; one chord a cell without bars")
        << "A"
        << ""
        << "[C][G7][Am]\n[C][]\n[C||G][|D|E|]\nla"
        << "{title: A}\n[C] [G7] [Am]\n| [C] | . |\n| [C] . [G] | . [D] [E] . |\nla\n";
    // The "|" inside the brackets separates slots, so [|:C] is an empty slot followed by the name
    // ":C". The colon stays within the brackets in the text, where it cannot be read as part of a
    // repeat sign, and the spaces of [ D ] survive.
    QTest::newRow("repeat signs, a lone colon, spaces in a name")
        << "A"
        << ""
        << "[|:C][F:|][:][ D ]"
        << "{title: A}\n| . [:C] | [F:] . | [:] | [ D ] |\n";
    // The {chords: inline} line is not written out. The reader puts it back because it finds
    // chords over words, here in the first lyric line and in "end[F]".
    QTest::newRow("lyric lines, song information, a tab, a transpose")
        << "A"
        << ""
        << "{chords: inline}\n{key: F}\n{capo: 1}\n{transpose: 2}\n[*Riff]Twin[C]kle [G7]star\n"
           "[C][G]\n{start_of_tab}\ne|--3--|\n{end_of_tab}\n{key: G}\nend[F]"
        << "{title: A}\n{key: F}\n{capo: 1}\n{transpose: 2}\n[*Riff]Twin[C]kle [G7]star\n[C] [G]\n"
           "{start_of_tab}\ne|--3--|\n{end_of_tab}\n{key: G}\nend[F]\n";
    // The writer ends the text with one line end of its own and the reader takes one off. The
    // source's own last line end therefore survives, which is why the text ends in two.
    QTest::newRow("page breaks, blank lines") << "A"
                                              << ""
                                              << "a\n\n[nextpage]\n[nextpage]\nb\n"
                                              << "{title: A}\na\n\n{new_page}\n{new_page}\nb\n\n";
    // As plain lines, the first would be dropped as a # line, the second taken for a directive and
    // the third joined to the line after it. Braces and the backslash at the end are
    // percent-coded; the "#" needs no code once it stands inside a directive.
    QTest::newRow("words the reader would not take as words are our own directive")
        << "A"
        << ""
        << "# 2番\n{静かに}\nrepeat \\\nplain"
        << "{title: A}\n{x_verlume_text: # 2番}\n{x_verlume_text: %7B静かに%7D}\n"
           "{x_verlume_text: repeat %5C}\nplain\n";
    // Slots beyond four are neither cut nor moved to another bar. The four empty slots after the C
    // come back too, unlike those in a grid, where a bar with one leading chord is reduced to that
    // chord.
    QTest::newRow("more than four slots") << "A"
                                          << ""
                                          << "[C|D|E|F|G][C||||]"
                                          << "{title: A}\n| [C] [D] [E] [F] [G] | [C] . . . . |\n";
}

void TestChordPro::write() {
    QFETCH(QString, name);
    QFETCH(QString, artist);
    QFETCH(QString, source);
    QFETCH(QString, text);

    QCOMPARE(ChordPro::write(name, artist, source), text);
    // And back.
    const ChordPro::ReadResult back = ChordPro::read(text, QStringLiteral("base"));
    // The rows all have a title, so "base" turning up as a name here would mean that the title
    // line was not read.
    QCOMPARE(flatten(back.songs), (QStringList{name, artist, source}));
    QVERIFY(back.droppedDirectives.isEmpty());
}

void TestChordPro::setCarriesEachSongsKey() {
    // Each entry gives name, artist, markup, key shift and, for the first song only, an id.
    const QString text = ChordPro::writeSet(
        QStringLiteral("Live 12/24"),
        {{QStringLiteral("A"), QStringLiteral("X"), QStringLiteral("{key: C}\n[C|G/B][Bb]\nla"), 2,
          QStringLiteral("id-a")},
         {QStringLiteral("B"), QString(), QStringLiteral("{comment:[C]}\n[Am7][N.C.]"), -3}});
    // Song A moves up 2, so G/B becomes A/C#, Bb becomes C and its key line becomes D. Song B
    // moves down 3, so Am7 becomes F#m7, while N.C. and the [C] inside the comment are no chords
    // to shift. The set's name is a comment in the first song only, and B gets neither an artist
    // nor an id line.
    QCOMPARE(text, QStringLiteral("{title: A}\n{artist: X}\n{x_verlume_id: id-a}\n"
                                  "{comment: Live 12/24}\n{key: D}\n| [D] [A/C#] | [C] |\nla\n"
                                  "{new_song}\n{title: B}\n{comment: [C]}\n"
                                  "[F#m7] [N.C.]\n"));
    // Reading back does not undo the shift: the songs return in the set's keys, with the set's
    // name left in as an ordinary comment.
    const ChordPro::ReadResult back = ChordPro::read(text, QStringLiteral("set"));
    QCOMPARE(flatten(back.songs),
             (QStringList{"A", "X", "{comment:Live 12/24}\n{key: D}\n[D|A/C#][C]\nla", "B", "",
                          "{comment:[C]}\n[F#m7][N.C.]"}));
    QCOMPARE(back.songs.first().songId, QStringLiteral("id-a"));
    // Read back in the original key, the set's song lays out as the song in the set's key.
    QCOMPARE(layout(QStringLiteral("{key: D}\n[D|A/C#][C]\nla")),
             layout(QStringLiteral("{key: C}\n[C|G/B][Bb]\nla"), 2));
}

// "auto" looks at each song's own landing key: the first song moves into F and reads Bb, the
// second into E and keeps its sharps.
void TestChordPro::setSpellsEachSongInItsKey() {
    // Song A moves by 5, C to F and F to Bb; song B by 2, D to E and G to A.
    const QList<ChordPro::SetEntry> set{
        {QStringLiteral("A"), QString(), QStringLiteral("[C|F][G/B]"), 5},
        {QStringLiteral("B"), QString(), QStringLiteral("[D|G][A/C#]"), 2}};
    QCOMPARE(ChordPro::writeSet(QStringLiteral("S"), set, ChordSpelling::Auto),
             QStringLiteral("{title: A}\n{comment: S}\n| [F] [Bb] | [C/E] |\n"
                            "{new_song}\n{title: B}\n| [E] [A] | [B/D#] |\n"));
    // Flats asked for outright apply to both songs, whatever their keys: the C# of song B moves to
    // Eb here, where "auto" gave D#.
    QCOMPARE(ChordPro::writeSet(QStringLiteral("S"), set, ChordSpelling::Flats),
             QStringLiteral("{title: A}\n{comment: S}\n| [F] [Bb] | [C/E] |\n"
                            "{new_song}\n{title: B}\n| [E] [A] | [B/Eb] |\n"));
    // A song written alone follows the same rule as one in a set.
    QCOMPARE(ChordPro::write(QStringLiteral("A"), QString(), QStringLiteral("[C|F]"), 5,
                             ChordSpelling::Auto),
             QStringLiteral("{title: A}\n| [F] [Bb] |\n"));
    // The key the song names decides "auto": Dm moved by 2 is Em, with sharps, though its
    // first chord lands on F.
    QCOMPARE(ChordPro::write(QStringLiteral("A"), QString(), QStringLiteral("{key: Dm}\n[Eb][Dm]"),
                             2, ChordSpelling::Auto),
             QStringLiteral("{title: A}\n{key: Em}\n[F] [Em]\n"));
}

void TestChordPro::roundTripOverCollection() {
    const QList<GeneratedCollection::Song> songs = GeneratedCollection::make(2000, 20261216);
    int pageCount = 0;
    for (const GeneratedCollection::Song& song : songs) {
        const QString text = ChordPro::write(song.songName, song.artistName, song.source);
        const ChordPro::ReadResult back = ChordPro::read(text, QStringLiteral("file"));
        // This must hold before first() is called below, which needs a list that is not empty.
        QCOMPARE(back.songs.size(), 1);
        // Lines of words that look like a directive or start with "#" must have gone through our
        // own text directive. A count here would mean that words of the song were lost.
        QVERIFY(back.droppedDirectives.isEmpty());
        QCOMPARE(back.droppedCommentLines, 0);
        const ChordPro::Song& read = back.songs.first();
        QCOMPARE(read.songName, song.songName);
        QCOMPARE(read.artistName, song.artistName);
        // The layout is compared before the markup, so a failure at the markup alone tells that
        // the song still shows the same and only its spelling changed.
        const QList<ChordSheetPage> pages = layout(song.source);
        QCOMPARE(layout(read.source), pages);
        QCOMPARE(read.source, song.source);
        pageCount += int(pages.size());
    }
    // The collection is what it claims to be: several pages a song on average.
    QVERIFY2(pageCount > 4000, qPrintable(QString::number(pageCount)));
}

// Each row gives the markup, what it is after writing and reading, and whether both lay out alike.
// Where the last column is false, the layouts must really differ, so a row also fails once the
// difference is gone.
void TestChordPro::roundTripExceptions_data() {
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("back");
    QTest::addColumn<bool>("sameLayout");

    // Markup that holds what is not shown comes back without it, laid out the same.
    QTest::newRow("words beside chord groups") << "Intro: [C][G] la"
                                               << "[C][G]" << true;
    QTest::newRow("words beside a comment tag") << "x {comment:A} y"
                                                << "{comment:A}" << true;
    // The missing end is written before the page break, so the words on the next page stay outside
    // the tab. The short {sot} comes back in its long spelling.
    QTest::newRow("a tab left open at the page's end is closed") << "{sot}\ne|--|\n[nextpage]\nb"
                                                                 << "{start_of_tab}\ne|--|\n"
                                                                    "{end_of_tab}\n[nextpage]\nb"
                                                                 << true;
    // Known information given through {meta: ...} comes back as the directive itself, with one
    // space after the colon.
    QTest::newRow("a directive spelled short") << "{meta: capo 2}\n{key:G}"
                                               << "{capo: 2}\n{key: G}" << true;
    // With no line end after it, [nextpage] is a chord cell and not a break, and it must not turn
    // into one on the way.
    QTest::newRow("a break ending the markup stays a chord") << "a\n[nextpage]"
                                                             << "a\n[nextpage]" << true;

    // What ChordPro cannot carry.
    QTest::newRow("spaces around a comment") << "{comment: A }"
                                             << "{comment:A}" << false;
    // The reader takes CR LF as one line end, so the carriage return that belonged to the line in
    // our markup disappears.
    QTest::newRow("a carriage return in a line") << "a\r\nb"
                                                 << "a\nb" << false;
    // Behind a chord group, [nextpage] comes back on a line of its own, where it breaks the page.
    // The layouts therefore differ.
    QTest::newRow("a break glued to a line") << "[C][nextpage]\nb"
                                             << "[C]\n[nextpage]\nb" << false;
    // The words between the groups are not laid out, so dropping them changes the markup but not
    // the page.
    QTest::newRow("words of an old song's chord line") << "[C] la [G]"
                                                       << "[C][G]" << true;
}

void TestChordPro::roundTripExceptions() {
    QFETCH(QString, source);
    QFETCH(QString, back);
    QFETCH(bool, sameLayout);

    // The title is always "A", so the empty base name is never needed.
    const ChordPro::ReadResult result =
        ChordPro::read(ChordPro::write(QStringLiteral("A"), QString(), source), QString());
    QCOMPARE(result.songs.size(), 1);
    QCOMPARE(result.songs.first().source, back);
    QCOMPARE(layout(back) == layout(source), sameLayout);
}

// Markup made of the pieces that were lost on the way through ChordPro before (repeat signs at
// either end of a name, a cell of only ":", cells of five and more slots, empty slots), with lyric
// lines, song information and tabs: every song written and read back is the same markup.
void TestChordPro::fuzzedMarkupRoundTrip() {
    // The fixed seed gives the same songs in each run, so a failure can be repeated.
    QRandomGenerator random(20270101);
    // The list must not be empty, since at() needs a valid index.
    auto pick = [&](const QStringList& list) { return list.at(random.bounded(list.size())); };
    // The name "|:C" holds a slot separator, so it adds an empty slot before ":C" and a cell can
    // end up with more slots than cell() counted.
    const QStringList names = {"C",   "Am7",  "G/B", "F#m7b5", "|:C", ":",     "F:",
                               ":D:", "N.C.", "x2",  " E ",    "(G)", "Bb6/9", "%"};
    const QStringList words = {"la la", "歩いていく", "over the hill", "\"one\"", "夜空に ", ""};
    // One to six parts, each empty one time in four. A single empty part gives the empty cell [].
    auto cell = [&] {
        QStringList parts;
        const int count = 1 + int(random.bounded(6));
        for (int i = 0; i < count; ++i)
            parts.append(random.bounded(4) == 0 ? QString() : pick(names));
        return parts.join(u'|');
    };
    int songs = 0;
    for (; songs < 5000; ++songs) {
        const bool inlineSong = random.bounded(2) == 0;
        QStringList lines;
        // The reader adds the {chords: inline} line only when it finds chords over words. The
        // fixed lyric line makes sure there is such a line, since the random ones below may bring
        // none and the first line would then be missing from the result.
        if (inlineSong)
            lines << QStringLiteral("{chords: inline}") << QStringLiteral("[C]la [G]lu");
        if (random.bounded(3) == 0)
            lines << QStringLiteral("{key: %1}").arg(pick({"C", "Eb", "F#m"}));
        const int count = 1 + int(random.bounded(12));
        for (int i = 0; i < count; ++i) {
            // Cases 5 and 6 fall to the default branch and are drawn only for songs with lyric
            // lines. A new case must keep them last, or songs without the {chords: inline} line
            // would get chords within words. Chord lines take two numbers and so come up twice as
            // often.
            switch (random.bounded(inlineSong ? 7 : 5)) {
            case 0:
            case 1: {
                QString line;
                const int cells = 1 + int(random.bounded(9));
                for (int c = 0; c < cells; ++c)
                    line += u'[' + cell() + u']';
                lines << line;
                break;
            }
            case 2:
                lines << pick(words);
                break;
            case 3:
                // The pieces are spelled as the reader returns them, here without a space after
                // the colon, because the test compares the markup itself and not its meaning.
                lines << QStringLiteral("{comment:%1}").arg(pick({"Verse", "サビ", "[C] x2"}));
                break;
            case 4:
                // "# 2番" and "{x}" are words in our markup but not in ChordPro, so they exercise
                // the writer's own text directive. The tab is one pick that brings three lines,
                // which keeps it closed.
                lines << pick({"{start_of_tab}\ne|--3--|\n{end_of_tab}", "{capo: 2}",
                               "{transpose: 1}", "# 2番", "{x}", "[nextpage]", ""});
                break;
            default: {
                QString line = pick(words);
                // The upper bound is the length plus one, so the chord can also land after the
                // last character.
                const int at = int(random.bounded(line.size() + 1));
                // A chord over words is a single name without slots, so "|:C" goes in as "/:C" and
                // " E " loses its spaces.
                line.insert(at, u'[' + pick(names).trimmed().replace(u'|', u'/') + u']');
                // The part before the chord ends at the insertion point, and the part after it
                // starts behind the first "]", as no name or word holds one. If both are blank,
                // the line is skipped: it would be read as a chord line and lose its spaces, so
                // the markup could not come back the same.
                if (!line.sliced(0, at).trimmed().isEmpty() ||
                    !line.sliced(line.indexOf(u']') + 1).trimmed().isEmpty())
                    lines << line;
                break;
            }
            }
        }
        const QString source = lines.join(u'\n');
        const ChordPro::ReadResult back =
            ChordPro::read(ChordPro::write(QStringLiteral("A"), QString(), source), QString());
        // One song is expected even when the source is empty, since the title line is still
        // written.
        QCOMPARE(back.songs.size(), 1);
        QCOMPARE(back.songs.first().source, source);
    }
    // The counter is declared outside the loop for this check that all the songs were run.
    QCOMPARE(songs, 5000);
}

// A line counts as chords only if it has at least one chord and the rest are chords or signs such
// as bars, dashes and x2.
void TestChordPro::chordLine_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("chords");

    QTest::newRow("chords") << "Am   F  C  G" << true;
    QTest::newRow("slash chords, extensions") << "G/B  D/F#  Em7  Cadd9 Bbmaj7 F#m7b5" << true;
    QTest::newRow("bars and repeat") << "| Am | F | x2" << true;
    QTest::newRow("N.C. and dashes") << "N.C.  -  E7sus4 (G)" << true;
    QTest::newRow("one chord") << "  D" << true;
    QTest::newRow("A day in the life") << "A day in the life" << false;
    QTest::newRow("Am I blue") << "Am I blue" << false;
    QTest::newRow("Be") << "Be my baby" << false;
    // Four of the six words are chord names and the answer is still no: ordinary words rule a line
    // out, however many chords stand beside them.
    QTest::newRow("A and words") << "A Bb C Dm and more" << false;
    // Signs are allowed beside chords but do not make a chord line by themselves.
    QTest::newRow("signs only") << "| - | x2" << false;
    QTest::newRow("Japanese") << "さくら さくら" << false;
    QTest::newRow("empty") << "" << false;
}

void TestChordPro::chordLine() {
    QFETCH(QString, line);
    QFETCH(bool, chords);
    QCOMPARE(ChordsOverWords::isChordLine(line), chords);
}

void TestChordPro::chordsOverWords_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("markup");

    // The G stands at column 9, counted from 0, and so does the "f" of "friend", so the chord goes
    // right before it.
    QTest::newRow("pair: each chord over its character")
        << "C        G\nHello my friend"
        << "{chords: inline}\n[C]Hello my [G]friend";
    QTest::newRow("words that look like chords stay words")
        << "Am     G\nAm I blue\nA day in the life"
        << "{chords: inline}\n[Am]Am I bl[G]ue\nA day in the life";
    // The first word takes six columns and the space one, so the second さ covers columns 7 and 8.
    // The G at column 8 meets its right half and goes before the whole character.
    QTest::newRow("Japanese: two columns a character") << "C       G\nさくら さくら"
                                                       << "{chords: inline}\n[C]さくら [G]さくら";
    // The G is at column 11 and the words end at 5, so six spaces are added to keep the distance.
    QTest::newRow("a chord after the words keeps its column")
        << "C          G\nla la"
        << "{chords: inline}\n[C]la la      [G]";
    QTest::newRow("a tab block") << "e|--3--|\nB|--0--|\nla"
                                 << "{start_of_tab}\ne|--3--|\nB|--0--|\n{end_of_tab}\nla";
    // A colon at the end is not enough for a heading, as "And he said:" stays words, and a chord
    // in brackets stays a chord.
    QTest::newRow("sections") << "[Verse 1]\nChorus:\n(Intro)\nサビ：\nAnd he said:\n[Am]"
                              << "{comment:Verse 1}\n{comment:Chorus}\n{comment:Intro}\n"
                                 "{comment:サビ}\nAnd he said:\n[Am]";
    // A chord line joins only a line of words directly below it. E is followed by another chord
    // line and stays alone, while F goes over "lu", which is also what brings in the {chords:
    // inline} line.
    QTest::newRow("chord line alone before a blank line, a heading or chords")
        << "C G\n\nla\nD\n[Chorus]\nE\nF\nlu"
        << "{chords: inline}\n[C][G]\n\nla\n[D]\n{comment:Chorus}\n[E]\n[F]lu";
    // The first line has chords below it, so it becomes cells, with x2 as one of them. In the
    // pair, D is at column 6 and "words" is five long, so one space is added before it.
    QTest::newRow("bars dropped, repeat and N.C. kept")
        << "| C | G/B | x2\nN.C.  D\nwords"
        << "{chords: inline}\n[C][G/B][x2]\n[N.C.]words [D]";
    // Square brackets would be read as a chord in our markup, so they become full-width ones.
    QTest::newRow("brackets in words stay words") << "I said [softly] hi\r\n"
                                                  << "I said ［softly］ hi";
}

void TestChordPro::chordsOverWords() {
    QFETCH(QString, text);
    QFETCH(QString, markup);
    QCOMPARE(ChordsOverWords::toMarkup(text), markup);
}

void TestChordPro::recognisesChordPro_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("chordPro");

    QTest::newRow("title") << "{t: A}\nla" << true;
    QTest::newRow("inline chord in words") << "[C]Twinkle twinkle" << true;
    QTest::newRow("start of chorus") << "{soc}\nla\n{eoc}" << true;
    QTest::newRow("chords over words") << "C G\nHello\n" << false;
    // Brackets alone do not decide: "Verse 1" is no chord, and the chords here stand over the
    // words.
    QTest::newRow("a heading in brackets") << "[Verse 1]\nC G\nla" << false;
}

void TestChordPro::recognisesChordPro() {
    QFETCH(QString, text);
    QFETCH(bool, chordPro);
    QCOMPARE(ChordPro::looksLikeChordPro(text), chordPro);
}

void TestChordPro::paste_data() {
    QTest::addColumn<QString>("text");
    // The kind is kept as an int, which Qt Test can store and print without registering the enum.
    // The rows must cast it, as the type has to match the column.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("markup");

    using K = MarkupPaste::Kind;
    // The title is not part of the markup and is left out. The line ends become plain ones, but
    // the last one stays, so text pasted into the middle of a song does not run into the next
    // line.
    QTest::newRow("inline chords, CR LF")
        << "{title: A}\r\n[C]Twinkle, [F]little\r\n"
        << int(K::ChordPro) << "{chords: inline}\n[C]Twinkle, [F]little\n";
    QTest::newRow("inline chords beside our own comment")
        << "{comment:Intro}\n[G]la [D]la" << int(K::ChordPro)
        << "{chords: inline}\n{comment:Intro}\n[G]la [D]la";
    QTest::newRow("a directive alone, grid")
        << "{sog}\n| Am . . . | C G |\n{eog}" << int(K::ChordPro) << "[Am][C|G]";
    // A page break takes the place of {ns}, and the {chords: inline} line appears once for both
    // songs.
    QTest::newRow("two songs, one page each")
        << "{t: A}\n[C]a\n{ns}\n{t: B}\n[G]b" << int(K::ChordPro)
        << "{chords: inline}\n[C]a\n[nextpage]\n[G]b";
    // Leaving out the title would leave nothing to paste, so the text goes in unchanged.
    QTest::newRow("only a title goes in as typed")
        << "{title: A}" << int(K::ChordPro) << "{title: A}";
    // The line end after the last line is kept here, though ChordsOverWords::toMarkup drops it.
    QTest::newRow("chords over words")
        << "[Verse 1]\nC      G\nHello there\n"
        << int(K::ChordsOverWords) << "{chords: inline}\n{comment:Verse 1}\n[C]Hello t[G]here\n";
    // The F is at column 4 and goes before the last "a".
    QTest::newRow("chords over words, CR LF")
        << "Am  F\r\nla la\r\n"
        << int(K::ChordsOverWords) << "{chords: inline}\n[Am]la l[F]a\n";
    // The {chords: inline} line marks the text as our own, although [C]la alone would pass for
    // ChordPro.
    QTest::newRow("our own lyric lines")
        << "{chords: inline}\n[C]la {key}" << int(K::Markup) << "{chords: inline}\n[C]la {key}";

    // Our own markup, also where it holds what the readers would take otherwise.
    QTest::newRow("own chord line over a line of chord names")
        << "[C][G|D][]\nC G\nla" << int(K::Markup) << "[C][G|D][]\nC G\nla";
    // A comment in our own spelling keeps the text as it is, even over chord names that could be
    // read as chords over words.
    QTest::newRow("own comment over chord names")
        << "{comment:Intro}\nAm G\nwords" << int(K::Markup) << "{comment:Intro}\nAm G\nwords";
    QTest::newRow("page break") << "C G\nla\n[nextpage]\n"
                                << int(K::Markup) << "C G\nla\n[nextpage]\n";
    QTest::newRow("plain words") << "Am I blue\nA day in the life" << int(K::Markup)
                                 << "Am I blue\nA day in the life";
    // There is no chord line here, so the heading is left alone; the row with chords under the
    // same heading turns it into a comment.
    QTest::newRow("a heading in brackets over words")
        << "[Verse 1]\nwords" << int(K::Markup) << "[Verse 1]\nwords";
    QTest::newRow("braces that are no directive")
        << "{x}\n{ここは静かに}" << int(K::Markup) << "{x}\n{ここは静かに}";
    QTest::newRow("empty") << "" << int(K::Markup) << "";
}

void TestChordPro::paste() {
    QFETCH(QString, text);
    QFETCH(int, kind);
    QFETCH(QString, markup);
    // The kind is compared first, so a failure tells whether the text was taken for the wrong kind
    // or converted wrongly.
    QCOMPARE(int(MarkupPaste::kindOf(text)), kind);
    QCOMPARE(MarkupPaste::toMarkup(text), markup);
}

// Into a song typed without lyric lines, a paste does not switch them on: its chords come as
// chord lines over their words, and the song's own lines keep their layout.
void TestChordPro::pasteIntoAnOldSong() {
    // The false stands for a song without lyric lines. The annotation becomes a comment, both
    // chords move to a line of cells, and "Twin" and "kle" close up to one word again.
    QCOMPARE(MarkupPaste::toMarkup(QStringLiteral("{t: A}\n[*Riff][C]Twin[F]kle\n"), false),
             QStringLiteral("{comment:Riff}\n[C][F]\nTwinkle\n"));
    QCOMPARE(MarkupPaste::toMarkup(QStringLiteral("{t: A}\n[C]say {comment: x}"), false),
             QStringLiteral("[C]\nsay ｛comment: x｝"));
    // Chords typed over words follow the same rule: they become cells, and their columns are given
    // up.
    QCOMPARE(MarkupPaste::toMarkup(QStringLiteral("C     G\nsay hi"), false),
             QStringLiteral("[C][G]\nsay hi"));
}

// A song copied out of our own editor goes back in byte for byte.
void TestChordPro::pasteLeavesOwnMarkup() {
    for (const GeneratedCollection::Song& song : GeneratedCollection::make(2000, 20261217)) {
        // On failure the song's own text is printed, which tells more than two differing kinds
        // would.
        if (MarkupPaste::kindOf(song.source) != MarkupPaste::Kind::Markup)
            QFAIL(qPrintable(song.source));
        QCOMPARE(MarkupPaste::toMarkup(song.source), song.source);
    }
}

// No application object is created, so the tests here must not need an event loop. The .moc file
// is included below because the class with Q_OBJECT is defined in this source file and not in a
// header.
QTEST_APPLESS_MAIN(TestChordPro)
#include "tst_chordpro.moc"
