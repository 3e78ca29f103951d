/*
 * Draws pages of chord markup in a real Qt Quick window and checks the resulting boxes, fonts and
 * pixels against computed geometry. Markup goes through ChordSourceUtil into a single
 * ChordSheetPage, show() hands that page to a ChordSheetPageView and renders a frame, and the
 * tests then look up the drawn items by objectName. Those names are a contract with the QML:
 * renaming an item there leaves the searches here empty. cellFit needs no window and calls the
 * fitting directly. Some later tests parse the same markup again and hold PageGeometry or PageFit
 * against what was drawn, so the calculations and the view cannot drift apart.
 */
#include "ui_fixture.h"

#include "app/ui_helpers.h"
#include "sheet/chord_cell_fit.h"
#include "sheet/chord_sheet_page_model.h"
#include "sheet/page_fit.h"
#include "sheet/page_geometry.h"
#include "util/chord_source_util.h"

#include <QFile>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTest>
#include <QWheelEvent>
#include <QtQml/QQmlExtensionPlugin>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

// A statically linked QML plugin has to be imported by its class name, at global scope, for the
// engine to find its module without a plugin file on disk.
Q_IMPORT_QML_PLUGIN(VerlumePlugin)

namespace {

// Items in scene order: top to bottom, then left to right.
QList<QQuickItem*> findItems(QQuickItem* root, const QString& objectName) {
    // The sort is stable, so items at exactly the same point keep the order in which findAll
    // returned them. Positions are compared exactly: a tolerance here could make a equal to b and
    // b equal to c but not a to c, which std::stable_sort does not allow.
    QList<QQuickItem*> found = findAll(root, objectName);
    std::stable_sort(found.begin(), found.end(), [](QQuickItem* a, QQuickItem* b) {
        const QPointF pa = a->mapToScene({0, 0});
        const QPointF pb = b->mapToScene({0, 0});
        return pa.y() != pb.y() ? pa.y() < pb.y() : pa.x() < pb.x();
    });
    return found;
}

// The item's box in window coordinates, so that items with different parents can be compared. It
// is only meaningful once layout has settled, which show() sees to.
QRectF sceneRect(const QQuickItem* item) {
    return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
}

// Absolute tolerance for positions that are sums of fractional widths and gaps; a hundredth of a
// pixel cannot be seen. QCOMPARE on reals is relative and much stricter, so it is kept for values
// expected to match almost exactly.
bool near(qreal a, qreal b) {
    return qAbs(a - b) < 0.01;
}

// 0x1F000000 drawn over white.
bool isLineGrey(QRgb pixel) {
    // Alpha 0x1F is 31 of 255, so black over white leaves 255 - 31 = 224 in each channel. One step
    // either way is allowed for rounding in the renderer.
    return qAbs(qRed(pixel) - 224) <= 1 && qAbs(qGreen(pixel) - 224) <= 1 &&
           qAbs(qBlue(pixel) - 224) <= 1;
}

} // namespace

// Each private slot is run by QtTest as a test of its own. The tests share only the engine; every
// page and window is local to the test that shows it, so the tests do not depend on each other's
// order.
class TestChordSheetPageView : public QObject {
    Q_OBJECT

private slots:
    // QtTest recognises this name and runs it once before the tests; if it fails, none of them
    // run.
    void initTestCase();

    // A slot named like a test plus _data fills the table for that test, which then runs once per
    // row. The names must match exactly, and the column names must match those given to QFETCH.
    // Tests without such a slot run once.
    void slotsSpreadAcrossCell_data();
    void slotsSpreadAcrossCell();
    void columnsAreEqualAndSpanWidth_data();
    void columnsAreEqualAndSpanWidth();
    void blankCellFillsOnlyItsOwnBox();
    void rowsStackFromTopAndTextWraps();
    void scrollsOnlyWhenTaller();
    void cellFit_data();
    void cellFit();
    void chordNamesKeepApart_data();
    void chordNamesKeepApart();
    void chordNamesGrowWithZoom();
    void longNamesTakeWiderColumns_data();
    void longNamesTakeWiderColumns();
    void fitKeepsTheChordFloor_data();
    void fitKeepsTheChordFloor();
    void drawnAsBefore_data();
    void drawnAsBefore();

private:
    // A page of markup drawn in a white window of the given size, laid out as the viewers do.
    struct PageWindow {
        // Members are destroyed in reverse order, so the view goes before the window that displays
        // it. The view has the window's content item as its visual parent only; the unique_ptr is
        // what owns it.
        QQuickWindow window;
        std::unique_ptr<QQuickItem> view;
        QQuickItem* root() const { return window.contentItem(); }
    };
    // Returns null when the markup does not give exactly one page, the QML fails to load or the
    // window is not exposed. A baseFontSize of zero or less means 3 % of the width, for example 24
    // px at 800 and 36 px at 1200.
    std::unique_ptr<PageWindow> show(const QString& markup, int width, int height,
                                     qreal baseFontSize = -1);

    // Shared by all pages so that the QML is set up once. It outlives them, as it must, because
    // each page is a local of a test function.
    QQmlEngine m_engine;
};

// The style has to be chosen before any QML that uses Qt Quick Controls is loaded, since it cannot
// be changed afterwards. The fonts come before the first page because nearly all expectations rest
// on text widths and heights.
void TestChordSheetPageView::initTestCase() {
    QQuickStyle::setStyle(QStringLiteral("Material"));
    UiSetup::prepareEngine(m_engine);
    UiSetup::installFonts();
}

