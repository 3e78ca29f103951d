/*
 * Builds small song sets, has SheetPainter write them as PDF into a temporary folder, and checks
 * what pdftotext, pdffonts and pdfinfo report about the result. Most checks share one path: a
 * fixture document goes through write(), the file through text() or tool(), and the output is
 * compared with expected words. Two tests start further out: one saves from the playlist screen's
 * model, the other runs the built program against a database prepared for it. The expected sheet
 * numbers and chords are worked out by hand from the fixtures, so a change to a fixture must be
 * carried into the tests that read it.
 */
#include "app/ui_helpers.h"
#include "core/service_fixture.h"
#include "models/song.h"
#include "print/sheet_document.h"
#include "print/sheet_painter.h"
#include "ui_fixture.h"
#include "views/playlist_songs.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

// Sheets written as PDF and read back with poppler's tools, as a reader's PDF viewer sees them.
class TestSheetPdf : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void coverListsTheSetInOrder();
    void chordsInReadingOrderInTheSetKey();
    void chordsSpelledAsChosen_data();
    void chordsSpelledAsChosen();
    void fontsEmbeddedAndTextIsText();
    void paperSizeAndSheetCount_data();
    void paperSizeAndSheetCount();
    void longPageContinuesWithEveryRow();
    void paperOfTheLocale_data();
    void paperOfTheLocale();

    void setSavedFromItsScreen();

    void commandLine_data();
    void commandLine();

private:
    // Returns the program's standard output, or a "<… failed: …>" text when it fails. The test
    // macros return without a value and so cannot be used here; the failure text reaches the
    // caller's assertion message instead.
    static QString tool(const QString& program, const QStringList& arguments);
    // The text of sheets first to last (1-based), as pdftotext reads it.
    static QString text(const QString& pdf, int first = 0, int last = 0, bool layout = false);
    // Returns the path written, or an empty string on failure, which callers check before reading.
    // The file name is fixed, so a second call within one test writes to the same path.
    QString write(const SheetDocument& document, const QPageSize& size = QPageSize::A4);

    // Replaced before every test function and data row. The old folder is removed with its object,
    // so no PDF or database carries over to the next run.
    std::unique_ptr<QTemporaryDir> m_dir;
};

namespace {

SheetSong song(const QString& name, const QString& artist, int keyShift, const QString& source) {
    return {name, artist, keyShift, source};
}

// Three songs of a set: the first two markup pages long, in +3; the second in its own key; the
// third in -2 with Japanese lyrics.
SheetDocument fixtureSet() {
    SheetDocument set;
    set.setName = QStringLiteral("金曜ライブ");
    set.date = QDate(2026, 12, 18);
    set.cover = true;
    // The sheets come to five: cover 1, Morning Road 2 and 3 because of its [nextpage], Blue Hour
    // 4, the Japanese song 5. Several tests read sheets by these numbers.
    set.songs = {
        song(QStringLiteral("Morning Road"), QStringLiteral("The Pines"), 3,
             QStringLiteral("[C|G/B][Am7]\nfirst verse\n[nextpage]\n[F|C/E][Dm7|G7]\nchorus")),
        song(QStringLiteral("Blue Hour"), QString(), 0, QStringLiteral("[Em][D/F#]\nla la")),
        song(QStringLiteral("夜明けの歌"), QStringLiteral("山田太郎"), -2,
             QStringLiteral("{comment:イントロ}\n[D|A/C#][Bm7b5/F]\n今日もまた歌を歌おう")),
    };
    return set;
}

// The words of a text, one space between.
QString words(const QString& text) {
    // Also turns line breaks and form feeds into single spaces and trims the ends, so expected
    // texts can span lines and patterns can be anchored with ^ and $.
    return text.simplified();
}

} // namespace

void TestSheetPdf::initTestCase() {
    UiSetup::installFonts();
    // A failure in initTestCase keeps the test functions from running, so a machine without the
    // tools gives one clear message instead of a failure in each test.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QFAIL("poppler-utils (pdftotext, pdfinfo, pdffonts) is needed: scripts/install-deps.sh");
}

void TestSheetPdf::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

QString TestSheetPdf::tool(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    // A missing program, a run longer than 60 seconds and a non-zero exit code all end in the same
    // failure text.
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return QStringLiteral("<%1 failed: %2>").arg(program, process.readAllStandardError());
    return QString::fromUtf8(process.readAllStandardOutput());
}

