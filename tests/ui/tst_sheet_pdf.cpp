#include "app/route_table.h"
#include "app/snack_bar_host.h"
#include "app/ui_helpers.h"
#include "core/service_fixture.h"
#include "models/song.h"
#include "print/sheet_document.h"
#include "print/sheet_painter.h"
#include "ui_fixture.h"
#include "views/playlist_songs.h"
#include "views/view_song.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QPrinter>
#include <QProcess>
#include <QQmlExpression>
#include <QRawFont>
#include <QRegularExpression>
#include <QSet>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWidget>

// Sheets written as PDF and read back with poppler's tools, as a reader's PDF viewer sees them.
class TestSheetPdf : public AppWindowTest {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void coverListsTheSetInOrder();
    void chordsInReadingOrderInTheSetKey();
    void chordsSpelledAsChosen_data();
    void chordsSpelledAsChosen();
    void chordBoxOnEachSongsFirstSheet_data();
    void chordBoxOnEachSongsFirstSheet();
    void chordBoxOfManyChordsKeepsTheSong();
    void fontsEmbeddedAndTextIsText();
    void paperSizeAndSheetCount_data();
    void paperSizeAndSheetCount();
    void longPageContinuesWithEveryRow();
    void paperOfTheLocale_data();
    void paperOfTheLocale();

    void rowsStayWithTheRowTheyIntroduce_data();
    void rowsStayWithTheRowTheyIntroduce();
    void labelUnderAChordBoxStaysWithItsRow_data();
    void labelUnderAChordBoxStaysWithItsRow();
    void songShrinksRatherThanSpillARow();
    void fitEachSongOnOneSheet();
    void tallRowBrokenAtLines_data();
    void tallRowBrokenAtLines();
    void chordNamesKeepTheRowSize_data();
    void chordNamesKeepTheRowSize();
    void everyIdeographReadsAsItself();
    void printedToAFileIsTheSavedPdf();
    void songbook_data();
    void songbook();

    void setSavedFromItsScreen();
    void setFromItsViewerIsTheSetsSheets();
    void printMenuClearOfItsTipAndGoneBeforeTheDialog();