std::unique_ptr<TestChordSheetPageView::PageWindow>
TestChordSheetPageView::show(const QString& markup, int width, int height, qreal baseFontSize) {
    // The height passed to the parser does not by itself split the text: the 60 lines of the
    // scrolling test stay one page in a window 300 px high. Markup that does give several pages is
    // refused here, because the view draws a single one.
    QList<ChordSheetPage> pages;
    ChordSourceUtil::generateChordList(markup, pages, height, 0,
                                       baseFontSize > 0 ? baseFontSize : 0.03 * width);
    if (pages.size() != 1)
        return {};

    QQmlComponent component(&m_engine);
    component.setData("import Verlume.Sheet\nChordSheetPageView {}", QUrl());
    if (component.isError()) {
        qWarning() << component.errors();
        return {};
    }
    auto page = std::make_unique<PageWindow>();
    // The page is passed as an initial property so that the bindings see it from their first
    // evaluation, rather than being evaluated once without a page and then again.
    page->view.reset(qobject_cast<QQuickItem*>(
        component.createWithInitialProperties({{QStringLiteral("page"), pageForQml(pages[0])}})));
    if (!page->view) {
        qWarning() << component.errorString();
        return {};
    }
    page->window.setColor(Qt::white);
    page->window.resize(width, height);
    // The component creates an item that belongs to no scene. It is drawn only once it has a
    // visual parent in the window, and since nothing anchors it, it needs its size set as well.
    page->view->setParentItem(page->window.contentItem());
    page->view->setSize(QSizeF(width, height));
    page->window.show();
    if (!QTest::qWaitForWindowExposed(&page->window))
        return {};
    // Grabbing renders a frame, so positioners and text layout are settled afterwards.
    page->window.grabWindow();
    return page;
}

// The emptySlots column gives, slot by slot, which texts are expected to be empty. Groups with
// fewer than four parts are filled up to four slots, so [C|G] ends in two empty ones, while five
// parts give five slots.
void TestChordSheetPageView::slotsSpreadAcrossCell_data() {
    QTest::addColumn<QString>("group");
    QTest::addColumn<int>("width");
    QTest::addColumn<QList<bool>>("emptySlots");
    QTest::addColumn<bool>("shrunk");

    const QList<bool> full{false, false, false, false};
    QTest::newRow("two chords") << "[C|G]" << 1200 << QList<bool>{false, false, true, true}
                                << false;
    QTest::newRow("first and last")
        << "[C|||G]" << 1200 << QList<bool>{false, true, true, false} << false;
    QTest::newRow("only the third")
        << "[||Am|]" << 1200 << QList<bool>{true, true, false, true} << false;
    QTest::newRow("four chords") << "[A|D|G|E]" << 1200 << full << false;
    QTest::newRow("four chords, narrow") << "[A|D|G|E]" << 800 << full << false;
    QTest::newRow("five parts") << "[A|B|C|D|E]" << 1200
                                << QList<bool>{false, false, false, false, false} << false;
    // Given the room of the blank cells first.
    QTest::newRow("too wide for an eighth") << "[Am|Dm|G7|Em]" << 800 << full << false;
    // Eight groups leave no blank cells to take room from, so here the names have to be drawn
    // smaller. The same first group alone in the row above keeps its size.
    QTest::newRow("too wide for the cell")
        << "[Am|Dm|G7|Em][C][D][E][F][G][A][B]" << 800 << full << true;
}

void TestChordSheetPageView::slotsSpreadAcrossCell() {
    QFETCH(QString, group);
    QFETCH(int, width);
    QFETCH(QList<bool>, emptySlots);
    QFETCH(bool, shrunk);

    const auto page = show(group, width, 400);
    QVERIFY(page);
    // The group under test is the row's first cell.
    QList<QQuickItem*> cells = findItems(page->root(), QStringLiteral("chordCell"));
    QVERIFY(!cells.isEmpty());
    // findItems sorts by the top edge first, so cells of one row with different tops would not
    // come out from left to right. Taking the smallest left edge finds the first group whatever
    // the tops are.
    cells = {*std::min_element(cells.cbegin(), cells.cend(), [](QQuickItem* a, QQuickItem* b) {
        return sceneRect(a).left() < sceneRect(b).left();
    })};
    const QList<QQuickItem*> slotItems = findItems(cells[0], QStringLiteral("chordSlot"));
    QCOMPARE(slotItems.size(), emptySlots.size());

    QList<QRectF> rects;
    qreal textWidth = 0;
    for (qsizetype i = 0; i < slotItems.size(); ++i) {
        const QQuickItem* slot = slotItems[i];
        QCOMPARE(slot->property("text").toString().isEmpty(), emptySlots[i]);
        QCOMPARE(slot->property("font").value<QFont>().family(), QStringLiteral("chords"));
        // Empty slots take no width but still count as places in the row, which is how [C|||G]
        // pushes its second chord to the far right.
        if (emptySlots[i])
            QCOMPARE(slot->width(), 0.0);
        rects.append(sceneRect(slot));
        textWidth += rects.last().width();
    }
    // Zero-width slots tie on position, so order them by their place in the cell.
    for (qsizetype i = 1; i < rects.size(); ++i)
        QVERIFY(rects[i].left() >= rects[i - 1].left());

    // A cell keeps 5 px of padding on every side. The first slot starts at the left of the padded
    // area and the last ends at its right, even if that slot is empty.
    const QRectF padded = sceneRect(cells[0]).adjusted(5, 5, -5, -5);
    QVERIFY(near(rects.first().left(), padded.left()));
    QVERIFY2(near(rects.last().right(), padded.right()),
             qPrintable(QStringLiteral("last slot ends at %1, padded area at %2")
                            .arg(rects.last().right())
                            .arg(padded.right())));
    // The free width is shared equally between neighbouring slots: four slots have three gaps. In
    // [C|G] the two chords are thus one third of the free width apart, and in [C|||G] they are the
    // whole of it apart.
    const qreal gap = (padded.width() - textWidth) / (rects.size() - 1);
    // Chords too wide for the cell at the row's size are drawn smaller, still apart.
    const int pixelSize = slotItems[0]->property("font").value<QFont>().pixelSize();
    QVERIFY(gap >= ChordCellFitter::minimumGapEm * pixelSize - 0.01);
    // The row's size is 3 % of the width, 36 px at 1200 and 24 px at 800. Anything below it means
    // that the fitting made the names smaller.
    QCOMPARE(pixelSize < qRound(0.03 * width), shrunk);
    for (qsizetype i = 1; i < rects.size(); ++i)
        QVERIFY(near(rects[i].left() - rects[i - 1].right(), gap));
    for (const QRectF& rect : rects)
        QVERIFY(rect.top() >= padded.top() - 0.01 && rect.bottom() <= padded.bottom() + 0.01);
}