// A first or last of 0 leaves that bound out, so the defaults read the whole document. To read one
// sheet, pass its number twice.
QString TestSheetPdf::text(const QString& pdf, int first, int last, bool layout) {
    QStringList arguments;
    // Keeps the lines of a table as lines.
    if (layout)
        arguments << QStringLiteral("-layout");
    if (first > 0)
        arguments << QStringLiteral("-f") << QString::number(first);
    if (last > 0)
        arguments << QStringLiteral("-l") << QString::number(last);
    // The final "-" makes pdftotext write to standard output, where tool() collects it, instead of
    // to a text file beside the PDF.
    return tool(QStringLiteral("pdftotext"), arguments << pdf << QStringLiteral("-"));
}

QString TestSheetPdf::write(const SheetDocument& document, const QPageSize& size) {
    const QString path = m_dir->filePath(QStringLiteral("sheets.pdf"));
    const QString failure = SheetPainter::writePdf(document, path, size);
    if (!failure.isEmpty())
        qWarning().noquote() << failure;
    return failure.isEmpty() ? path : QString();
}

void TestSheetPdf::coverListsTheSetInOrder() {
    const QString pdf = write(fixtureSet());
    QVERIFY(!pdf.isEmpty());
    const QString cover = words(text(pdf, 1, 1, true));
    // Cover, two sheets of the first song, one each of the others.
    const QRegularExpression lines(QStringLiteral("^金曜ライブ 2026/12/18 "
                                                  "1\\. Morning Road The Pines \\+3 2 "
                                                  "2\\. Blue Hour 4 "
                                                  "3\\. 夜明けの歌 山田太郎 -2 5 "
                                                  "金曜ライブ 1 ?/ ?5$"));
    // The pattern is anchored at both ends, so an extra or missing entry on the cover fails too.
    // The number ending each entry is the sheet where that song starts: 2, 4 and 5.
    QVERIFY2(lines.match(cover).hasMatch(), qPrintable(cover));
}

void TestSheetPdf::chordsInReadingOrderInTheSetKey() {
    const QString pdf = write(fixtureSet());
    QVERIFY(!pdf.isEmpty());
    // +3: C G/B Am7 | F C/E Dm7 G7; the song's second markup page is a sheet of its own.
    const QString first = words(text(pdf, 2, 2));
    // Three semitones up: C becomes D#, G/B becomes A#/D and Am7 becomes Cm7.
    QVERIFY2(first.contains(QStringLiteral("D# A#/D Cm7 first verse")), qPrintable(first));
    QVERIFY2(first.startsWith(QStringLiteral("Morning Road キー +3 The Pines")), qPrintable(first));
    const QString second = words(text(pdf, 3, 3));
    // The same shift on the second page: F becomes G#, C/E becomes D#/G, Dm7 becomes Fm7 and G7
    // becomes A#7. Starting with the chord also shows that no title comes before it.
    QVERIFY2(second.startsWith(QStringLiteral("G# D#/G Fm7 A#7 chorus")), qPrintable(second));
    // No header on a continuation; the footer names the set and the song on every sheet.
    QVERIFY(!second.contains(QStringLiteral("キー")));
    QVERIFY2(QRegularExpression(QStringLiteral("金曜ライブ Morning Road 3 ?/ ?5$"))
                 .match(second)
                 .hasMatch(),
             qPrintable(second));
    // A song in its own key shows no key; -2 moves the slash bass too.
    const QString blue = words(text(pdf, 4, 4));
    // The chords follow the title directly, so neither a key nor anything for the empty artist is
    // printed between them.
    QVERIFY2(blue.startsWith(QStringLiteral("Blue Hour Em D/F# la la")), qPrintable(blue));
    const QString dawn = words(text(pdf, 5, 5));
    // Two semitones down: D becomes C, A/C# becomes G/B, and Bm7b5/F becomes Am7b5/D#. The quality
    // "m7b5" must survive, its "b5" not being taken for a note.
    QVERIFY2(dawn.startsWith(QStringLiteral("夜明けの歌 キー -2 山田太郎 イントロ C G/B Am7b5/D# "
                                            "今日もまた歌を歌おう")),
             qPrintable(dawn));
}

// Paper follows the spelling the reader chose: +3 on C lands in Eb, a flat key.
void TestSheetPdf::chordsSpelledAsChosen_data() {
    QTest::addColumn<ChordSpelling>("spelling");
    QTest::addColumn<QString>("chords");
    // Only D# and A# differ between the spellings. D and Cm7 have natural roots and read the same
    // in each row.
    QTest::newRow("sharps") << ChordSpelling::Sharps << "D# A#/D Cm7 first verse";
    QTest::newRow("flats") << ChordSpelling::Flats << "Eb Bb/D Cm7 first verse";
    QTest::newRow("auto") << ChordSpelling::Auto << "Eb Bb/D Cm7 first verse";
}

