// Lyric lines, song information and tab blocks as the page geometry places them and the page
// view draws them; the song editor's switch for lyric lines and its size limit.

#include "ui_fixture.h"

#include "app/ui_helpers.h"
#include "sheet/chord_cell_fit.h"
#include "sheet/chord_sheet_page_model.h"
#include "sheet/page_geometry.h"
#include "sheet/text_lines.h"
#include "util/chord_source_util.h"
#include "views/new_song.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTest>
#include <QTextLayout>
#include <QtQml/QQmlExtensionPlugin>

#include <memory>

Q_IMPORT_QML_PLUGIN(VerlumePlugin)

namespace {

constexpr qreal baseSize = 24;

ChordSheetRow firstRow(const QString& markup) {
    QList<ChordSheetPage> pages;
    ChordSourceUtil::generateChordList(markup, pages, 800, 0, baseSize);
    return pages.value(0).rows.value(0);
}

// How far into a run the character at `position` starts, measured as the page draws text.
qreal advance(const QString& text, qsizetype length, const QFont& font) {
    QTextLayout layout(text, font);
    TextLines::oneLine(layout);
    return layout.lineAt(0).cursorToX(int(length));
}

QRectF sceneRect(const QQuickItem* item) {
    return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
}

} // namespace

class TestLyricLines : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void chordsStandOverTheirCharacters_data();
    void chordsStandOverTheirCharacters();
    void pageDrawsWhatTheGeometryPlaces();
    void tabBlocksKeepTheirColumns();
    void longPageMakesRowsNearTheView();
    void editorSwitchAndLimit();

private:
    // A page drawn in an 800 x 600 window as the viewers draw it, once a frame has settled it.
    struct Shown {
        QQuickWindow window;
        std::unique_ptr<QQuickItem> view;
    };
    std::unique_ptr<Shown> show(const ChordSheetPage& page);

    QQmlEngine m_engine;
};

std::unique_ptr<TestLyricLines::Shown> TestLyricLines::show(const ChordSheetPage& page) {
    QQmlComponent component(&m_engine);
    component.setData("import Verlume.Sheet\nChordSheetPageView {}", QUrl());
    auto shown = std::make_unique<Shown>();
    shown->view.reset(qobject_cast<QQuickItem*>(
        component.createWithInitialProperties({{QStringLiteral("page"), pageForQml(page)}})));
    if (!shown->view) {
        qWarning() << component.errorString();
        return {};
    }
    shown->window.resize(800, 600);
    shown->view->setParentItem(shown->window.contentItem());
    shown->view->setSize(QSizeF(800, 600));
    shown->window.show();
    if (!QTest::qWaitForWindowExposed(&shown->window))
        return {};
    shown->window.grabWindow();
    return shown;
}

void TestLyricLines::initTestCase() {
    QQuickStyle::setStyle(QStringLiteral("Material"));
    UiSetup::prepareEngine(m_engine);
    UiSetup::installFonts();
}

void TestLyricLines::chordsStandOverTheirCharacters_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("lines"); // visual lines the row takes

    QTest::newRow("start, middle and end") << "[C]Twin[G]kle little star[F]" << 1200 << 1;
    QTest::newRow("two chords on one character") << "la [C][G7sus4]la" << 1200 << 1;
    QTest::newRow("chords closer than their names push the words apart")
        << "[Cmaj7]a[F#m7b5]b[Bbadd9]c d" << 1200 << 1;
    QTest::newRow("Japanese") << "夜空に[Am]光る星[Dm7]を 見[G]上げて[C]" << 1200 << 1;
    QTest::newRow("a wrap carries its chords") << "Oh when the [F]saints go marching [C7]in, "
                                                  "oh when the saints go [F]marching [Bb]in"
                                               << 360 << 3;
    QTest::newRow("a word wider than the page wraps between its characters")
        << "[C]" + QString(200, u'x') + "[G]y" << 400 << 7;
    QTest::newRow("Japanese wraps between characters")
        << "[C]夜空に光る星を見上げて歩いてゆく君の[G]声が聞こえた気がした[Am]" << 300 << 3;
}