void TestChordSheetPageView::columnsAreEqualAndSpanWidth_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("chordCells");
    QTest::addColumn<int>("blankCells");

    // Only bracketed groups count as cells; the words before and after them add none. Up to eight
    // groups are filled up with blank cells to eight columns as long as the names fit.
    QTest::newRow("two groups") << "Intro: [C][G] la" << 1200 << 2 << 6;
    QTest::newRow("two groups, odd width") << "[C][G]" << 803 << 2 << 6;
    QTest::newRow("eight groups") << "[C][D][E][F][G][A][B][C]" << 1000 << 8 << 0;
    // More than eight groups stay in one row and make the columns narrower instead of starting a
    // second row.
    QTest::newRow("nine groups") << "[C][D][E][F][G][A][B][C][D]" << 1000 << 9 << 0;
    // A pair of brackets with nothing inside is still a group: it counts as a chord cell, not as
    // one of the blanks.
    QTest::newRow("empty group") << "[]" << 1200 << 1 << 7;
}

void TestChordSheetPageView::columnsAreEqualAndSpanWidth() {
    QFETCH(QString, line);
    QFETCH(int, width);
    QFETCH(int, chordCells);
    QFETCH(int, blankCells);

    const auto page = show(line, width, 400);
    QVERIFY(page);
    const QList<QQuickItem*> chords = findItems(page->root(), QStringLiteral("chordCell"));
    const QList<QQuickItem*> blanks = findItems(page->root(), QStringLiteral("blankCell"));
    QCOMPARE(chords.size(), chordCells);
    QCOMPARE(blanks.size(), blankCells);

    QList<QRectF> columns;
    for (const QQuickItem* cell : chords + blanks)
        columns.append(sceneRect(cell));
    // Sorted by the left edge alone, because blank cells can be lower than chord cells and then
    // have a different top within the same row.
    std::sort(columns.begin(), columns.end(),
              [](const QRectF& a, const QRectF& b) { return a.left() < b.left(); });
    // Chord cells come first, in group order.
    QVERIFY(chordCells == 0 || blankCells == 0 ||
            sceneRect(chords.last()).left() < sceneRect(blanks.first()).left());

    const int n = columns.size();
    const qreal expectedWidth = (width - (n + 1)) / qreal(n);
    QCOMPARE(columns.first().left(), 1.0);
    for (int i = 0; i < n; ++i) {
        QCOMPARE(columns[i].width(), expectedWidth);
        if (i > 0)
            QCOMPARE(columns[i].left(), columns[i - 1].right() + 1);
    }
    // With the first column at 1, the columns and the lines between them end at width - 1, which
    // leaves the last pixel for the right border.
    QCOMPARE(columns.last().right(), qreal(width - 1));
}

void TestChordSheetPageView::blankCellFillsOnlyItsOwnBox() {
    // A large chord font makes the row taller than the blank cells.
    const auto page = show(QStringLiteral("[C]"), 800, 300, 48);
    // One group in a row of eight leaves seven blanks. The font of 48 px is twice what this width
    // would give by default, which makes the difference in height easy to measure.
    QVERIFY(page);
    const QList<QQuickItem*> chords = findItems(page->root(), QStringLiteral("chordCell"));
    const QList<QQuickItem*> blanks = findItems(page->root(), QStringLiteral("blankCell"));
    QCOMPARE(chords.size(), 1);
    QCOMPARE(blanks.size(), 7);

    const QRectF chord = sceneRect(chords[0]);
    const QRectF blank = sceneRect(blanks[0]);
    // The blank box holds an empty text at the default size, whatever the chord size.
    const qreal defaultLine = QFontMetricsF(QGuiApplication::font()).height();
    // The extra 10 px are the padding above and below the text. Two pixels of slack allow for text
    // height being rounded differently in the scene than in QFontMetricsF.
    QVERIFY2(qAbs(blank.height() - (defaultLine + 10)) <= 2,
             qPrintable(QStringLiteral("blank cell %1 high").arg(blank.height())));
    QVERIFY(blank.height() < chord.height());
    QCOMPARE(blank.center().y(), chord.center().y());

    // Scene coordinates are used directly as pixel positions in the grabbed image, which requires
    // a device pixel ratio of 1.
    const QImage image = page->window.grabWindow();
    const int x = qRound(blank.center().x());
    auto at = [&](qreal y) { return image.pixel(x, qRound(y)); };
    QVERIFY(isLineGrey(at(blank.center().y())));
    // The samples lie 1 px inside the box and 2 px outside it. The edges can fall on fractions of
    // a pixel, so a sample right on an edge could hit a blended colour.
    QVERIFY(isLineGrey(at(blank.top() + 1)));
    QVERIFY(isLineGrey(at(blank.bottom() - 1)));
    // The row above and below the blank box stays clear.
    QCOMPARE(at(blank.top() - 2), qRgb(255, 255, 255));
    QCOMPARE(at(blank.bottom() + 2), qRgb(255, 255, 255));
    // The lines: the table's top border and the line left of the blank cell.
    QVERIFY(isLineGrey(at(chord.top() - 1)));
    QVERIFY(isLineGrey(image.pixel(qRound(blank.left()) - 1, qRound(chord.top() + 2))));
    // Inside a chord cell, away from its text, nothing is filled.
    QCOMPARE(image.pixel(qRound(chord.right()) - 2, qRound(chord.top()) + 2), qRgb(255, 255, 255));
}