void TestSheetPdf::chordsSpelledAsChosen() {
    QFETCH(ChordSpelling, spelling);
    QFETCH(QString, chords);
    SheetDocument document = fixtureSet();
    document.spelling = spelling;
    const QString pdf = write(document);
    QVERIFY(!pdf.isEmpty());
    const QString first = words(text(pdf, 2, 2));
    QVERIFY2(first.contains(chords), qPrintable(first));
}

void TestSheetPdf::fontsEmbeddedAndTextIsText() {
    const QString pdf = write(fixtureSet());
    QVERIFY(!pdf.isEmpty());
    const QStringList lines =
        tool(QStringLiteral("pdffonts"), {pdf}).split(u'\n', Qt::SkipEmptyParts);
    // Two heading lines, then one line a font: name, type, encoding, emb, sub, uni, object.
    QVERIFY2(lines.size() > 2, qPrintable(lines.join(u'\n')));
    QStringList families;
    for (const QString& line : lines.mid(2)) {
        // A font type may itself hold a space, as in "CID TrueType", which shifts the later
        // columns. Fields are therefore counted from the end: the object ID takes two, then come
        // uni, sub and emb, making emb the fifth from last.
        const QStringList fields = line.split(u' ', Qt::SkipEmptyParts);
        QVERIFY2(fields.size() >= 7, qPrintable(line));
        QCOMPARE(fields[fields.size() - 5], QStringLiteral("yes"));                // embedded
        // Splitting at spaces leaves "Type" alone in this field for a Type 3 font. The check turns
        // away the other types printed as "Type …" as well, while "TrueType" and "CID" pass.
        QVERIFY2(!fields[1].startsWith(QStringLiteral("Type")), qPrintable(line)); // no Type 3
        families << fields[0];
    }
    // Looks for the family anywhere in the name, since an embedded subset carries a prefix and a
    // style may follow.
    QVERIFY2(families.join(u' ').contains(QStringLiteral("NotoSansCJKjp")),
             qPrintable(lines.join(u'\n')));
    QVERIFY2(families.join(u' ').contains(QStringLiteral("RobotoCondensed")),
             qPrintable(lines.join(u'\n')));
    // Japanese reads back as the ideographs typed, not as look-alike radicals.
    const QString all = text(pdf);
    QVERIFY2(all.contains(QStringLiteral("山田太郎")), qPrintable(all));
    QVERIFY2(all.contains(QStringLiteral("今日もまた歌を歌おう")), qPrintable(all));
}

void TestSheetPdf::paperSizeAndSheetCount_data() {
    QTest::addColumn<QPageSize::PageSizeId>("size");
    QTest::addColumn<QString>("points");
    QTest::newRow("A4") << QPageSize::A4 << QStringLiteral("595 x 842 pts (A4)");
    QTest::newRow("Letter") << QPageSize::Letter << QStringLiteral("612 x 792 pts (letter)");
}

void TestSheetPdf::paperSizeAndSheetCount() {
    QFETCH(QPageSize::PageSizeId, size);
    QFETCH(QString, points);
    const QString pdf = write(fixtureSet(), QPageSize(size));
    QVERIFY(!pdf.isEmpty());
    const QString info = tool(QStringLiteral("pdfinfo"), {pdf});
    // The line break after the 5 keeps a longer number such as 50 from matching.
    QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+5\\n"))), qPrintable(info));
    QVERIFY2(info.contains(QStringLiteral("Page size:       ") + points), qPrintable(info));
}

