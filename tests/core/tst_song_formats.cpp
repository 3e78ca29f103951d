/*
 * Passes small song texts to the readers looked up in SongFormats and checks the name, artist and
 * body that come back, then writes songs out and reads them again. Where bodies are compared, both
 * sides have been through a reader, so the tests do not depend on how ChordPro text is laid out.
 * Rows made by the _data slots reach their tests by column name, and the tests share no state. The
 * others cover chord names, OpenLyrics verse order, ChordPro ids, malformed XML and dialog
 * filters.
 */
#include "util/chordpro.h"
#include "util/plain_song_text.h"
#include "util/song_format.h"

#include <QTest>

// Each reader's mapping is checked against the ChordPro it stands for: the song must come out as
// the ChordPro reader makes that text, so every format's chords and labels land as ChordPro's do.
class TestSongFormats : public QObject {
    Q_OBJECT

private slots:
    void readers_data();
    void readers();
    void chordNames_data();
    void chordNames();
    void openLyricsRoundTrip();
    void chordProKeepsOurIdAndInstrument();
    void brokenXmlIsSaid_data();
    void brokenXmlIsSaid();
    void dialogFiltersComeFromTheTable();
};

// The << values fill the columns in the order of addColumn, while QFETCH asks by name and type, so
// a new column also needs a value in each row below.
void TestSongFormats::readers_data() {
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("artist");
    QTest::addColumn<QString>("chordPro"); // the song's body as ChordPro

    // The chord line is merged by column: C stands at column 9, the space after "How sweet", so it
    // lands before that space. Labels lose their colon.
    QTest::newRow("onsong: title, artist, information, labels, inline chords")
        << "onsong"
        << "Amazing Grace\nJohn Newton\nKey: G\nCapo: 2\nTempo: 96\n\nVerse 1:\n"
           "[G]Amazing [G7]grace how [C]sweet\n\nChorus:\nG        C\nHow sweet the sound\n"
        << "Amazing Grace"
        << "John Newton"
        << "{key: G}\n{capo: 2}\n{tempo: 96}\n{comment: Verse 1}\n[G]Amazing [G7]grace how "
           "[C]sweet\n\n{comment: Chorus}\n[G]How sweet[C] the sound\n";
    QTest::newRow("onsong: a named section of its own") << "onsong"
                                                        << "Song\n\nTurnaround Lick:\n[D]la\n"
                                                        << "Song"
                                                        << ""
                                                        << "{comment: Turnaround Lick}\n[D]la\n";
    // G stands at column 11 and so falls inside "gonna", before its third letter. The (x2) after
    // the chords moves up into the label, and the one-line Intro is split into a label and chords
    // without bars.
    QTest::newRow("tab site: title by artist, capo, key, marks beside labels")
        << "tabtext"
        << "Wonderwall chords by Oasis\nCapo 2\nKey: Em\n\n[Intro]\nEm7  G  Dsus4  (x2)\n\n"
           "[Verse 1] x2\nEm7        G\nToday is gonna be the day\n\nIntro: | D | D | G | D |\n"
        << "Wonderwall"
        << "Oasis"
        << "{capo: 2}\n{key: Em}\n{comment: Intro (x2)}\n[Em7] [G] [Dsus4]\n\n"
           "{comment: Verse 1 x2}\n[Em7]Today is go[G]nna be the day\n\n{comment: Intro}\n"
           "[D] [D] [G] [D]\n";
    // A dash with spaces round it parts title from artist; the hyphens inside words in the next
    // row must not.
    QTest::newRow("tab site: title - artist")
        << "tabtext" << "Café du Monde - The Tabbers\n\n[Verse]\nD       G\nSitting all day\n"
        << "Café du Monde"
        << "The Tabbers"
        << "{comment: Verse}\n[D]Sitting [G]all day\n";
    QTest::newRow("tab site: hyphenated title")
        << "tabtext" << "Ob-La-Di, Ob-La-Da\n\n[Verse]\nD       G\nSitting all day\n"
        << "Ob-La-Di, Ob-La-Da"
        << ""
        << "{comment: Verse}\n[D]Sitting [G]all day\n";
    // Columns count once the markup is taken out: the row becomes G, five spaces and D, so D is at
    // column 6, over "there". The string lines stay a tab block.
    QTest::newRow("tab site: [ch] and [tab] markup")
        << "tabtext"
        << "Song\n\n[Verse]\n[tab][ch]G[/ch]     [ch]D[/ch]\nHello there[/tab]\n"
           "[tab]e|-----0---|\nB|---1-----|[/tab]\n"
        << "Song"
        << ""
        << "{comment: Verse}\n[G]Hello [D]there\n{start_of_tab}\ne|-----0---|\nB|---1-----|\n"
           "{end_of_tab}\n";
    // Without a title line the file's name is the song's; a first line of words over more words
    // is a verse.
    QTest::newRow("tab site: no title line") << "tabtext"
                                             << "[Verse 1]\nG      D\nHello there\n"
                                             << "base"
                                             << ""
                                             << "{comment: Verse 1}\n[G]Hello t[D]here\n";
    // H7 reads as B7, the lone B as Bb, and lower-case a and e as Am and Em. The e stands at
    // column 13, the comma after "schläft", so ä has to count as one column, not as two bytes.
    QTest::newRow("tab site: German chords and lower-case minor")
        << "tabtext"
        << "Stille Nacht\n\n[Strophe 1]\nC         G7   C\nStille Nacht, heilige Nacht\n"
           "a       H7   e\nAlles schläft, einsam wacht\nB\nlu\n"
        << "Stille Nacht"
        << ""
        << "{comment: Strophe 1}\n[C]Stille Nac[G7]ht, h[C]eilige Nacht\n"
           "[Am]Alles sc[B7]hläft[Em], einsam wacht\n[Bb]lu\n";
    // The first character of a lyrics line gives its kind: dot for chords, space for words,
    // semicolon for a remark. It is no column of its own, so G7 at column 9 lands after the g of
    // "grace".
    QTest::newRow("opensong")
        << "opensong"
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<song><title>Amazing Grace</title>"
           "<author>John Newton</author><capo print=\"true\">2</capo><key>G</key>"
           "<presentation>V1 C</presentation><lyrics>[V1]\n.G        G7\n Amazing grace how\n"
           ";quietly\n[C]\n.D\n Chorus| line</lyrics></song>"
        << "Amazing Grace"
        << "John Newton"
        << "{key: G}\n{capo: 2}\n{comment: Verse 1}\n[G]Amazing g[G7]race how\n"
           "{comment: quietly}\n{comment: Chorus}\n[D]Chorus line\n";
    QTest::newRow("opensong: empty lines between verses")
        << "opensong"
        << "<song><title>Blessed</title><lyrics>[V1]\n.D     G\n Blessed be\n\n[C]\n"
           " This is my story\n</lyrics></song>"
        << "Blessed"
        << ""
        << "{comment: Verse 1}\n[D]Blesse[G]d be\n\n{comment: Chorus}\nThis is my story\n";
    // The file stores the chorus first, but verseOrder puts v1 ahead of it and asks for v1 again
    // at the end; the repeat comes out as a bare label. Root, structure and bass join to Am7/E.
    QTest::newRow("openlyrics 0.9 chords, verse order")
        << "openlyrics"
        << "<?xml version='1.0' encoding='UTF-8'?>\n<song "
           "xmlns=\"http://openlyrics.info/namespace/2009/song\" version=\"0.9\"><properties>"
           "<titles><title>Amazing Grace</title></titles><authors><author>John Newton</author>"
           "<author>Someone</author></authors><verseOrder>v1 c v1</verseOrder></properties>"
           "<lyrics><verse name=\"c\"><lines><chord root=\"D\"/>Chorus <chord root=\"A\" "
           "structure=\"m7\" bass=\"E\">li</chord>ne</lines></verse><verse name=\"v1\"><lines>"
           "<chord root=\"G\"/>Amazing<br/>grace</lines></verse></lyrics></song>"
        << "Amazing Grace"
        << "John Newton, Someone"
        << "{comment: Verse 1}\n[G]Amazing\ngrace\n\n{comment: Chorus}\n[D]Chorus [Am7/E]line\n\n"
           "{comment: Verse 1}\n";
    // "h7" in lower case: a German file's B minor seventh.
    QTest::newRow("openlyrics 0.8 chords")
        << "openlyrics"
        << "<song xmlns=\"http://openlyrics.info/namespace/2009/song\" version=\"0.8\">"
           "<properties><titles><title>A</title></titles></properties><lyrics>"
           "<verse name=\"v1\"><lines><chord name=\"Bbmaj7\"/>la <chord name=\"h7\"/>lu</lines>"
           "</verse></lyrics></song>"
        << "A"
        << ""
        << "{comment: Verse 1}\n[Bbmaj7]la [Bm7]lu\n";
}