void TestChordSheetPageView::rowsStackFromTopAndTextWraps() {
    // Eight repetitions are far wider than 800 px, so both the text and the comment have to wrap.
    // The line also ends in a space, which the comparison of the text below expects to be kept.
    const QString longLine = QStringLiteral("ずっと遠くまで続く道を歩いてゆく ").repeated(8);
    const auto page = show(QStringLiteral("{comment:Verse 1}\n[C|G]\n") + longLine +
                               QStringLiteral("\n{comment:") + longLine + QStringLiteral("}\n"),
                           800, 2000);
    QVERIFY(page);

    const QList<QQuickItem*> rows =
        page->view->findChild<QQuickItem*>(QStringLiteral("pageRows"))->childItems();
    // Children without height take no place in the stack and would upset the count. Five rows are
    // left: comment, chords, text, comment and the empty last line.
    QList<QQuickItem*> shown;
    for (QQuickItem* row : rows) {
        if (row->height() > 0)
            shown.append(row);
    }
    QCOMPARE(shown.size(), 5);
    std::sort(shown.begin(), shown.end(),
              [](QQuickItem* a, QQuickItem* b) { return a->y() < b->y(); });
    QCOMPARE(shown.first()->y(), 0.0);
    // Each row starts exactly where the one above ends, so any spacing has to be part of a row's
    // own height. Drawing the same stack on paper relies on that.
    for (qsizetype i = 1; i < shown.size(); ++i)
        QCOMPARE(shown[i]->y(), shown[i - 1]->y() + shown[i - 1]->height());

    const QList<QQuickItem*> comments = findItems(page->root(), QStringLiteral("commentText"));
    QCOMPARE(comments.size(), 2);
    QCOMPARE(comments[0]->property("text").toString(), QStringLiteral("Verse 1"));
    QCOMPARE(comments[0]->y(), 5.0);
    QCOMPARE(comments[0]->parentItem()->height(), comments[0]->height() + 10);
    // Comments are drawn at 80 % of the base size: 0.8 * 24 = 19.2, rounded to 19 px.
    QCOMPARE(comments[0]->property("font").value<QFont>().pixelSize(), qRound(0.8 * 0.03 * 800));
    QCOMPARE(comments[1]->width(), 800.0);
    QVERIFY(comments[1]->property("lineCount").toInt() > 1);

    const QList<QQuickItem*> texts = findItems(page->root(), QStringLiteral("textCellText"));
    QCOMPARE(texts.size(), 2);
    const QQuickItem* text = texts[0];
    QCOMPARE(text->property("text").toString(), longLine);
    QVERIFY(text->property("lineCount").toInt() > 1);
    QCOMPARE(sceneRect(text), sceneRect(text->parentItem()).adjusted(5, 5, -5, -5));
    // A text row is a table with a single cell, so it loses only the left and right border lines:
    // 800 - 2 = 798 px.
    QCOMPARE(sceneRect(text->parentItem()),
             QRectF(1, sceneRect(text->parentItem()).top(), 798, text->height() + 10));
    // The empty last line is still a text table row.
    QCOMPARE(texts[1]->property("text").toString(), QString());
}