void TestSheetPdf::longPageContinuesWithEveryRow() {
    // One markup page of 150 rows, well over two sheets: chord rows, lyrics, wrapped comments.
    QStringList lines;
    for (int i = 1; i <= 50; ++i) {
        lines << QStringLiteral("[C|G][Am]")
              << QStringLiteral("line %1 words").arg(i, 3, 10, QChar(u'0'))
              << QStringLiteral("{comment:note %1}").arg(i, 3, 10, QChar(u'0'));
    }
    SheetDocument document = SheetDocument::forSong(
        Song{QString(), QStringLiteral("Long"), QString(), lines.join(u'\n')});
    const QString pdf = write(document);
    QVERIFY(!pdf.isEmpty());
    const QString info = tool(QStringLiteral("pdfinfo"), {pdf});
    // Without a match the captured text is empty and toInt() gives 0, so a failed pdfinfo run is
    // caught by the check for at least three sheets.
    const int sheets =
        QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info).captured(1).toInt();
    QVERIFY2(sheets >= 3, qPrintable(info));

    QStringList seen;
    for (int sheet = 1; sheet <= sheets; ++sheet) {
        const QString page = text(pdf, sheet, sheet);
        // The footer must close each sheet with its own number and the total. The trailing \s*
        // takes in the line break and form feed pdftotext puts at the end of a page.
        QVERIFY2(QRegularExpression(QStringLiteral("%1 ?/ ?%2\\s*$").arg(sheet).arg(sheets))
                     .match(page)
                     .hasMatch(),
                 qPrintable(page));
        const auto found =
            QRegularExpression(QStringLiteral("(line|note) \\d{3}")).globalMatch(page);
        for (auto it = found; it.hasNext();)
            seen << it.next().captured(0);
        if (sheet > 1) {
            // A continuation starts with a whole row: the chord row, its lyric or its note.
            QVERIFY2(!page.startsWith(QStringLiteral("words")), qPrintable(page));
        }
    }
    QStringList expected;
    for (int i = 1; i <= 50; ++i)
        expected << QStringLiteral("line %1").arg(i, 3, 10, QChar(u'0'))
                 << QStringLiteral("note %1").arg(i, 3, 10, QChar(u'0'));
    // Comparing the whole ordered list of 100 entries catches a row lost at a sheet break, one
    // printed on both sheets, and rows out of order.
    QCOMPARE(seen, expected);
}

void TestSheetPdf::paperOfTheLocale_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QPageSize::PageSizeId>("size");
    QTest::newRow("United States") << "en_US" << QPageSize::Letter;
    QTest::newRow("Japan") << "ja_JP" << QPageSize::A4;
    QTest::newRow("United Kingdom") << "en_GB" << QPageSize::A4;
    QTest::newRow("Germany") << "de_DE" << QPageSize::A4;
}

void TestSheetPdf::paperOfTheLocale() {
    QFETCH(QString, locale);
    QFETCH(QPageSize::PageSizeId, size);
    QCOMPARE(SheetPainter::pageSizeForLocale(QLocale(locale)).id(), size);
}

// The playlist songs screen's action: the set read afresh, in its order and keys.
void TestSheetPdf::setSavedFromItsScreen() {
    ScreenStore store;
    store.songs.createSong("s1", "Morning Road", "The Pines", "[C|G/B]\nfirst verse");
    store.songs.createSong("s2", "夜明けの歌", "山田太郎", "[Bm7b5/F]\n今日もまた歌を歌おう");
    store.db.drain();
    // These entries carry no markup, yet the chords are expected in the PDF below, so they have to
    // come from the stored songs. The set also lists s2 before s1, the reverse of the order they
    // were created in.
    store.playlists.createPlaylist("p1", "金曜ライブ",
                                   {Song{"s2", "夜明けの歌", "山田太郎", QString()},
                                    Song{"s1", "Morning Road", "The Pines", QString()}});
    store.db.drain();
    store.relations.updateSongKey("p1", "s2", -2);
    settle(store.db);

    const auto model = store.screen<PlaylistSongs>();
    model->setArgument(QStringLiteral("p1"));
    model->start();
    QTRY_COMPARE(model->title(), QStringLiteral("金曜ライブ"));
    QCOMPARE(model->sheetOutput()->suggestedFile().fileName(), QStringLiteral("金曜ライブ.pdf"));

    const QString path = m_dir->filePath(QStringLiteral("set.pdf"));
    // The spy is attached before savePdf() is called, so the signal is counted however soon it
    // comes.
    QSignalSpy saved(model->sheetOutput(), &SheetOutput::saved);
    model->sheetOutput()->savePdf(QUrl::fromLocalFile(path));
    QTRY_COMPARE(saved.size(), 1);
    QVERIFY(model->sheetOutput()->exists(QUrl::fromLocalFile(path)));
    const QString cover = words(text(path, 1, 1, true));
    // The first song starts on sheet 2, after the cover, and the second on sheet 3. The second was
    // given no key, so none stands before its number.
    QVERIFY2(QRegularExpression(QStringLiteral("1\\. 夜明けの歌 山田太郎 -2 2 "
                                               "2\\. Morning Road The Pines 3"))
                 .match(cover)
                 .hasMatch(),
             qPrintable(cover));
    QVERIFY2(words(text(path, 2, 2)).contains(QStringLiteral("Am7b5/D# 今日もまた歌を歌おう")),
             qPrintable(text(path, 2, 2)));
}