void TestSongFormats::readers() {
    QFETCH(QString, format);
    QFETCH(QString, text);
    QFETCH(QString, name);
    QFETCH(QString, artist);
    QFETCH(QString, chordPro);

    // The table finds the format from the text alone, as a folder import does for ".txt".
    QCOMPARE(SongFormats::of(QStringLiteral("song.txt"), text).id, format);
    // "base" stands for the file's name without its suffix; it becomes the song's name in the row
    // that has no title line.
    const SongFormat::Read read = SongFormats::byId(format).read(text, QStringLiteral("base"));
    QCOMPARE(read.error, QString());
    // A failed check returns from the test, so first() below is reached with exactly one song in
    // the list.
    QCOMPARE(read.songs.size(), 1);
    const ChordPro::Song song = read.songs.first();
    QCOMPARE(song.songName, name);
    QCOMPARE(song.artistName, artist);
    const ChordPro::ReadResult expected = ChordPro::read(chordPro, QStringLiteral("base"));
    QCOMPARE(song.source, expected.songs.first().source);

    // Out as our ChordPro and back: the same song.
    const SongFormat& ours = SongFormats::byId(u"chordpro");
    // No fallback name is passed here, so the name checked below has to come from the written
    // text.
    const SongFormat::Read back = ours.read(ours.write(song), QString());
    QCOMPARE(back.songs.size(), 1);
    QCOMPARE(back.songs.first().source, song.source);
    QCOMPARE(back.songs.first().songName, name);
}