void TestChordSheetPageView::scrollsOnlyWhenTaller() {
    // Thirty chord rows and thirty lines of words are far taller than the window of 300 px.
    QStringList lines;
    for (int i = 0; i < 30; ++i)
        lines << QStringLiteral("[C|G/B][Am]") << QStringLiteral("line %1").arg(i);

    const auto tall = show(lines.join(u'\n'), 600, 300);
    QVERIFY(tall);
    auto* flickable = tall->view->findChild<QQuickItem*>(QStringLiteral("pageFlickable"));
    QVERIFY(flickable);
    QVERIFY(flickable->property("contentHeight").toReal() > 300);
    QVERIFY(flickable->property("interactive").toBool());
    QCOMPARE(flickable->property("contentY").toReal(), 0.0);

    const QPoint centre(300, 150);
    // A wheel notch is 120 units, so this is three notches towards the user; the negative sign
    // moves the content up and contentY grows. The event needs a position over the page to reach
    // the Flickable.
    QWheelEvent wheel(centre, tall->window.mapToGlobal(centre), QPoint(), QPoint(0, -360),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QGuiApplication::sendEvent(&tall->window, &wheel);
    // Scrolling may take several frames, so the position is polled rather than read once.
    QTRY_VERIFY(flickable->property("contentY").toReal() > 0);

    const auto shortPage = show(QStringLiteral("[C]\nla la"), 600, 300);
    QVERIFY(shortPage);
    auto* still = shortPage->view->findChild<QQuickItem*>(QStringLiteral("pageFlickable"));
    QVERIFY(still);
    QVERIFY(still->property("contentHeight").toReal() < 300);
    QVERIFY(!still->property("interactive").toBool());
}

namespace {

// The longest names of the chord table, in cells of two and four slots.
const QString longestNames =
    QStringLiteral("[F#m7-5/C#|Bbmaj7/D|C#dim7|G#7sus4][F#7/D|Bbm7][A|Fadd9][C#m7-5||G#7sus4|]\n"
                   "[Bbmaj7|D#dim7|F#m7-5|C#7sus4][Am|G][C||||D]");

// The outcomes of fitting a cell: names at the row's size, names smaller but side by side, names
// one under the other, and a single name made smaller because it is too long even by itself.
enum class Arrangement { AtRowSize, Shrunk, Stacked, LoneShrunk };

// Side by side with equal gaps between the slots, are neighbouring names a quarter em apart?
bool keepsApartSideBySide(const QStringList& slotTexts, int pixelSize, qreal width) {
    // Empty slots are as wide as nothing but add a gap each. With 36 px names the required
    // distance is 9 px: neighbours in [A|B||] are one of three gaps apart and need 27 px of free
    // width, while in [A|||B] all three gaps lie between them and 9 px are enough.
    QList<qreal> widths;
    qreal total = 0;
    for (const QString& text : slotTexts) {
        widths.append(text.isEmpty() ? 0 : ChordCellFitter::textWidth(text, pixelSize));
        total += widths.last();
    }
    // A lone name has no neighbour to keep away from, so this is the only condition that can fail
    // for it.
    if (total > width)
        return false;
    const qreal gap = (width - total) / (slotTexts.size() - 1);
    qreal x = 0;
    // A negative value means that no name has been placed yet. Real ends cannot be negative,
    // because x starts at zero and grows.
    qreal previousEnd = -1;
    for (qsizetype i = 0; i < slotTexts.size(); ++i) {
        if (!slotTexts[i].isEmpty()) {
            // The quarter em is written out here instead of taken from
            // ChordCellFitter::minimumGapEm, so the expectation does not move along with the
            // constant. Distances are measured from the last name, across any empty slots.
            if (previousEnd >= 0 && x - previousEnd < 0.25 * pixelSize)
                return false;
            previousEnd = x + widths[i];
        }
        x += widths[i] + gap;
    }
    return true;
}

qreal widestName(const QStringList& slotTexts, int pixelSize) {
    qreal widest = 0;
    for (const QString& text : slotTexts)
        widest = std::max(widest, ChordCellFitter::textWidth(text, pixelSize));
    return widest;
}

} // namespace

void TestChordSheetPageView::cellFit_data() {
    QTest::addColumn<QStringList>("slotTexts");
    QTest::addColumn<qreal>("rowFontSize");
    QTest::addColumn<qreal>("width");
    QTest::addColumn<Arrangement>("arrangement");

    // These four are too wide to stand side by side in any of the widths used here, even at 60 %
    // of the row's size.
    const QStringList four{"F#m7-5/C#", "Bbmaj7/D", "C#dim7", "G#7sus4"};
    QTest::newRow("short names at the row's size")
        << QStringList{"C", "G", "", ""} << 36.0 << 139.0 << Arrangement::AtRowSize;
    QTest::newRow("two long names shrink a little")
        << QStringList{"F#7/D", "Bbm7", "", ""} << 30.0 << 139.0 << Arrangement::Shrunk;
    QTest::newRow("empty slots between keep the names further apart")
        << QStringList{"F#7/D", "", "", "Bbm7"} << 36.0 << 139.0 << Arrangement::Shrunk;
    QTest::newRow("four longest names stack") << four << 36.0 << 139.0 << Arrangement::Stacked;
    QTest::newRow("four longest names stack, small")
        << four << 12.0 << 89.0 << Arrangement::Stacked;
    QTest::newRow("stacked below the floor when one name is too long")
        << four << 108.0 << 139.0 << Arrangement::Stacked;
    QTest::newRow("a lone name too long for the cell")
        << QStringList{"F#m7-5/C#", "", "", ""} << 108.0 << 139.0 << Arrangement::LoneShrunk;
    QTest::newRow("a lone name at the row's size")
        << QStringList{"", "", "Am", ""} << 36.0 << 139.0 << Arrangement::AtRowSize;
    QTest::newRow("five parts") << QStringList{"A", "B", "C", "D", "E"} << 48.0 << 139.0
                                << Arrangement::Shrunk;
}

// The fitting that the page view binds each chord cell to, checked against the font's own
// widths: names a quarter em apart at the largest size that allows it, never below 60 % of the
// row's size side by side, stacked when even that is too wide.
void TestChordSheetPageView::cellFit() {
    QFETCH(QStringList, slotTexts);
    QFETCH(qreal, rowFontSize);
    QFETCH(qreal, width);
    QFETCH(Arrangement, arrangement);

    const ChordCellFit fit = ChordCellFitter::fitCell(slotTexts, rowFontSize, width);
    const int rowSize = qRound(rowFontSize);
    // Sixty percent rounded up to a whole pixel: 21.6 becomes 22 for a row of 36 px, and 30 px
    // gives 18. The tiny subtraction keeps a product that should be whole from being pushed up a
    // pixel by floating-point error.
    const int floorSize = int(std::ceil(0.6 * rowSize - 1e-9));
    QVERIFY(fit.pixelSize <= rowSize);

    switch (arrangement) {
    case Arrangement::AtRowSize:
        // The extra parentheses keep the comma inside the braces from splitting the macro's
        // arguments.
        QCOMPARE(fit, (ChordCellFit{rowSize, false}));
        QVERIFY(keepsApartSideBySide(slotTexts, rowSize, width));
        break;
    case Arrangement::Shrunk:
        QVERIFY(!fit.stacked);
        QVERIFY2(fit.pixelSize >= floorSize && fit.pixelSize < rowSize,
                 qPrintable(QString::number(fit.pixelSize)));
        QVERIFY(keepsApartSideBySide(slotTexts, fit.pixelSize, width));
        // Shrunk no further than needed.
        QVERIFY(!keepsApartSideBySide(slotTexts, fit.pixelSize + 1, width));
        break;
    case Arrangement::Stacked:
        QVERIFY(fit.stacked);
        // Stacking is the last resort, so side by side has to fail at the floor size. Once
        // stacked, only the widest name limits the size.
        QVERIFY(!keepsApartSideBySide(slotTexts, floorSize, width));
        QVERIFY(widestName(slotTexts, fit.pixelSize) <= width);
        // The size is the largest possible: either the row's own or one whose next pixel up makes
        // the widest name too wide. It may lie below the floor, as in the 108 px row of the table.
        QVERIFY(fit.pixelSize == rowSize || widestName(slotTexts, fit.pixelSize + 1) > width);
        break;
    case Arrangement::LoneShrunk:
        QVERIFY(!fit.stacked);
        // A single name gains nothing from stacking, so it may go below the floor, but again only
        // as far as the cell's width demands.
        QVERIFY(fit.pixelSize < floorSize);
        QVERIFY(widestName(slotTexts, fit.pixelSize) <= width);
        QVERIFY(widestName(slotTexts, fit.pixelSize + 1) > width);
        break;
    }
}

void TestChordSheetPageView::chordNamesKeepApart_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<qreal>("zoom");

    // Six rows in all, with row sizes from 12 px (800 px at 50 %) up to 144 px (1600 px at 300 %).
    for (const int width : {800, 1600}) {
        for (const qreal zoom : {0.5, 1.0, 3.0}) {
            QTest::addRow("%d px, %d %%", width, qRound(zoom * 100)) << width << zoom;
        }
    }
}