void TestSheetPdf::commandLine_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QStringList>("messages");
    // Sheets expected in out.pdf; 0 means that file must not exist after the run.
    QTest::addColumn<int>("sheets");

    // Four sheets: the cover, one for the first song, and two for the Twin by B, whose markup
    // holds a [nextpage]. A single song, as in the next row, comes without a cover.
    QTest::newRow("a set") << QStringList{"--playlist", "金曜ライブ"} << 0 << QStringList{} << 4;
    QTest::newRow("a song") << QStringList{"--song", "夜明けの歌"} << 0 << QStringList{} << 1;
    QTest::newRow("no such song, near names listed")
        << QStringList{"--song", "歌"} << 1 << QStringList{"「歌」", "夜明けの歌（山田太郎）"} << 0;
    QTest::newRow("two songs of that name")
        << QStringList{"--song", "Twin"} << 1
        << QStringList{"「Twin」", "2", "Twin（A）", "Twin（B）"} << 0;
    QTest::newRow("no such set") << QStringList{"--playlist", "Nope"} << 1
                                 << QStringList{"「Nope」"} << 0;
    QTest::newRow("unwritable path")
        << QStringList{"--song", "夜明けの歌", "--pdf", "missing-folder/out.pdf"} << 1
        << QStringList{"PDF を書き出せませんでした", "missing-folder/out.pdf"} << 0;
    QTest::newRow("no name") << QStringList{} << 1 << QStringList{"--playlist"} << 0;
}

// The program itself, on a database made where it looks for it, without a display.
void TestSheetPdf::commandLine() {
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QStringList, messages);
    QFETCH(int, sheets);

    const QString dataHome = m_dir->filePath(QStringLiteral("data"));
    {
        // The inner block ends the services and closes the database before the program is started
        // on the same data.
        DatabaseProvider db(dataHome + QStringLiteral("/Verlume/Verlume"));
        SongDao songDao(db);
        PlaylistDao playlistDao(db);
        RelateSongToPlaylistDao relationDao(db);
        SongService songs(db, songDao, relationDao);
        PlaylistService playlists(db, playlistDao, relationDao);
        RelateSongToPlaylistService relations(relationDao);
        songs.createSong("s1", "夜明けの歌", "山田太郎", "[C|G/B]\n今日もまた歌を歌おう");
        songs.createSong("s2", "Twin", "A", "[G]");
        songs.createSong("s3", "Twin", "B", "[D]\n[nextpage]\n[A]");
        db.drain();
        Song first{"s1", "夜明けの歌", "山田太郎", QString()};
        Song third{"s3", "Twin", "B", QString()};
        playlists.createPlaylist("p1", "金曜ライブ", {first, third});
        db.drain();
        relations.updateSongKey("p1", "s1", 3);
        db.close();
    }

    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), m_dir->path());
    environment.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"),
                       m_dir->filePath(QStringLiteral(".config")));
    // Dropping QT_QPA_PLATFORM along with the displays keeps a platform chosen for the test run
    // from being inherited, so the program has to manage by itself.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(name));
    process.setProcessEnvironment(environment);
    // Relative paths such as out.pdf and missing-folder/out.pdf now resolve inside the temporary
    // folder.
    process.setWorkingDirectory(m_dir->path());
    // A row that names its own --pdf is passed as it stands; the others get out.pdf put in front.
    // The "no name" row therefore still has an output path and lacks only the song or set.
    const QStringList all =
        arguments.contains(QStringLiteral("--pdf"))
            ? arguments
            : QStringList{QStringLiteral("--pdf"), QStringLiteral("out.pdf")} + arguments;
    process.start(QStringLiteral(VERLUME_BINARY), all);
    QVERIFY(process.waitForFinished(60000));
    const QString err = QString::fromUtf8(process.readAllStandardError());
    QCOMPARE(process.exitCode(), status);
    for (const QString& message : messages)
        QVERIFY2(err.contains(message), qPrintable(err));
    const QString out = m_dir->filePath(QStringLiteral("out.pdf"));
    // Checked for failing rows too: a refused request must not leave a PDF behind.
    QCOMPARE(QFile::exists(out), sheets > 0);
    if (sheets > 0) {
        const QString info = tool(QStringLiteral("pdfinfo"), {out});
        QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\n").arg(sheets))),
                 qPrintable(info));
    }
    // Sheet 1 is the cover, so the first song, stored with +3 for this set, is read from sheet 2.
    if (arguments.contains(QStringLiteral("--playlist")) && status == 0) {
        // The set's key reaches the song: C G/B in +3.
        QVERIFY2(words(text(out, 2, 2)).contains(QStringLiteral("D# A#/D")),
                 qPrintable(text(out, 2, 2)));
    }
}

QTEST_MAIN(TestSheetPdf)
#include "tst_sheet_pdf.moc"