    void commandLine_data();
    void commandLine();

private:
    struct Word {
        QString text;
        QRectF box;
    };
    // Every word of every sheet with its box in points from the sheet's top left.
    static QList<QList<Word>> wordBoxes(const QString& pdf);
    static int sheetCount(const QString& pdf);
    static QString tool(const QString& program, const QStringList& arguments);
    // The text of sheets first to last (1-based), as pdftotext reads it.
    static QString text(const QString& pdf, int first = 0, int last = 0, bool layout = false);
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

QString withoutSpaces(QString text) {
    text.remove(QRegularExpression(QStringLiteral("\\s")));
    return text;
}

constexpr qreal marginPoints = 15 * 72 / 25.4;

// A sheet's footer is its lowest line; the rows are what lies above it.
struct SheetParts {
    qreal footerTop = 0;
    // The rows' share of the room between the top margin and the footer.
    qreal fill = 0;
    bool overlapsFooter = false;
};

template <typename Words> SheetParts partsOf(const Words& sheet) {
    SheetParts parts;
    qreal lowest = 0;
    for (const auto& word : sheet)
        lowest = std::max(lowest, word.box.top());
    parts.footerTop = lowest;
    qreal rowsBottom = marginPoints;
    for (const auto& word : sheet) {
        if (word.box.top() < lowest - 1) {
            rowsBottom = std::max(rowsBottom, word.box.bottom());
            parts.overlapsFooter = parts.overlapsFooter || word.box.bottom() > lowest;
        }
    }
    parts.fill = (rowsBottom - marginPoints) / (lowest - marginPoints);
    return parts;
}

// A song of `blocks` sections: a label, a chord row, a lyric, numbered.
QString labelledSong(int blocks, int from = 1) {
    QStringList lines;
    for (int i = from; i < from + blocks; ++i) {
        lines << QStringLiteral("{comment:label%1}").arg(i, 3, 10, QChar(u'0'))
              << QStringLiteral("[Am|D]")
              << QStringLiteral("lyric%1 words").arg(i, 3, 10, QChar(u'0'));
    }
    return lines.join(u'\n');
}

QString lyricSong(int lines) {
    QStringList text;
    for (int i = 1; i <= lines; ++i)
        text << QStringLiteral("lyric%1 words").arg(i, 3, 10, QChar(u'0'));
    return text.join(u'\n');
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

QList<QList<TestSheetPdf::Word>> TestSheetPdf::wordBoxes(const QString& pdf) {
    const QString xml =
        tool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    static const QRegularExpression word(
        QStringLiteral("<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" "
                       "yMax=\"([\\d.]+)\">([^<]*)</word>"));
    QList<QList<Word>> sheets;
    for (const QString& page : xml.split(QStringLiteral("<page ")).mid(1)) {
        QList<Word> found;
        for (auto it = word.globalMatch(page); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            const QPointF topLeft(m.captured(1).toDouble(), m.captured(2).toDouble());
            const QPointF bottomRight(m.captured(3).toDouble(), m.captured(4).toDouble());
            found.append({m.captured(5), QRectF(topLeft, bottomRight)});
        }
        sheets.append(found);
    }
    return sheets;
}

int TestSheetPdf::sheetCount(const QString& pdf) {
    const QString info = tool(QStringLiteral("pdfinfo"), {pdf});
    return QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info).captured(1).toInt();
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

void TestSheetPdf::chordBoxOnEachSongsFirstSheet_data() {
    QTest::addColumn<bool>("boxes");
    QTest::addColumn<int>("notation");
    QTest::addColumn<QStringList>("sheets");

    // The box names each shape once, in the order it first comes, above the rows, which follow
    // the notation; a song's second sheet has none.
    QTest::newRow("boxes") << true << int(ChordNotation::Notation::Letters)
                           << QStringList{"Open Road C G/B Am7 F Dm7 G7 Key C C G/B Am7 verse",
                                          "F Dm7 G7 chorus", "Blue Hour Em Am Em Am la la"};
    QTest::newRow("boxes, numbers")
        << true << int(ChordNotation::Notation::Nashville)
        << QStringList{"Open Road C G/B Am7 F Dm7 G7 Key C 1 5/7 6m7 verse", "4 2m7 57 chorus",
                       "Blue Hour Em Am キー: Em（推定） 1m 4m la la"};
    QTest::newRow("none") << false << int(ChordNotation::Notation::Letters)
                          << QStringList{"Open Road Key C C G/B Am7 verse", "F Dm7 G7 chorus",
                                         "Blue Hour Em Am la la"};
}

void TestSheetPdf::chordBoxOnEachSongsFirstSheet() {
    QFETCH(bool, boxes);
    QFETCH(int, notation);
    QFETCH(QStringList, sheets);
    SheetDocument document;
    document.songs = {
        song(QStringLiteral("Open Road"), QString(), 0,
             QStringLiteral("{key: C}\n[C|G/B][Am7]\nverse\n[nextpage]\n[F][Dm7|G7]\nchorus")),
        song(QStringLiteral("Blue Hour"), QString(), 0, QStringLiteral("[Em][Am]\nla la")),
    };
    document.chordBoxes = boxes;
    document.notation = ChordNotation::Notation(notation);
    const QString pdf = write(document);
    QVERIFY(!pdf.isEmpty());
    QCOMPARE(sheetCount(pdf), sheets.size());
    for (int i = 0; i < sheets.size(); ++i) {
        const QString sheet = words(text(pdf, i + 1, i + 1, true));
        QVERIFY2(sheet.startsWith(sheets[i]), qPrintable(sheet));
    }
}

// A song of 120 different chords: the box takes a quarter of the sheet and counts the chords
// it leaves out, and the song itself still starts on its first sheet.
void TestSheetPdf::chordBoxOfManyChordsKeepsTheSong() {
    const QStringList roots{"C", "C#", "D", "Eb", "E", "F", "F#", "G", "Ab", "A", "Bb", "B"};
    const QStringList kinds{"", "m", "7", "maj7", "m7", "sus4", "add9", "6", "dim", "aug"};
    QString source;
    for (const QString& root : roots) {
        for (const QString& kind : kinds)
            source += u'[' + root + kind + u']';
        source += QStringLiteral("\nla la\n");
    }
    SheetDocument document;
    document.songs = {song(QStringLiteral("Many"), QString(), 0, source)};
    document.chordBoxes = true;
    const QString pdf = write(document);
    QVERIFY(!pdf.isEmpty());
    const QString first = words(text(pdf, 1, 1, true));
    const QRegularExpression counted(QStringLiteral("\\+(\\d+) "));
    const QRegularExpressionMatch match = counted.match(first);
    QVERIFY2(match.hasMatch(), qPrintable(first));
    QVERIFY2(match.captured(1).toInt() > 0 && match.captured(1).toInt() < 120, qPrintable(first));
    // After the box: the song's first row of chords and its words, on the same sheet.
    QVERIFY2(first.contains(QStringLiteral("C Cm C7 Cmaj7 Cm7 Csus4 Cadd9 C6")), qPrintable(first));
    QVERIFY2(first.contains(QStringLiteral("la la")), qPrintable(first));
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

// Read back sheet by sheet: a label and its chord row are always on the sheet of the lyric
// they introduce, no sheet of a song but its last is under a third full, no row runs into the
// footer, and every row is there once, in order.
void TestSheetPdf::rowsStayWithTheRowTheyIntroduce_data() {
    QTest::addColumn<QPageSize::PageSizeId>("size");
    QTest::addColumn<PaperType>("type");
    QTest::addColumn<bool>("fit");
    QTest::newRow("A4") << QPageSize::A4 << PaperType::Normal << false;
    QTest::newRow("Letter") << QPageSize::Letter << PaperType::Normal << false;
    QTest::newRow("A4, large type") << QPageSize::A4 << PaperType::Large << false;
    QTest::newRow("A4, small type") << QPageSize::A4 << PaperType::Small << false;
    QTest::newRow("A4, fitted") << QPageSize::A4 << PaperType::Normal << true;
}

void TestSheetPdf::rowsStayWithTheRowTheyIntroduce() {
    QFETCH(QPageSize::PageSizeId, size);
    QFETCH(PaperType, type);
    QFETCH(bool, fit);
    SheetDocument set;
    set.setName = QStringLiteral("Set");
    set.type = type;
    set.fitEachSong = fit;
    // Lengths that put a label near every sheet's foot sooner or later.
    int from = 1;
    for (const int blocks : {9, 17, 26, 40, 61}) {
        set.songs.append(
            song(QStringLiteral("Song %1").arg(blocks), QString(), 0, labelledSong(blocks, from)));
        from += blocks;
    }
    const QString pdf = write(set, QPageSize(size));
    QVERIFY(!pdf.isEmpty());
    const QList<QList<Word>> sheets = wordBoxes(pdf);
    QCOMPARE(sheets.size(), sheetCount(pdf));

    QStringList lyrics;
    for (qsizetype n = 0; n < sheets.size(); ++n) {
        QStringList labels;
        QStringList sung;
        int chords = 0;
        for (const Word& word : sheets[n]) {
            if (word.text.startsWith(QStringLiteral("label")))
                labels << word.text.mid(5);
            else if (word.text.startsWith(QStringLiteral("lyric")))
                sung << word.text.mid(5);
            else if (word.text == QStringLiteral("Am"))
                ++chords;
        }
        const QString where = QStringLiteral("sheet %1: labels %2, lyrics %3")
                                  .arg(n + 1)
                                  .arg(labels.join(u' '), sung.join(u' '));
        QVERIFY2(labels == sung, qPrintable(where));
        QCOMPARE(chords, sung.size());
        const SheetParts parts = partsOf(sheets[n]);
        QVERIFY2(!parts.overlapsFooter, qPrintable(where));
        const bool songsLast =
            n + 1 == sheets.size() || std::any_of(sheets[n + 1].begin(), sheets[n + 1].end(),
                                                  [](const Word& w) { return w.text == "Song"; });
        QVERIFY2(songsLast || parts.fill >= 1.0 / 3, qPrintable(where));
        // Columns are read across; the sheet's rows are what counts.
        sung.sort();
        lyrics += sung;
    }
    QStringList expected;
    for (int i = 1; i < from; ++i)
        expected << QStringLiteral("%1").arg(i, 3, 10, QChar(u'0'));
    QCOMPARE(lyrics, expected);
}

// A chord box that leaves too little room under it for the song's first label and its rows
// sends them on together, in one column or two, rather than leave the label under the box.
void TestSheetPdf::labelUnderAChordBoxStaysWithItsRow_data() {
    QTest::addColumn<bool>("fit");
    QTest::newRow("one column") << false;
    QTest::newRow("fitted, two columns") << true;
}

void TestSheetPdf::labelUnderAChordBoxStaysWithItsRow() {
    QFETCH(bool, fit);
    const QStringList roots{"C", "C#", "D", "Eb", "E", "F", "F#", "G", "Ab", "A", "Bb", "B"};
    const QStringList kinds{"", "m", "7", "m7", "maj7", "sus4", "add9", "dim", "6", "m7b5"};
    SheetDocument set;
    set.setName = QStringLiteral("Set");
    set.chordBoxes = true;
    set.fitEachSong = fit;
    // Boxes of more and more chords, a row of diagrams at a time: one of them ends less than a
    // section's height above the footer, with room for its label alone.
    int from = 1;
    for (int chords = 40; chords <= 240; chords += 10) {
        QStringList names;
        for (int i = 0; i < chords; ++i) {
            names << roots[i % 12] + kinds[(i / 12) % 10] +
                         (i < 120 ? QString() : u'/' + roots[(i % 12 + 1) % 12]);
        }
        // The chords that fill the box come last, in rows of their own.
        set.songs.append(song(QStringLiteral("Song %1").arg(chords), QString(), 0,
                              labelledSong(3, from) +
                                  QStringLiteral("\n[%1]").arg(names.join(QStringLiteral("][")))));
        from += 3;
    }
    const QList<QList<Word>> sheets = wordBoxes(write(set));
    QVERIFY(!sheets.isEmpty());
    int labelled = 0;
    for (qsizetype n = 0; n < sheets.size(); ++n) {
        QStringList labels;
        QStringList sung;
        for (const Word& word : sheets[n]) {
            if (word.text.startsWith(QStringLiteral("label")))
                labels << word.text.mid(5);
            else if (word.text.startsWith(QStringLiteral("lyric")))
                sung << word.text.mid(5);
        }
        labels.sort();
        sung.sort();
        QVERIFY2(labels == sung, qPrintable(QStringLiteral("sheet %1: labels %2, lyrics %3")
                                                .arg(n + 1)
                                                .arg(labels.join(u' '), sung.join(u' '))));
        labelled += int(labels.size());
    }
    QCOMPARE(labelled, from - 1);
}

// A song a row or two longer than a sheet is set a step smaller on one sheet; a song that needs
// two sheets anyway keeps its size.
void TestSheetPdf::songShrinksRatherThanSpillARow() {
    const auto lyricHeight = [](const QList<Word>& sheet) {
        for (const Word& word : sheet) {
            if (word.text.startsWith(QStringLiteral("lyric")))
                return word.box.height();
        }
        return qreal(0);
    };
    // How many lyric rows the first sheet holds at full size.
    SheetDocument document =
        SheetDocument::forSong(Song{QString(), "Long", QString(), lyricSong(80)});
    const QList<QList<Word>> full = wordBoxes(write(document));
    QVERIFY(full.size() >= 2);
    const auto onFirst = std::count_if(full[0].begin(), full[0].end(), [](const Word& w) {
        return w.text.startsWith(QStringLiteral("lyric"));
    });
    const qreal fullHeight = lyricHeight(full[0]);
    QVERIFY(onFirst > 10);

    document.songs[0].source = lyricSong(int(onFirst) + 1);
    const QList<QList<Word>> shrunk = wordBoxes(write(document));
    QCOMPARE(shrunk.size(), 1);
    QVERIFY2(lyricHeight(shrunk[0]) < fullHeight,
             qPrintable(QString::number(lyricHeight(shrunk[0]))));
    QVERIFY(lyricHeight(shrunk[0]) >= 0.8 * fullHeight - 0.5);

    document.songs[0].source = lyricSong(int(onFirst) * 3 / 2);
    const QList<QList<Word>> two = wordBoxes(write(document));
    QCOMPARE(two.size(), 2);
    QCOMPARE(lyricHeight(two[0]), fullHeight);
    QVERIFY(partsOf(two[1]).fill >= 1.0 / 3);
}

// Songs of about a sheet and a half: two sheets each as they come, one each fitted, over two
// columns where one does not hold them.
void TestSheetPdf::fitEachSongOnOneSheet() {
    SheetDocument set;
    set.setName = QStringLiteral("Set");
    set.cover = true;
    for (int i = 0; i < 3; ++i)
        set.songs.append(song(QStringLiteral("Song %1").arg(i), QString(), 0, lyricSong(36)));
    // Two markup pages of a short song share its sheet.
    set.songs.append(song(QStringLiteral("Pages"), QString(), 0,
                          QStringLiteral("first page\n[nextpage]\nsecond page")));
    QCOMPARE(sheetCount(write(set)), 1 + 3 * 2 + 2);
    set.fitEachSong = true;
    const QString pdf = write(set);
    QCOMPARE(sheetCount(pdf), 1 + 4);
    const QList<QList<Word>> sheets = wordBoxes(pdf);
    qreal firstLeft = 1e9;
    qreal secondLeft = 0;
    for (const Word& word : sheets[4]) {
        if (word.text == QStringLiteral("first"))
            firstLeft = word.box.left();
        if (word.text == QStringLiteral("second"))
            secondLeft = word.box.left();
    }
    // The second page is the second column.
    QVERIFY2(secondLeft > firstLeft + 100, qPrintable(text(pdf, 5, 5)));
    for (int n = 1; n <= 3; ++n) {
        QVERIFY(withoutSpaces(text(pdf, n + 1, n + 1)).contains(QStringLiteral("lyric036words")));
        QVERIFY(!partsOf(sheets[n]).overlapsFooter);
    }
}

// A row taller than a sheet goes on over the next sheets, at line boundaries, anywhere in a line
// without spaces; nothing is drawn over the footer or lost.
void TestSheetPdf::tallRowBrokenAtLines_data() {
    QTest::addColumn<QString>("line");
    QTest::newRow("no spaces") << QString(5000, u'x');
    QStringList words;
    for (int i = 0; i < 1500; ++i)
        words << QStringLiteral("w%1").arg(i);
    QTest::newRow("words") << words.join(u' ');
    QTest::newRow("a comment") << QStringLiteral("{comment:%1}").arg(words.join(u' '));
    QTest::newRow("Japanese") << QString(3000, QChar(0x6B4C));
    // Words with chords over them; the chords are read in among the words.
    QStringList sung;
    for (int i = 0; i < 1000; ++i)
        sung << QStringLiteral("w%1 [G]la").arg(i);
    QTest::newRow("a lyric line") << QStringLiteral("{chords: inline}\n") + sung.join(u' ');
}

void TestSheetPdf::tallRowBrokenAtLines() {
    QFETCH(QString, line);
    SheetDocument document =
        SheetDocument::forSong(Song{QString(), "Tall", QString(),
                                    QStringLiteral("before\n") + line + QStringLiteral("\nafter")});
    const QString pdf = write(document);
    QVERIFY(!pdf.isEmpty());
    const QList<QList<Word>> sheets = wordBoxes(pdf);
    QVERIFY(sheets.size() >= 2);
    for (const QList<Word>& sheet : sheets)
        QVERIFY(!partsOf(sheet).overlapsFooter);
    QString shown = line;
    shown.remove(QStringLiteral("{comment:")).remove(u'}');
    if (line.startsWith(QStringLiteral("{chords: inline}"))) {
        // The words in order, and a chord over each "la".
        const QString all = text(pdf);
        QStringList read;
        for (auto it = QRegularExpression(QStringLiteral("\\bw\\d+")).globalMatch(all);
             it.hasNext();)
            read << it.next().captured(0);
        QStringList expected;
        for (int i = 0; i < 1000; ++i)
            expected << QStringLiteral("w%1").arg(i);
        QCOMPARE(read, expected);
        QCOMPARE(all.count(QRegularExpression(QStringLiteral("\\bG\\b"))), 1000);
        return;
    }
    // Each sheet's own text, its footer left out.
    QString read;
    for (int n = 1; n <= sheets.size(); ++n) {
        QString page = withoutSpaces(text(pdf, n, n));
        page.remove(QRegularExpression(QStringLiteral("Tall\\d+/\\d+$")));
        read += page;
    }
    QCOMPARE(read, QStringLiteral("Tallbefore") + withoutSpaces(shown) + QStringLiteral("after"));
}

// Chord names keep the row's size: two to a line in a crowded cell rather than shrunk side by
// side, and a row of many cells wrapped onto more lines of wider cells where its cells would be
// too narrow for one name, across a sheet and in a fitted song's half-sheet column alike.
void TestSheetPdf::chordNamesKeepTheRowSize_data() {
    QTest::addColumn<QString>("source");
    QTest::addColumn<bool>("fit");
    QTest::addColumn<QStringList>("names");

    QTest::newRow("crowded cell")
        << QStringLiteral("[C]\n[C#m7b5|F#7sus4|Bbmaj9|Ebm7b5][G|D|A|E][Abmaj7|Dbmaj7]\nwords")
        << false << QStringList{"A",      "Abmaj7", "Bbmaj9", "C",       "C#m7b5", "D",
                                "Dbmaj7", "Ebm7b5", "E",      "F#7sus4", "G"};
    const QStringList wide{"F#m7b5/C#", "Ebmaj7/G", "C#m7b5/G#", "Abmaj7/C", "Bbsus4/F",
                           "G#m7b5/D",  "Dbmaj7/F", "Ebadd9/Bb", "F#dim/A"};
    QTest::newRow("nine cells across a sheet")
        << QStringLiteral("[C]\n[%1]\nwords").arg(wide.join(QStringLiteral("]["))) << false
        << QStringList{"C"} + wide;
    QStringList many;
    for (const QString& kind : {"", "m", "7", "m7"}) {
        for (const QString& root :
             {"C", "C#", "D", "Eb", "E", "F", "F#", "G", "Ab", "A", "Bb", "B"})
            many << root + kind;
    }
    // Cells narrower than their padding: no name would fit them at any size.
    QTest::newRow("forty-eight cells in a row")
        << QStringLiteral("[C]\n[%1]\nwords").arg(many.join(QStringLiteral("]["))) << false
        << QStringList{"C"} + many;
    QTest::newRow("nine cells in a fitted column")
        << QStringLiteral("[C]\nfirst\n[nextpage]\n[%1]\nwords")
               .arg(wide.join(QStringLiteral("][")))
        << true << QStringList{"C"} + wide;
}

void TestSheetPdf::chordNamesKeepTheRowSize() {
    QFETCH(QString, source);
    QFETCH(bool, fit);
    QFETCH(QStringList, names);
    SheetDocument document = SheetDocument::forSong(Song{QString(), "Crowded", QString(), source});
    document.fitEachSong = fit;
    const QList<QList<Word>> sheets = wordBoxes(write(document));
    QCOMPARE(sheets.size(), 1);
    QList<Word> chords;
    for (const Word& word : sheets[0]) {
        if (QRegularExpression(QStringLiteral("^[A-G][#b]?")).match(word.text).hasMatch() &&
            word.text != QStringLiteral("Crowded"))
            chords << word;
    }
    QStringList found;
    for (const Word& chord : chords)
        found << chord.text;
    found.sort();
    names.sort();
    QCOMPARE(found, names);
    for (qsizetype i = 0; i < chords.size(); ++i) {
        QVERIFY2(qAbs(chords[i].box.height() - chords.first().box.height()) < 0.01,
                 qPrintable(chords[i].text));
        for (qsizetype j = i + 1; j < chords.size(); ++j)
            QVERIFY2(!chords[i].box.intersects(chords[j].box),
                     qPrintable(chords[i].text + u' ' + chords[j].text));
    }
    if (fit) {
        // The song kept its one sheet, its second page in the second column.
        qreal firstLeft = 0;
        for (const Word& chord : chords)
            firstLeft = chord.text == QStringLiteral("C") ? chord.box.left() : firstLeft;
        for (const Word& chord : chords)
            QVERIFY(chord.text == QStringLiteral("C") || chord.box.left() > firstLeft + 100);
    }
}

// Every ideograph the face has, drawn, reads back as itself, and so do words searched for.
void TestSheetPdf::everyIdeographReadsAsItself() {
    const QRawFont face = QRawFont::fromFont(QFont(QStringLiteral("Noto Sans CJK JP")));
    QVERIFY(face.isValid());
    QString all;
    for (char16_t c = 0x4E00; c <= 0x9FFF; ++c)
        all.append(QChar(c));
    const QList<quint32> glyphs = face.glyphIndexesForString(all);
    // A PDF names each glyph by one text: the few ideographs the face draws with the glyph of
    // another (肦 as 朌) cannot read as themselves, and are left out.
    QString covered;
    QSet<quint32> seen;
    for (qsizetype i = 0; i < all.size(); ++i) {
        if (glyphs[i] != 0 && !seen.contains(glyphs[i]))
            covered.append(all[i]);
        seen.insert(glyphs[i]);
    }
    QVERIFY(covered.size() > 20000);
    QStringList lines{QStringLiteral("青い空 長い西 母 黄 麦 竜 亀 歯 斉")};
    for (qsizetype i = 0; i < covered.size(); i += 60)
        lines << covered.mid(i, 60);
    SheetDocument document =
        SheetDocument::forSong(Song{QString(), "漢字", "青山", lines.join(u'\n')});
    const QString pdf = write(document);
    QVERIFY(!pdf.isEmpty());
    QString read;
    for (int n = 1, count = sheetCount(pdf); n <= count; ++n)
        read += withoutSpaces(text(pdf, n, n))
                    .remove(QRegularExpression(QStringLiteral("漢字\\d+/\\d+$")));
    QVERIFY2(read.startsWith(QStringLiteral("漢字青山青い空長い西母黄麦竜亀歯斉")),
             qPrintable(read.left(40)));
    const QString ideographs =
        read.mid(QStringLiteral("漢字青山青い空長い西母黄麦竜亀歯斉").size());
    QCOMPARE(ideographs.size(), covered.size());
    for (qsizetype i = 0; i < covered.size(); ++i) {
        if (ideographs[i] != covered[i])
            QFAIL(qPrintable(QStringLiteral("U+%1 reads as U+%2")
                                 .arg(covered[i].unicode(), 4, 16, QChar(u'0'))
                                 .arg(ideographs[i].unicode(), 4, 16, QChar(u'0'))));
    }
}

// "Print to File" in the print dialog gives the saved PDF's sheets, its words searchable and
// its bookmarks kept, not Qt's own file, where 青 reads as a radical.
void TestSheetPdf::printedToAFileIsTheSavedPdf() {
    SheetDocument book = fixtureSet().asSongbook();
    book.songs[2].source += QStringLiteral("\n青い空 長い西 母 黄 麦 竜 亀 歯 斉");
    const QString saved = write(book);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString printed = m_dir->filePath(QStringLiteral("printed.pdf"));
    printer.setOutputFileName(printed);
    printer.setPageSize(QPageSize(QPageSize::A4));
    QCOMPARE(SheetPainter::print(book, printer), QString());
    QCOMPARE(sheetCount(printed), sheetCount(saved));
    QCOMPARE(text(printed), text(saved));
    QVERIFY(withoutSpaces(text(printed)).contains(QStringLiteral("青い空長い西母黄麦竜亀歯斉")));
    const auto bookmarks = [](const QString& pdf) {
        const QString xml =
            tool(QStringLiteral("pdftohtml"),
                 {QStringLiteral("-xml"), QStringLiteral("-stdout"), QStringLiteral("-q"), pdf});
        static const QRegularExpression item(QStringLiteral("<item page=\"\\d+\">[^<]*</item>"));
        QStringList found;
        for (auto it = item.globalMatch(xml); it.hasNext();)
            found << it.next().captured();
        return found;
    };
    QCOMPARE(bookmarks(printed).size(), 1 + 3 + 1);
    QCOMPARE(bookmarks(printed), bookmarks(saved));
}

void TestSheetPdf::songbook_data() {
    QTest::addColumn<bool>("rightHand");
    QTest::newRow("one-sided") << false;
    QTest::newRow("right-hand starts") << true;
}

// The book's contents and index give each song's first sheet, its bookmarks and links lead
// there, and with right-hand starts every song begins on an odd sheet.
void TestSheetPdf::songbook() {
    QFETCH(bool, rightHand);
    SheetDocument set = fixtureSet();
    set.songs.append(song(QStringLiteral("Apple"), QStringLiteral("The Pines"), 0, lyricSong(40)));
    set = set.asSongbook();
    set.rightHandStarts = rightHand;
    const QString pdf = write(set);
    QVERIFY(!pdf.isEmpty());
    const int count = sheetCount(pdf);
    QVERIFY2(withoutSpaces(text(pdf, 1, 1)).startsWith(QStringLiteral("金曜ライブ4曲2026/12/18")),
             qPrintable(text(pdf, 1, 1)));

    // Contents: "title artist sheet", in the set's order.
    const QString contents = words(text(pdf, 2, 2, true));
    const QRegularExpression entry(QStringLiteral("(Morning Road|Blue Hour|夜明けの歌|Apple)"
                                                  "(?: (?:The Pines|山田太郎))? (\\d+)"));
    QStringList titles;
    QHash<QString, int> firstSheet;
    for (auto it = entry.globalMatch(contents); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        titles << m.captured(1);
        firstSheet.insert(m.captured(1), m.captured(2).toInt());
    }
    QCOMPARE(titles, (QStringList{"Morning Road", "Blue Hour", "夜明けの歌", "Apple"}));
    for (auto it = firstSheet.cbegin(); it != firstSheet.cend(); ++it) {
        QVERIFY2(words(text(pdf, it.value(), it.value())).startsWith(it.key()),
                 qPrintable(it.key()));
        if (rightHand)
            QVERIFY2(it.value() % 2 == 1, qPrintable(it.key()));
    }

    // Index: by title, then by artist, with the same sheets.
    const QString index = words(text(pdf, count, count, true));
    const QString expected =
        QStringLiteral(
            "索引 曲名 Apple The Pines %1 Blue Hour %2 Morning Road The Pines %3 "
            "夜明けの歌 山田太郎 %4 アーティスト The Pines Apple %1 Morning Road %3 "
            "山田太郎 夜明けの歌 %4 （アーティストなし） Blue Hour %2 金曜ライブ %5 ?/ ?%5")
            .arg(firstSheet["Apple"])
            .arg(firstSheet["Blue Hour"])
            .arg(firstSheet["Morning Road"])
            .arg(firstSheet["夜明けの歌"])
            .arg(count);
    QVERIFY2(
        QRegularExpression(QLatin1Char('^') + expected + QLatin1Char('$')).match(index).hasMatch(),
        qPrintable(index + QStringLiteral("\n") + expected));

    // Bookmarks and links, as poppler reads them.
    const QString xml =
        tool(QStringLiteral("pdftohtml"),
             {QStringLiteral("-xml"), QStringLiteral("-stdout"), QStringLiteral("-q"), pdf});
    QStringList outline;
    static const QRegularExpression item(QStringLiteral("<item page=\"(\\d+)\">([^<]*)</item>"));
    for (auto it = item.globalMatch(xml); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        outline << m.captured(2) + u'@' + m.captured(1);
    }
    QCOMPARE(
        outline,
        (QStringList{"目次@2", QStringLiteral("Morning Road@%1").arg(firstSheet["Morning Road"]),
                     QStringLiteral("Blue Hour@%1").arg(firstSheet["Blue Hour"]),
                     QStringLiteral("夜明けの歌@%1").arg(firstSheet["夜明けの歌"]),
                     QStringLiteral("Apple@%1").arg(firstSheet["Apple"]),
                     QStringLiteral("索引@%1").arg(count)}));
    static const QRegularExpression link(QStringLiteral("<a href=\"[^\"#]*#(\\d+)\">([^<]*)</a>"));
    QHash<QString, QSet<int>> linked;
    for (auto it = link.globalMatch(xml); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        linked[m.captured(2)].insert(m.captured(1).toInt());
    }
    for (auto it = firstSheet.cbegin(); it != firstSheet.cend(); ++it)
        QCOMPARE(linked.value(it.key()), QSet<int>{it.value()});
}

// The playlist songs screen's action: the set read afresh, in its order and keys.
void TestSheetPdf::setSavedFromItsScreen() {
    ScreenStore store;
    store.songs.createSong(Song{"s1", "Morning Road", "The Pines", "[C|G/B]\nfirst verse"});
    store.songs.createSong(Song{"s2", "夜明けの歌", "山田太郎", "[Bm7b5/F]\n今日もまた歌を歌おう"});
    store.db.drain();
    store.playlists.createPlaylist(Playlist{"p1", "金曜ライブ"},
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
    QSignalSpy saved(model->sheetOutput(), &SheetOutput::saved);
    model->sheetOutput()->savePdf(QUrl::fromLocalFile(path));
    QTRY_COMPARE(saved.size(), 1);
    QVERIFY(model->sheetOutput()->exists(QUrl::fromLocalFile(path)));
    const QString cover = words(text(path, 1, 1, true));
    QVERIFY2(QRegularExpression(QStringLiteral("1\\. 夜明けの歌 山田太郎 -2 2 "
                                               "2\\. Morning Road The Pines 3"))
                 .match(cover)
                 .hasMatch(),
             qPrintable(cover));
    QVERIFY2(words(text(path, 2, 2)).contains(QStringLiteral("Am7b5/D# 今日もまた歌を歌おう")),
             qPrintable(text(path, 2, 2)));
}

// The set viewer's "the whole set" is the set's own sheets, byte for byte but for the date
// stamp the writer puts in.
void TestSheetPdf::setFromItsViewerIsTheSetsSheets() {
    ScreenStore store;
    store.songs.createSong(Song{"s1", "Morning Road", "The Pines", labelledSong(30)});
    store.songs.createSong(Song{"s2", "夜明けの歌", "山田太郎", "[Bm7b5/F]\n今日もまた歌を歌おう"});
    store.db.drain();
    store.playlists.createPlaylist(Playlist{"p1", "金曜ライブ"},
                                   {Song{"s2", "夜明けの歌", "山田太郎", QString()},
                                    Song{"s1", "Morning Road", "The Pines", QString()}});
    store.db.drain();
    store.relations.updateSongKey("p1", "s2", -2);
    settle(store.db);

    const auto list = store.screen<PlaylistSongs>();
    list->setArgument(QStringLiteral("p1"));
    list->start();
    QTRY_COMPARE(list->title(), QStringLiteral("金曜ライブ"));
    const auto viewer = store.screen<ViewSong>();
    viewer->setArgument(QVariantMap{{"songId", "s1"}, {"playlistId", "p1"}});
    viewer->start();
    QTRY_COMPARE(viewer->playlist().name, QStringLiteral("金曜ライブ"));
    QVERIFY(viewer->sheetOutput()->setIsMore());
    QVERIFY(!list->sheetOutput()->setIsMore());

    const auto save = [&](SheetOutput* output, const QString& name, int what) {
        const QString path = m_dir->filePath(name);
        QSignalSpy saved(output, &SheetOutput::saved);
        output->savePdf(QUrl::fromLocalFile(path), what);
        // A song at hand is written at once; a set is read first.
        if (saved.isEmpty())
            saved.wait(10000);
        return saved.isEmpty() ? QString() : path;
    };
    const QString fromList = save(list->sheetOutput(), "list.pdf", SheetOutput::Shown);
    const QString fromViewer = save(viewer->sheetOutput(), "viewer.pdf", SheetOutput::Set);
    const QString songOnly = save(viewer->sheetOutput(), "song.pdf", SheetOutput::Shown);
    QVERIFY(!fromList.isEmpty());
    QVERIFY(!fromViewer.isEmpty());
    QVERIFY(!songOnly.isEmpty());
    QVERIFY(sheetCount(fromList) > 3);
    QCOMPARE(sheetCount(fromViewer), sheetCount(fromList));
    QCOMPARE(text(fromViewer, 0, 0, true), text(fromList, 0, 0, true));
    QVERIFY(sheetCount(songOnly) < sheetCount(fromList));
    const QString book = save(list->sheetOutput(), "book.pdf", SheetOutput::Songbook);
    QVERIFY(words(text(book, 2, 2)).startsWith(QStringLiteral("目次 夜明けの歌")));
}

// The menu opens with the button's tip hidden, and "印刷" closes it before the print dialog
// (or the message that there is none) comes up.
void TestSheetPdf::printMenuClearOfItsTipAndGoneBeforeTheDialog() {
    openAppWindow({1200, 800});
    const QString songId = QStringLiteral("menu-song");
    services().songDao().createSong(Song{songId, "Menu song", "artist", "[C]\nwords", 10000});
    services().databaseProvider().drain();
    navigator().push(RouteName::viewSong, songId);
    QTRY_COMPARE(currentScreen()->objectName(), QStringLiteral("viewSongScreen"));
    QQuickItem* button = findItem(currentScreen(), QStringLiteral("printAction"));
    QVERIFY(button);
    QTRY_VERIFY(button->isVisible());
    QTRY_VERIFY(!m_stack->property("busy").toBool());
    const QPoint centre =
        button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint();
    // Without a pointer device, as offscreen, hovering is off unless asked for.
    button->setProperty("hoverEnabled", true);
    QTest::mouseMove(m_window, centre);
    QTRY_VERIFY(button->property("hovered").toBool());
    QQmlExpression tipShown(qmlContext(button), button, QStringLiteral("ToolTip.visible"));
    QTRY_VERIFY(tipShown.evaluate().toBool());

    QTest::mouseClick(m_window, Qt::LeftButton, {}, centre);
    QTRY_VERIFY(findItem(m_window->contentItem(), QStringLiteral("printItem")));
    QVERIFY(button->property("hovered").toBool());
    QTRY_VERIFY(!tipShown.evaluate().toBool());
    // Every item's text whole, none cut short by the menu's width.
    for (const char* name : {"savePdfItem", "printItem", "fitEachSongItem", "paperTypeItem0"}) {
        QQuickItem* item = findItem(m_window->contentItem(), QString::fromLatin1(name));
        QVERIFY2(item, name);
        QVERIFY2(item->width() >= item->implicitWidth(), name);
    }

    // What is on the screen when the dialog (or the message) appears.
    bool menuShownWithTheDialog = true;
    bool dialogSeen = false;
    QTimer watch;
    connect(&watch, &QTimer::timeout, this, [&] {
        if (QWidget* dialog = QApplication::activeModalWidget()) {
            dialogSeen = true;
            menuShownWithTheDialog = findItem(m_window->contentItem(), QStringLiteral("printItem"));
            dialog->close();
        }
    });
    watch.start(20);
    QSignalSpy messages(&snackBarHost(), &SnackBarHost::messagePosted);
    QQuickItem* printItem = findItem(m_window->contentItem(), QStringLiteral("printItem"));
    clickItem(m_window, printItem);
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
        QTRY_VERIFY(dialogSeen);
        QVERIFY(!menuShownWithTheDialog);
    } else {
        QTRY_VERIFY(!messages.isEmpty());
        QVERIFY(!findItem(m_window->contentItem(), QStringLiteral("printItem")));
    }
}

void TestSheetPdf::commandLine_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<int>("sheets");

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
    QTest::newRow("a song by id") << QStringList{"--song-id", "s3"} << 0 << QStringList{} << 2;
    QTest::newRow("a set by id") << QStringList{"--playlist-id", "p1"} << 0 << QStringList{} << 4;
    QTest::newRow("no such id") << QStringList{"--song-id", "s9"} << 1 << QStringList{"s9"} << 0;
    QTest::newRow("two songs of that name, told apart")
        << QStringList{"--song", "Twin"} << 1
        << QStringList{"Twin（A）  --song-id s2", "Twin（B）  --song-id s3"} << 0;
    QTest::newRow("two sets of that name, told apart")
        << QStringList{"--playlist", "練習"} << 1
        << QStringList{"練習（1 曲、1 曲目「Twin」）  --playlist-id p2",
                       "練習（2 曲、1 曲目「夜明けの歌」）  --playlist-id p3"}
        << 0;
    // Title, contents, the songs (1 + 1 + 2 sheets), index.
    QTest::newRow("every song as a book") << QStringList{"--songbook"} << 0 << QStringList{} << 7;
    QTest::newRow("a set as a book, right-hand starts")
        << QStringList{"--playlist", "金曜ライブ", "--songbook", "--right-hand"} << 0
        << QStringList{} << 7;
    QTest::newRow("a set fitted, in large type")
        << QStringList{"--playlist", "金曜ライブ", "--fit", "--type", "large"} << 0 << QStringList{}
        << 3;
    QTest::newRow("a song as a book")
        << QStringList{"--song", "Twin", "--songbook"} << 1 << QStringList{"--songbook"} << 0;
    QTest::newRow("unknown type") << QStringList{"--song-id", "s1", "--type", "huge"} << 1
                                  << QStringList{"small、normal、large"} << 0;
    QTest::newRow("a name and an id")
        << QStringList{"--song", "Twin", "--song-id", "s2"} << 1 << QStringList{"--song-id"} << 0;
    QTest::newRow("a song without chord boxes")
        << QStringList{"--song", "夜明けの歌", "--no-chord-boxes"} << 0 << QStringList{} << 1;
    QTest::newRow("chord boxes with --chord")
        << QStringList{"--chord", "C", "--no-chord-boxes"} << 1
        << QStringList{"--chord と一緒に使えるのは"} << 0;
}

// The program itself, on a database made where it looks for it, without a display.
void TestSheetPdf::commandLine() {
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QStringList, messages);
    QFETCH(int, sheets);

    const QString dataHome = m_dir->filePath(QStringLiteral("data"));
    {
        DatabaseProvider db(dataHome + QStringLiteral("/Verlume/Verlume"));
        SongDao songDao(db);
        PlaylistDao playlistDao(db);
        RelateSongToPlaylistDao relationDao(db);
        SongService songs(db, songDao, relationDao);
        PlaylistService playlists(db, playlistDao, relationDao);
        RelateSongToPlaylistService relations(relationDao);
        songs.createSong(Song{"s1", "夜明けの歌", "山田太郎", "[C|G/B]\n今日もまた歌を歌おう"});
        songs.createSong(Song{"s2", "Twin", "A", "[G]"});
        songs.createSong(Song{"s3", "Twin", "B", "[D]\n[nextpage]\n[A]"});
        db.drain();
        Song first{"s1", "夜明けの歌", "山田太郎", QString()};
        Song third{"s3", "Twin", "B", QString()};
        playlists.createPlaylist(Playlist{"p1", "金曜ライブ"}, {first, third});
        playlists.createPlaylist(Playlist{"p2", "練習"}, {Song{"s2", "Twin", "A", QString()}});
        playlists.createPlaylist(Playlist{"p3", "練習"}, {first, third});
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
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(name));
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(m_dir->path());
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
    QCOMPARE(QFile::exists(out), sheets > 0);
    if (sheets > 0) {
        const QString info = tool(QStringLiteral("pdfinfo"), {out});
        QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\n").arg(sheets))),
                 qPrintable(info));
    }
    if (arguments.contains(QStringLiteral("--playlist")) && status == 0 &&
        !arguments.contains(QStringLiteral("--songbook"))) {
        // The set's key reaches the song: C G/B in +3.
        QVERIFY2(words(text(out, 2, 2)).contains(QStringLiteral("D# A#/D")),
                 qPrintable(text(out, 2, 2)));
    }
    if (arguments.contains(QStringLiteral("夜明けの歌")) && status == 0) {
        // The chord box names the shapes over the rows, unless it is left out.
        const QString boxed = QStringLiteral("夜明けの歌 山田太郎 C G/B C G/B 今日");
        const QString plain = QStringLiteral("夜明けの歌 山田太郎 C G/B 今日");
        const QString sheet = words(text(out, 1, 1, true));
        QVERIFY2(sheet.startsWith(arguments.contains(QStringLiteral("--no-chord-boxes")) ? plain
                                                                                         : boxed),
                 qPrintable(sheet));
    }
}

QTEST_MAIN(TestSheetPdf)
#include "tst_sheet_pdf.moc"