// The drawn names of every cell: inside their cell, never touching, a quarter em apart side by
// side or one under the other, and no smaller than 60 % of the row's size unless a name alone is
// too long for the cell.
void TestChordSheetPageView::chordNamesKeepApart() {
    QFETCH(int, width);
    QFETCH(qreal, zoom);

    const qreal rowFontSize = 0.03 * width * zoom;
    const auto page = show(longestNames, width, 600, rowFontSize);
    QVERIFY(page);
    const QList<QQuickItem*> cells = findItems(page->root(), QStringLiteral("chordCell"));
    // The first line of the fixture has four groups and the second three. Blank cells have another
    // objectName and are not counted.
    QCOMPARE(cells.size(), 7);

    const int rowSize = qRound(rowFontSize);
    const int floorSize = int(std::ceil(0.6 * rowSize - 1e-9));
    int stackedCells = 0;
    for (QQuickItem* cell : cells) {
        const QRectF padded = sceneRect(cell).adjusted(5, 5, -5, -5);
        QList<QQuickItem*> names;
        // slotTexts keeps the empty slots, because they add gaps to the side-by-side check further
        // down, while names holds only what is visible.
        QStringList slotTexts;
        // Slots are created in slot order.
        for (QQuickItem* slot : findAll(cell, QStringLiteral("chordSlot"))) {
            slotTexts.append(slot->property("text").toString());
            if (!slotTexts.last().isEmpty())
                names.append(slot);
        }
        QVERIFY(!names.isEmpty());
        QStringList texts;
        for (const QQuickItem* name : names)
            texts.append(name->property("text").toString());
        const QString what = texts.join(u'|');

        const int pixelSize = names[0]->property("font").value<QFont>().pixelSize();
        QVERIFY2(pixelSize <= rowSize, qPrintable(what));
        // Going below the floor is accepted only when some single name is too wide for the cell at
        // the floor size. Stacking cannot help such a name.
        if (pixelSize < floorSize)
            QVERIFY2(widestName(texts, floorSize) > padded.width(), qPrintable(what));

        bool stacked = false;
        for (qsizetype i = 0; i < names.size(); ++i) {
            const QRectF rect = sceneRect(names[i]);
            // All names in a cell share one size, so the first one's can stand for the whole cell.
            QCOMPARE(names[i]->property("font").value<QFont>().pixelSize(), pixelSize);
            QVERIFY2(rect.left() >= padded.left() - 0.01 && rect.right() <= padded.right() + 0.01 &&
                         rect.top() >= padded.top() - 0.01 &&
                         rect.bottom() <= padded.bottom() + 0.01,
                     qPrintable(QStringLiteral("%1 leaves its cell").arg(what)));
            if (i == 0)
                continue;
            const QRectF before = sceneRect(names[i - 1]);
            const qreal minimumGap = 0.25 * pixelSize - 0.01;
            // Equal tops mean the same line, where the distance is horizontal. Otherwise the name
            // is below the previous one: then the quarter em is needed vertically and the name
            // starts at the cell's left padding. The 0.01 taken off the minimum allows for
            // rounding of positions.
            if (near(rect.top(), before.top())) {
                QVERIFY2(rect.left() - before.right() >= minimumGap,
                         qPrintable(QStringLiteral("%1: %2 px apart at %3 px")
                                        .arg(what)
                                        .arg(rect.left() - before.right())
                                        .arg(pixelSize)));
            } else {
                stacked = true;
                QVERIFY2(rect.top() - before.bottom() >= minimumGap, qPrintable(what));
                QVERIFY(near(rect.left(), padded.left()));
            }
        }
        if (stacked)
            ++stackedCells;
        // Only names that cannot stand side by side even at the floor size are stacked.
        QVERIFY2(stacked == (names.size() > 1 &&
                             !keepsApartSideBySide(slotTexts, floorSize, padded.width())),
                 qPrintable(what));
    }
    // The four longest names never fit side by side in a quarter of the page, the widest
    // column their row of four cells can have.
    if (zoom >= 1.0)
        QVERIFY(stackedCells >= 1);
}

// Zooming in never makes chord names smaller, and well past 150 % they keep growing: never below
// 60 % of the row's size, however many share a cell.
void TestChordSheetPageView::chordNamesGrowWithZoom() {
    // Zero stands for no measurement yet, so the first zoom passes the comparison with lastHeight
    // and also sets firstHeight.
    qreal firstHeight = 0;
    qreal lastHeight = 0;
    for (const qreal zoom : {1.0, 1.5, 2.0, 3.0}) {
        const qreal rowFontSize = 0.03 * 1200 * zoom;
        const auto page = show(QStringLiteral("[Am|G][A|D|E|G]"), 1200, 800, rowFontSize);
        QVERIFY(page);
        // Starting from the row's size caps the measurement: a text box taller than the font size
        // counts as no more than that size.
        qreal smallest = rowFontSize;
        for (const QQuickItem* slot : findItems(page->root(), QStringLiteral("chordSlot"))) {
            if (!slot->property("text").toString().isEmpty()) {
                smallest = std::min<qreal>(smallest, sceneRect(slot).height());
                // The row sizes are 36, 54, 72 and 108 px, so the names must be at least 22, 33,
                // 44 and 65 px.
                QVERIFY(slot->property("font").value<QFont>().pixelSize() >=
                        std::ceil(0.6 * qRound(rowFontSize)));
            }
        }
        QVERIFY2(smallest >= lastHeight, qPrintable(QString::number(zoom)));
        if (firstHeight == 0)
            firstHeight = smallest;
        lastHeight = smallest;
    }
    // Three times the zoom must give at least one and a half times the height, so some shrinking
    // is accepted but names that stop growing are not.
    QVERIFY2(
        lastHeight >= 1.5 * firstHeight,
        qPrintable(QStringLiteral("%1 at 100 %, %2 at 300 %").arg(firstHeight).arg(lastHeight)));

    // Long names, which a column of their own size would hold back, grow with the words.
    const auto smallestGlyph = [&](qreal zoom) {
        const auto page = show(QStringLiteral("[F#m7-5/C#|Bbmaj7/D|C#dim7|G#7sus4][F#7/D|Bbm7]"),
                               1200, 800, 0.03 * 1200 * zoom);
        qreal smallest = 1e9;
        for (const QQuickItem* slot : findItems(page->root(), QStringLiteral("chordSlot"))) {
            const QString text = slot->property("text").toString();
            if (!text.isEmpty()) {
                const QFontMetricsF metrics(slot->property("font").value<QFont>());
                smallest = std::min(smallest, metrics.tightBoundingRect(text).height());
            }
        }
        return smallest;
    };
    const qreal atHundred = smallestGlyph(1.0);
    const qreal atThreeHundred = smallestGlyph(3.0);
    QVERIFY2(
        atThreeHundred >= 2.5 * atHundred,
        qPrintable(QStringLiteral("%1 at 100 %, %2 at 300 %").arg(atHundred).arg(atThreeHundred)));
}

void TestChordSheetPageView::longNamesTakeWiderColumns_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("columns");
    QTest::addColumn<bool>("atRowSize");

    // The columns count includes the blank cells: two groups in quarters leave two blanks, and one
    // group in halves leaves one.
    QTest::newRow("short names keep the eighths") << "[C|G][Am]" << 1200 << 8 << true;
    QTest::newRow("long names take quarters") << "[F#7/D|Bbm7][Am]" << 1200 << 4 << true;
    QTest::newRow("four long names take halves")
        << "[Bbmaj7|D#dim7|F#m7-5|C#7sus4]" << 1200 << 2 << true;
    // Quarters would have no room for the fifth group, so the row settles on five columns without
    // blanks.
    QTest::newRow("five cells between quarters and eighths")
        << "[F#7/D|Bbm7][C][D][E][F]" << 1200 << 5 << true;
    QTest::newRow("a full row keeps its columns, names shrink")
        << "[F#7/D|Bbm7][C][D][E][F][G][A][B]" << 1200 << 8 << false;
}