// Every chord starts where its character starts (or further right, pushed by the chord before
// it, the words under it moved by as much); two chords of a line never come closer than the gap;
// nothing reaches past the page's width.
void TestLyricLines::chordsStandOverTheirCharacters() {
    QFETCH(QString, line);
    QFETCH(int, width);
    QFETCH(int, lines);

    const ChordSheetRow row = firstRow(QStringLiteral("{chords: inline}\n") + line);
    QCOMPARE(row.kind, ChordSheetRow::Kind::LyricLine);
    const PageGeometry::Row g = PageGeometry::row(row, width);
    QCOMPARE(g.chords.size(), row.chords.size());
    const QFont font = PageGeometry::textFont(row.fontSize);
    const qreal gap = PageGeometry::chordGap(g.chordPixelSize);

    QSet<qreal> lineTops;
    for (const PageGeometry::Placed& run : g.runs)
        lineTops.insert(run.box.top());
    QCOMPARE(lineTops.size(), lines);

    for (qsizetype c = 0; c < g.chords.size(); ++c) {
        const PageGeometry::Placed& chord = g.chords[c];
        const ChordSheetChord& source = row.chords[chord.index];
        QCOMPARE(chord.text, source.name);
        QVERIFY(chord.box.left() >= 0 && chord.box.right() <= width);
        // The run that holds the character, on the line under the chord.
        const PageGeometry::Placed* holder = nullptr;
        for (const PageGeometry::Placed& run : g.runs) {
            if (run.index <= source.position && source.position <= run.index + run.text.size() &&
                run.box.top() > chord.box.top() && run.box.top() < chord.box.bottom() + 2)
                holder = &run;
        }
        QVERIFY2(holder, qPrintable(source.name));
        const qreal characterX =
            holder->box.left() + advance(holder->text, source.position - holder->index, font);
        const bool sharesCharacter =
            c > 0 && row.chords[g.chords[c - 1].index].position == source.position;
        if (sharesCharacter) {
            QVERIFY(chord.box.left() >= g.chords[c - 1].box.right() + gap - 0.01);
        } else {
            QVERIFY2(qAbs(chord.box.left() - characterX) < 0.01,
                     qPrintable(QStringLiteral("%1 at %2, its character at %3")
                                    .arg(source.name)
                                    .arg(chord.box.left())
                                    .arg(characterX)));
        }
        if (c > 0 && g.chords[c - 1].box.top() == chord.box.top())
            QVERIFY(chord.box.left() >= g.chords[c - 1].box.right() + gap - 0.01);
    }
    for (const PageGeometry::Placed& run : g.runs)
        QVERIFY(run.box.left() >= 0 && run.box.right() <= width + 0.01);
}

// The page view puts each chord and each run of words where the geometry says, in the chord face
// at the row's size.
void TestLyricLines::pageDrawsWhatTheGeometryPlaces() {
    QList<ChordSheetPage> pages;
    const QString markup = QStringLiteral("{chords: inline}\n{key: F}\n[*Riff]Twin[C]kle [G7]star\n"
                                          "{sot}\ne|--3--|\n{eot}");
    ChordSourceUtil::generateChordList(markup, pages, 600, 2, baseSize);
    const auto shown = show(pages[0]);
    QVERIFY(shown);
    QQuickItem* const view = shown->view.get();
    QQuickWindow& window = shown->window;

    const QList<QQuickItem*> info = findAll(view, QStringLiteral("songInfo"));
    QCOMPARE(info.size(), 1);
    const QList<QQuickItem*> lyricLines = findAll(view, QStringLiteral("lyricLine"));
    QCOMPARE(lyricLines.size(), 1);
    const PageGeometry::Row g = PageGeometry::row(pages[0].rows[1], lyricLines[0]->width());
    const QList<QQuickItem*> chords = findAll(lyricLines[0], QStringLiteral("lyricChord"));
    QCOMPARE(chords.size(), g.chords.size());
    for (qsizetype i = 0; i < chords.size(); ++i) {
        QCOMPARE(chords[i]->property("text").toString(), g.chords[i].text);
        QCOMPARE(chords[i]->position(), g.chords[i].box.topLeft());
        const QFont font = chords[i]->property("font").value<QFont>();
        QCOMPARE(font.pixelSize(), g.chordPixelSize);
        QCOMPARE(font.family(), g.chords[i].annotation ? QGuiApplication::font().family()
                                                       : QStringLiteral("chords"));
    }
    QCOMPARE(chords[1]->property("text").toString(), QStringLiteral("D"));
    const QList<QQuickItem*> runs = findAll(lyricLines[0], QStringLiteral("lyricText"));
    QCOMPARE(runs.size(), g.runs.size());
    for (qsizetype i = 0; i < runs.size(); ++i)
        QCOMPARE(runs[i]->position(), g.runs[i].box.topLeft());
    // Drawn rows do not overlap: each starts where the one above it ends.
    const QList<QQuickItem*> tabs = findAll(view, QStringLiteral("tabBlock"));
    QCOMPARE(tabs.size(), 1);
    QVERIFY(sceneRect(tabs[0]).top() >= sceneRect(lyricLines[0]).bottom() - 0.01);
    QCOMPARE(sceneRect(lyricLines[0]).height(), std::ceil(g.height));
}