void TestSongFormats::chordNames_data() {
    QTest::addColumn<QString>("token");
    QTest::addColumn<bool>("german");
    QTest::addColumn<bool>("lowerCase");
    QTest::addColumn<QString>("chord"); // "" for no chord

    QTest::newRow("plain") << "F#m7" << false << false << "F#m7";
    QTest::newRow("parentheses") << "(G)" << false << false << "G";
    QTest::newRow("slash bass") << "D/F#" << false << false << "D/F#";
    QTest::newRow("lower case refused") << "am" << false << false << "";
    QTest::newRow("lower case allowed") << "am" << false << true << "Am";
    QTest::newRow("English H is no chord") << "H7" << false << true << "";
    QTest::newRow("German H") << "H7" << true << true << "B7";
    QTest::newRow("German B") << "B" << true << true << "Bb";
    QTest::newRow("German Bb stays") << "Bb" << true << true << "Bb";
    QTest::newRow("German lower case minor") << "e" << true << true << "Em";
    QTest::newRow("German lower case seventh") << "a7" << true << true << "Am7";
    // The mark for minor goes in right after the root, ahead of the rest: C, m, then maj7.
    QTest::newRow("German lower case maj7 is minor") << "cmaj7" << true << true << "Cmmaj7";
    QTest::newRow("German bass") << "C/H" << true << true << "C/B";
    QTest::newRow("a word") << "Hello" << false << true << "";
    QTest::newRow("a word in lower case") << "be" << false << true << "";
}

void TestSongFormats::chordNames() {
    QFETCH(QString, token);
    QFETCH(bool, german);
    QFETCH(bool, lowerCase);
    QFETCH(QString, chord);
    // No chord is an empty optional, which value_or turns into the empty string used in the rows.
    const auto name = PlainSongText::chordName(
        token, german ? PlainSongText::ChordStyle::German : PlainSongText::ChordStyle::English,
        lowerCase);
    QCOMPARE(name.value_or(QString()), chord);
}