// A chord row whose names would shrink in eighths gives them the room of its blank cells: the
// columns stay equal and span the page, and the names keep the row's size where they can.
void TestChordSheetPageView::longNamesTakeWiderColumns() {
    QFETCH(QString, line);
    QFETCH(int, width);
    QFETCH(int, columns);
    QFETCH(bool, atRowSize);

    const auto page = show(line, width, 400);
    QVERIFY(page);
    QList<QRectF> boxes;
    for (const QQuickItem* cell : findItems(page->root(), QStringLiteral("chordCell")) +
                                      findItems(page->root(), QStringLiteral("blankCell")))
        boxes.append(sceneRect(cell));
    QCOMPARE(boxes.size(), columns);
    // One line more than there are columns is taken off, as in the even split: four columns at
    // 1200 px are (1200 - 5) / 4 = 298.75 px wide.
    const qreal expectedWidth = (width - (columns + 1)) / qreal(columns);
    for (const QRectF& box : boxes)
        QVERIFY2(near(box.width(), expectedWidth), qPrintable(QString::number(box.width())));
    // The table's lines: one left of each column and one at the right edge.
    QCOMPARE(findItems(page->root(), QStringLiteral("tableLine")).size(), columns + 1);

    const int rowSize = qRound(0.03 * width);
    // A single smaller name is enough to clear this, so true means that every visible name in the
    // row kept its size.
    bool allAtRowSize = true;
    for (const QQuickItem* slot : findItems(page->root(), QStringLiteral("chordSlot"))) {
        if (!slot->property("text").toString().isEmpty())
            allAtRowSize &= slot->property("font").value<QFont>().pixelSize() == rowSize;
    }
    QCOMPARE(allAtRowSize, atRowSize);

    // The paper painter's geometry has the same columns.
    QList<ChordSheetPage> pages;
    // The line is parsed again with the same height and font size as in show(), so both sides work
    // on the same input. It gives one row, and that row's cells include the blanks.
    ChordSourceUtil::generateChordList(line, pages, 400, 0, 0.03 * width);
    QCOMPARE(PageGeometry::row(pages[0].rows[0], width).cells.size(), columns);
}

void TestChordSheetPageView::fitKeepsTheChordFloor_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("inlineChords"); // chords over the words instead of chord rows
    QTest::addColumn<bool>("floorHolds");   // the floor, not the 50 % bound, stops the shrinking

    // The normal sizes are 36 and 24 px. At 1200 px the 50 % bound is reached first; at 800 px the
    // smallest allowed chord size stops the shrinking earlier.
    QTest::newRow("1200 px: 50 % would be 18 px") << 1200 << false << false;
    QTest::newRow("800 px: 50 % would be 12 px") << 800 << false << true;
    QTest::newRow("800 px, chords over the words") << 800 << true << true;
}

// Fit mode shrinks a page too tall for the page area, but never draws chord names below the
// floor: such a page stays larger and scrolls. The drawn glyphs are measured.
void TestChordSheetPageView::fitKeepsTheChordFloor() {
    QFETCH(int, width);
    QFETCH(bool, inlineChords);
    QFETCH(bool, floorHolds);

    QStringList lines;
    if (inlineChords)
        lines << QStringLiteral("{chords: inline}");
    for (int i = 0; i < 40; ++i) {
        if (inlineChords)
            lines << QStringLiteral("Twin[C]kle twin[G7]kle little [Am]star %1").arg(i);
        else
            lines << QStringLiteral("[C|G/B][Am7][F#m7-5/C#|Bbmaj7/D]")
                  << QStringLiteral("words %1").arg(i);
    }
    const QString markup = lines.join(u'\n');
    const qreal normal = 0.03 * width;
    const qreal areaHeight = 500;
    QList<ChordSheetPage> pages;
    ChordSourceUtil::generateChordList(markup, pages, areaHeight, 0, normal);
    const qreal factor = PageFit::fitFactor(pages[0], width, areaHeight);
    // A factor below 1 proves that the page really was too tall at its normal size. Landing
    // exactly on PageFit::smallest means the bound decided; anything above it means the chord
    // floor did.
    QVERIFY(factor >= PageFit::smallest && factor < 1.0);
    QCOMPARE(factor > PageFit::smallest, floorHolds);

    // The page is drawn at the fitted size, not the default one. It still has to be taller than
    // the area afterwards, otherwise neither limit was what stopped the fitting.
    const auto page = show(markup, width, int(areaHeight), normal * factor);
    QVERIFY(page);
    auto* flickable = page->view->findChild<QQuickItem*>(QStringLiteral("pageFlickable"));
    QVERIFY(flickable->property("contentHeight").toReal() > areaHeight);
    // The capitals of the smallest name, as drawn.
    int smallestSize = 1000;
    qreal smallestCapitals = 1000;
    // Chord rows and chords over the words use different object names. Either kind of page has
    // only some of them, so both are collected and the list is checked not to be empty.
    const QList<QQuickItem*> names = findItems(page->root(), QStringLiteral("chordSlot")) +
                                     findItems(page->root(), QStringLiteral("lyricChord"));
    QVERIFY(!names.isEmpty());
    for (const QQuickItem* slot : names) {
        if (slot->property("text").toString().isEmpty())
            continue;
        const QFont font = slot->property("font").value<QFont>();
        smallestSize = std::min(smallestSize, font.pixelSize());
        smallestCapitals = std::min(smallestCapitals, QFontMetricsF(font).capHeight());
    }
    QVERIFY2(smallestSize >= PageFit::chordFloorPixelSize,
             qPrintable(QString::number(smallestSize)));
    QVERIFY2(smallestCapitals >= 12, qPrintable(QString::number(smallestCapitals)));
    if (floorHolds) {
        // No larger than the floor asks: a step smaller would go below it.
        const qreal smaller = factor - 0.02;
        QList<ChordSheetPage> atSmaller;
        ChordSourceUtil::generateChordList(markup, atSmaller, areaHeight, 0, normal * smaller);
        // Checks the other direction: at a factor 0.02 smaller the smallest chord would drop below
        // the floor, so the fitting did not stop too early.
        QVERIFY(PageFit::smallestChordSize(atSmaller[0], width) < PageFit::chordFloorPixelSize);
    }
}