// A page far longer than a song's: every row has its place and height, the rows near the view
// are made, and scrolling to the end makes the last ones.
void TestLyricLines::longPageMakesRowsNearTheView() {
    QStringList lines{QStringLiteral("{chords: inline}")};
    for (int i = 0; i < 400; ++i)
        lines << QStringLiteral("[C]Walking down the [G/B]empty street %1").arg(i);
    QList<ChordSheetPage> pages;
    ChordSourceUtil::generateChordList(lines.join(u'\n'), pages, 600, 0, baseSize);
    const auto shown = show(pages[0]);
    QVERIFY(shown);
    QQuickItem* const view = shown->view.get();
    QQuickWindow& window = shown->window;

    qreal height = 0;
    for (const ChordSheetRow& row : pages[0].rows)
        height += PageGeometry::rowHeight(row, 800);
    QQuickItem* rows = findItem(view, QStringLiteral("pageRows"));
    QVERIFY(rows);
    QTRY_VERIFY(qAbs(rows->height() - height) < 1);
    const int made = int(findAll(view, QStringLiteral("lyricLine")).size());
    QVERIFY2(made > 5 && made < 100, qPrintable(QString::number(made)));

    auto* flickable = findItem(view, QStringLiteral("pageFlickable"));
    QVERIFY(flickable);
    flickable->setProperty("contentY", height - 600);
    window.grabWindow();
    QTRY_VERIFY([&] {
        for (QQuickItem* run : findAll(view, QStringLiteral("lyricText"))) {
            if (run->property("text").toString().endsWith(QStringLiteral("street 399")))
                return true;
        }
        return false;
    }());
    QVERIFY(findAll(view, QStringLiteral("lyricLine")).size() < 100);
}

// A tab's lines in one fixed-pitch face, one size for the whole block: a character's column is the
// same on every line. A block wider than the page is made smaller, never wrapped.
void TestLyricLines::tabBlocksKeepTheirColumns() {
    const QFont face = PageGeometry::tabFont(20);
    auto width = [&](const QString& text, const QFont& font) {
        QTextLayout layout(text, font);
        return TextLines::oneLine(layout);
    };
    for (const QChar c : QStringLiteral("iWm-|0h/~ "))
        QCOMPARE(width(c, face), width(QStringLiteral("e"), face));
    QCOMPARE(width(QStringLiteral("e|--3--|"), face), width(QStringLiteral("B|-----|"), face));

    const QString wide = QStringLiteral("e|") + QString(150, u'-') + u'|';
    const ChordSheetRow row = firstRow(QStringLiteral("{start_of_tab}\n") + wide +
                                       QStringLiteral("\nB|-1-|\n{end_of_tab}"));
    QCOMPARE(row.kind, ChordSheetRow::Kind::TabBlock);
    const PageGeometry::Row normal = PageGeometry::row(row, 4000);
    QCOMPARE(normal.pixelSize, PageGeometry::pixelSize(baseSize));
    const PageGeometry::Row narrow = PageGeometry::row(row, 600);
    QVERIFY(narrow.pixelSize < normal.pixelSize);
    QCOMPARE(narrow.runs.size(), 2);
    QCOMPARE(narrow.runs[0].text, wide);
    QVERIFY(width(wide, PageGeometry::tabFont(narrow.pixelSize)) <= 600 - 12);
    QCOMPARE(narrow.runs[1].box.left(), narrow.runs[0].box.left());
}

// The switch puts the song's line for lyric lines first, or takes it out; markup over the limit
// is refused with a message, and nothing is stored.
void TestLyricLines::editorSwitchAndLimit() {
    NewSong editor;
    editor.setSource(QStringLiteral("[C]la\nlu"));
    QVERIFY(!editor.lyricLines());
    editor.setLyricLines(true);
    QCOMPARE(editor.source(), QStringLiteral("{chords: inline}\n[C]la\nlu"));
    QVERIFY(editor.lyricLines());
    editor.setSource(QStringLiteral("a\n{chords: inline}\n[C]la"));
    editor.setLyricLines(false);
    QCOMPARE(editor.source(), QStringLiteral("a\n[C]la"));

    editor.setSongName(QStringLiteral("Big"));
    editor.setSource(QString(ChordSourceUtil::maxSourceLength + 1, u'x'));
    QVERIFY(!editor.save());
    QVERIFY2(editor.sourceError().contains(u"長すぎて"), qPrintable(editor.sourceError()));
    editor.setSource(QString(ChordSourceUtil::maxSourceLength, u'x'));
    QVERIFY(editor.validate());
    QCOMPARE(editor.sourceError(), QString());
}

QTEST_MAIN(TestLyricLines)
#include "tst_lyric_lines.moc"