void TestSongFormats::openLyricsRoundTrip() {
    const SongFormat& openLyrics = SongFormats::byId(u"openlyrics");
    // The source goes through the ChordPro reader first, so that it already has the form compared
    // at the end. The ampersand and angle brackets in the name have to survive being written as
    // XML.
    const ChordPro::Song song{
        {},
        QStringLiteral("夜明け & <Dawn>"),
        QStringLiteral("Band"),
        ChordPro::read(QStringLiteral("{comment: Verse 1}\n[G]Twinkle [C]little\nstar\n\n"
                                      "{comment: Chorus}\n[D]Up a[G]bove\n\n{comment: Verse 1}\n"),
                       {})
            .songs.first()
            .source};
    const QString xml = openLyrics.write(song);
    // Verse 1 stands twice in the source, the second time as a bare label, so the order has to
    // name v1 twice.
    QVERIFY2(xml.contains(u"<verseOrder>v1 c v1</verseOrder>"), qPrintable(xml));
    QCOMPARE(SongFormats::of(QStringLiteral("out.xml"), xml).id, QStringLiteral("openlyrics"));
    const SongFormat::Read back = openLyrics.read(xml, {});
    QCOMPARE(back.error, QString());
    QCOMPARE(back.songs.size(), 1);
    QCOMPARE(back.songs.first().songName, song.songName);
    QCOMPARE(back.songs.first().artistName, song.artistName);
    QCOMPARE(back.songs.first().source, song.source);
}

void TestSongFormats::chordProKeepsOurIdAndInstrument() {
    const SongFormat& chordPro = SongFormats::byId(u"chordpro");
    const QString text =
        chordPro.write({QStringLiteral("1b4e28ba-2fa1-11d2-883f-0016d3cca427"), QStringLiteral("A"),
                        QStringLiteral("B"), QStringLiteral("[C]\nla")});
    const SongFormat::Read read = chordPro.read(text, {});
    QCOMPARE(read.songs.size(), 1);
    QCOMPARE(read.songs.first().songId, QStringLiteral("1b4e28ba-2fa1-11d2-883f-0016d3cca427"));
    // The id line counts as understood: it must not be listed among the lines left out.
    QCOMPARE(read.dropped, QString());

    // Lines for another instrument are left out and said; ours are kept.
    const SongFormat::Read selected =
        chordPro.read(QStringLiteral("{title: A}\n{comment-ukulele: uke}\n{comment-guitar: six}\n"
                                     "[am]la [H7]lu\n"),
                      {});
    // The guitar suffix falls away and leaves a plain comment, and the chords are respelled: am as
    // Am, H7 as B7.
    QCOMPARE(
        selected.songs.first().source,
        ChordPro::read(QStringLiteral("{comment: six}\n[Am]la [B7]lu\n"), {}).songs.first().source);
    QVERIFY2(selected.dropped.contains(u"comment-ukulele"), qPrintable(selected.dropped));
}

void TestSongFormats::brokenXmlIsSaid_data() {
    QTest::addColumn<QString>("format");
    QTest::newRow("openlyrics") << "openlyrics";
    QTest::newRow("opensong") << "opensong";
}

void TestSongFormats::brokenXmlIsSaid() {
    QFETCH(QString, format);
    // Both rows read the same text, whose title is closed by the wrong tag. The reader is picked
    // by id, so recognising the format plays no part.
    const SongFormat::Read read = SongFormats::byId(format).read(
        QStringLiteral("<song xmlns=\"http://openlyrics.info/namespace/2009/song\"><title>A"
                       "</titl></song>"),
        {});
    QVERIFY(read.songs.isEmpty());
    QVERIFY2(read.error.contains(u"XML として読めません（1行目"), qPrintable(read.error));
}

void TestSongFormats::dialogFiltersComeFromTheTable() {
    const QStringList filters = SongFormats::nameFilters();
    // Every song file first, then one filter a format, then anything.
    QVERIFY2(filters.first().contains(u"*.onsong") && filters.first().contains(u"*.xml") &&
                 filters.first().contains(u"*.cho"),
             qPrintable(filters.first()));
    // The two extra filters are the combined one at the front and the one for any file at the end.
    QCOMPARE(filters.size(), SongFormats::all().size() + 2);
    // Suffixes have to match whatever their case, so the upper-case form of each format's first
    // suffix is tried.
    for (const SongFormat& format : SongFormats::all())
        QVERIFY(SongFormats::isSongFileSuffix(format.suffixes.first().toUpper()));
    QVERIFY(!SongFormats::isSongFileSuffix(QStringLiteral("png")));
}

// This main makes a QCoreApplication, so no display is needed. The moc file is included below
// because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestSongFormats)
#include "tst_song_formats.moc"