namespace {

// Every piece of a drawn page that has a place: its scene box, and for texts their size and text.
QString describeDrawing(QQuickItem* root) {
    // Only the items named here are described, so helper items can be added to the QML without
    // changing the stored drawings. Renaming one of these does change them.
    static const QStringList names{QStringLiteral("commentLine"),  QStringLiteral("commentText"),
                                   QStringLiteral("textTable"),    QStringLiteral("textCell"),
                                   QStringLiteral("textCellText"), QStringLiteral("chordTable"),
                                   QStringLiteral("tableLine"),    QStringLiteral("chordCell"),
                                   QStringLiteral("blankCell"),    QStringLiteral("chordSlotArea"),
                                   QStringLiteral("chordSlot")};
    QStringList lines;
    // The lambda calls itself through the variable, which needs a named type; auto could not be
    // used inside its own initialiser. Children are visited even when their parent is not in the
    // list.
    const std::function<void(QQuickItem*)> walk = [&](QQuickItem* item) {
        if (names.contains(item->objectName()) && item->isVisible()) {
            const QRectF r = sceneRect(item);
            // Two fixed decimals hide floating-point noise while still showing a shift of a
            // hundredth of a pixel.
            QString line = QStringLiteral("%1 %2 %3 %4 %5")
                               .arg(item->objectName())
                               .arg(r.x(), 0, 'f', 2)
                               .arg(r.y(), 0, 'f', 2)
                               .arg(r.width(), 0, 'f', 2)
                               .arg(r.height(), 0, 'f', 2);
            if (item->property("font").isValid()) {
                // The text is filled in last, so a percent sign followed by a digit in it cannot
                // be mistaken for a placeholder.
                line += QStringLiteral(" %1px \"%2\"")
                            .arg(item->property("font").value<QFont>().pixelSize())
                            .arg(item->property("text").toString());
            }
            lines.append(line);
        }
        for (QQuickItem* child : item->childItems())
            walk(child);
    };
    walk(root);
    // Scene order, so that the creation order of delegates does not matter.
    std::sort(lines.begin(), lines.end());
    return lines.join(u'\n') + u'\n';
}

// Comments, wrapped Japanese text, short and long names side by side, shrunk and stacked, empty
// slots, a five-part group and a table of more than eight groups.
const QString drawingFixture =
    QStringLiteral("{comment:イントロ 4小節}\n"
                   "[C|G|Am|F][Dm7/G][|||E7][C#m7-5|F#7/A#|Bm7b5/F|Gsus4][][Am]\n"
                   "今日もまた歌を歌おう 明日の朝まで 声が枯れるまで ずっと歌い続けよう\n"
                   "[A|B|C|D|E][F#m7-5/C#||G#7sus4|][C][D][E][F][G][A][B]\n"
                   "{comment:サビ}\n"
                   "\n"
                   "[Bbmaj7|D#dim7|F#m7-5|C#7sus4]\n");

} // namespace

void TestChordSheetPageView::drawnAsBefore_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<qreal>("zoom");
    // The row sizes are 36 px, and 520 * 0.03 * 1.5 = 23.4 px. The width also selects the stored
    // file, so a row with a new width needs a file of its own.
    QTest::newRow("wide") << 1200 << 1.0;
    QTest::newRow("narrow, zoomed") << 520 << 1.5;
}

// The page as the view drew it before its geometry moved out of QML, box for box.
void TestChordSheetPageView::drawnAsBefore() {
    QFETCH(int, width);
    QFETCH(qreal, zoom);

    const auto page = show(drawingFixture, width, 900, 0.03 * width * zoom);
    QVERIFY(page);
    const QString drawn = describeDrawing(page->view.get());

    const QString name = QStringLiteral("page_drawing_%1.txt").arg(width);
    QFile expectedFile(QStringLiteral(VERLUME_TEST_DATA "/") + name);
    const bool opened = expectedFile.open(QIODevice::ReadOnly);
    // The file is read before the check that it opened. A missing one gives an empty text, which
    // differs from the drawing, so the .actual file is still written and the test fails only
    // afterwards.
    const QString expected = QString::fromUtf8(expectedFile.readAll());
    if (drawn != expected) {
        // Left beside the test, to compare line by line.
        QFile actual(name + QStringLiteral(".actual"));
        if (actual.open(QIODevice::WriteOnly))
            actual.write(drawn.toUtf8());
    }
    QVERIFY2(opened, qPrintable(expectedFile.fileName()));
    QCOMPARE(drawn, expected);

    // The paper painter stacks the rows at the heights the view draws them.
    QList<ChordSheetPage> pages;
    ChordSourceUtil::generateChordList(drawingFixture, pages, 900, 0, 0.03 * width * zoom);
    QList<QQuickItem*> rows =
        page->view->findChild<QQuickItem*>(QStringLiteral("pageRows"))->childItems();
    // Children without height are not rows of the page. With them gone and the rest sorted from
    // top to bottom, index i means the same row here and in pages[0].rows; the comparison of sizes
    // below guards that pairing.
    rows.removeIf([](const QQuickItem* row) { return row->height() <= 0; });
    std::sort(rows.begin(), rows.end(),
              [](QQuickItem* a, QQuickItem* b) { return a->y() < b->y(); });
    QCOMPARE(rows.size(), pages[0].rows.size());
    for (qsizetype i = 0; i < rows.size(); ++i) {
        // Measured without any window, from the same markup, width and font size as the drawn
        // page, so a difference means that the view and the geometry disagree about padding,
        // wrapping or fitting.
        const PageGeometry::Row geometry = PageGeometry::row(pages[0].rows[i], width);
        QVERIFY2(near(rows[i]->height(), geometry.height),
                 qPrintable(QStringLiteral("row %1: drawn %2, measured %3")
                                .arg(i)
                                .arg(rows[i]->height())
                                .arg(geometry.height)));
    }
}

// Provides main() with an application object and runs the slots of the class. The moc file has to
// be included below because a class with Q_OBJECT is defined in this source file rather than in a
// header.
QTEST_MAIN(TestChordSheetPageView)
#include "tst_chord_sheet_page_view.moc"
