#include "ui_fixture.h"

#include "app/ui_helpers.h"
#include "util/chord_source_util.h"
#include "widgets/chord_sheet_page_model.h"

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
#include <functional>
#include <memory>

Q_IMPORT_QML_PLUGIN(VerlumePlugin)

namespace {

// Items in scene order: top to bottom, then left to right.
QList<QQuickItem*> findItems(QQuickItem* root, const QString& objectName) {
    QList<QQuickItem*> found = findAll(root, objectName);
    std::stable_sort(found.begin(), found.end(), [](QQuickItem* a, QQuickItem* b) {
        const QPointF pa = a->mapToScene({0, 0});
        const QPointF pb = b->mapToScene({0, 0});
        return pa.y() != pb.y() ? pa.y() < pb.y() : pa.x() < pb.x();
    });
    return found;
}

QRectF sceneRect(const QQuickItem* item) {
    return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
}

bool near(qreal a, qreal b) {
    return qAbs(a - b) < 0.01;
}

// 0x1F000000 drawn over white.
bool isLineGrey(QRgb pixel) {
    return qAbs(qRed(pixel) - 224) <= 1 && qAbs(qGreen(pixel) - 224) <= 1 &&
           qAbs(qBlue(pixel) - 224) <= 1;
}

} // namespace

class TestChordSheetPageView : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void slotsSpreadAcrossCell_data();
    void slotsSpreadAcrossCell();
    void columnsAreEqualAndSpanWidth_data();
    void columnsAreEqualAndSpanWidth();
    void blankCellFillsOnlyItsOwnBox();
    void rowsStackFromTopAndTextWraps();
    void scrollsOnlyWhenTaller();

private:
    // A page of markup drawn in a white window of the given size, laid out as the viewers do.
    struct PageWindow {
        QQuickWindow window;
        std::unique_ptr<QQuickItem> view;
        QQuickItem* root() const { return window.contentItem(); }
    };
    std::unique_ptr<PageWindow> show(const QString& markup, int width, int height,
                                     qreal baseFontSize = -1);

    QQmlEngine m_engine;
};

void TestChordSheetPageView::initTestCase() {
    QQuickStyle::setStyle(QStringLiteral("Material"));
    UiSetup::prepareEngine(m_engine);
    UiSetup::installFonts();
}

std::unique_ptr<TestChordSheetPageView::PageWindow>
TestChordSheetPageView::show(const QString& markup, int width, int height, qreal baseFontSize) {
    QList<ChordSheetPage> pages;
    ChordSourceUtil::generateChordList(markup, pages, height, 0,
                                       baseFontSize > 0 ? baseFontSize : 0.03 * width);
    if (pages.size() != 1)
        return {};

    QQmlComponent component(&m_engine);
    component.setData("import Verlume\nChordSheetPageView {}", QUrl());
    if (component.isError()) {
        qWarning() << component.errors();
        return {};
    }
    auto page = std::make_unique<PageWindow>();
    page->view.reset(qobject_cast<QQuickItem*>(
        component.createWithInitialProperties({{QStringLiteral("page"), pageForQml(pages[0])}})));
    if (!page->view) {
        qWarning() << component.errorString();
        return {};
    }
    page->window.setColor(Qt::white);
    page->window.resize(width, height);
    page->view->setParentItem(page->window.contentItem());
    page->view->setSize(QSizeF(width, height));
    page->window.show();
    if (!QTest::qWaitForWindowExposed(&page->window))
        return {};
    // Grabbing renders a frame, so positioners and text layout are settled afterwards.
    page->window.grabWindow();
    return page;
}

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
    QTest::newRow("too wide for the cell") << "[F#m7|C#m7|G#m7|D#m7]" << 800 << full << true;
}

void TestChordSheetPageView::slotsSpreadAcrossCell() {
    QFETCH(QString, group);
    QFETCH(int, width);
    QFETCH(QList<bool>, emptySlots);
    QFETCH(bool, shrunk);

    const auto page = show(group, width, 400);
    QVERIFY(page);
    const QList<QQuickItem*> cells = findItems(page->root(), QStringLiteral("chordCell"));
    QCOMPARE(cells.size(), 1);
    const QList<QQuickItem*> slotItems = findItems(cells[0], QStringLiteral("chordSlot"));
    QCOMPARE(slotItems.size(), emptySlots.size());

    QList<QRectF> rects;
    qreal textWidth = 0;
    for (qsizetype i = 0; i < slotItems.size(); ++i) {
        const QQuickItem* slot = slotItems[i];
        QCOMPARE(slot->property("text").toString().isEmpty(), emptySlots[i]);
        QCOMPARE(slot->property("font").value<QFont>().family(), QStringLiteral("chords"));
        if (emptySlots[i])
            QCOMPARE(slot->width(), 0.0);
        rects.append(sceneRect(slot));
        textWidth += rects.last().width();
    }
    // Zero-width slots tie on position, so order them by their place in the cell.
    for (qsizetype i = 1; i < rects.size(); ++i)
        QVERIFY(rects[i].left() >= rects[i - 1].left());

    const QRectF padded = sceneRect(cells[0]).adjusted(5, 5, -5, -5);
    QVERIFY(near(rects.first().left(), padded.left()));
    QVERIFY2(near(rects.last().right(), padded.right()),
             qPrintable(QStringLiteral("last slot ends at %1, padded area at %2")
                            .arg(rects.last().right())
                            .arg(padded.right())));
    const qreal gap = (padded.width() - textWidth) / (rects.size() - 1);
    // Chords too wide for the cell are drawn smaller, still apart from each other.
    QVERIFY(gap > 0.5);
    QCOMPARE(rects[0].width() < slotItems[0]->width() - 0.01, shrunk);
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

    QTest::newRow("two groups") << "Intro: [C][G] la" << 1200 << 2 << 6;
    QTest::newRow("two groups, odd width") << "[C][G]" << 803 << 2 << 6;
    QTest::newRow("eight groups") << "[C][D][E][F][G][A][B][C]" << 1000 << 8 << 0;
    QTest::newRow("nine groups") << "[C][D][E][F][G][A][B][C][D]" << 1000 << 9 << 0;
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
    QCOMPARE(columns.last().right(), qreal(width - 1));
}

void TestChordSheetPageView::blankCellFillsOnlyItsOwnBox() {
    // A large chord font makes the row taller than the blank cells.
    const auto page = show(QStringLiteral("[C]"), 800, 300, 48);
    QVERIFY(page);
    const QList<QQuickItem*> chords = findItems(page->root(), QStringLiteral("chordCell"));
    const QList<QQuickItem*> blanks = findItems(page->root(), QStringLiteral("blankCell"));
    QCOMPARE(chords.size(), 1);
    QCOMPARE(blanks.size(), 7);

    const QRectF chord = sceneRect(chords[0]);
    const QRectF blank = sceneRect(blanks[0]);
    // The blank box holds an empty text at the default size, whatever the chord size.
    const qreal defaultLine = QFontMetricsF(QGuiApplication::font()).height();
    QVERIFY2(qAbs(blank.height() - (defaultLine + 10)) <= 2,
             qPrintable(QStringLiteral("blank cell %1 high").arg(blank.height())));
    QVERIFY(blank.height() < chord.height());
    QCOMPARE(blank.center().y(), chord.center().y());

    const QImage image = page->window.grabWindow();
    const int x = qRound(blank.center().x());
    auto at = [&](qreal y) { return image.pixel(x, qRound(y)); };
    QVERIFY(isLineGrey(at(blank.center().y())));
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
    const QString longLine = QStringLiteral("ずっと遠くまで続く道を歩いてゆく ").repeated(8);
    const auto page = show(QStringLiteral("{comment:Verse 1}\n[C|G]\n") + longLine +
                               QStringLiteral("\n{comment:") + longLine + QStringLiteral("}\n"),
                           800, 2000);
    QVERIFY(page);

    const QList<QQuickItem*> rows =
        page->view->findChild<QQuickItem*>(QStringLiteral("pageRows"))->childItems();
    QList<QQuickItem*> shown;
    for (QQuickItem* row : rows) {
        if (row->height() > 0)
            shown.append(row);
    }
    QCOMPARE(shown.size(), 5);
    std::sort(shown.begin(), shown.end(),
              [](QQuickItem* a, QQuickItem* b) { return a->y() < b->y(); });
    QCOMPARE(shown.first()->y(), 0.0);
    for (qsizetype i = 1; i < shown.size(); ++i)
        QCOMPARE(shown[i]->y(), shown[i - 1]->y() + shown[i - 1]->height());

    const QList<QQuickItem*> comments = findItems(page->root(), QStringLiteral("commentText"));
    QCOMPARE(comments.size(), 2);
    QCOMPARE(comments[0]->property("text").toString(), QStringLiteral("Verse 1"));
    QCOMPARE(comments[0]->y(), 5.0);
    QCOMPARE(comments[0]->parentItem()->height(), comments[0]->height() + 10);
    QCOMPARE(comments[0]->property("font").value<QFont>().pixelSize(), qRound(0.8 * 0.03 * 800));
    QCOMPARE(comments[1]->width(), 800.0);
    QVERIFY(comments[1]->property("lineCount").toInt() > 1);

    const QList<QQuickItem*> texts = findItems(page->root(), QStringLiteral("textCellText"));
    QCOMPARE(texts.size(), 2);
    const QQuickItem* text = texts[0];
    QCOMPARE(text->property("text").toString(), longLine);
    QVERIFY(text->property("lineCount").toInt() > 1);
    QCOMPARE(sceneRect(text), sceneRect(text->parentItem()).adjusted(5, 5, -5, -5));
    QCOMPARE(sceneRect(text->parentItem()),
             QRectF(1, sceneRect(text->parentItem()).top(), 798, text->height() + 10));
    // The empty last line is still a text table row.
    QCOMPARE(texts[1]->property("text").toString(), QString());
}

void TestChordSheetPageView::scrollsOnlyWhenTaller() {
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
    QWheelEvent wheel(centre, tall->window.mapToGlobal(centre), QPoint(), QPoint(0, -360),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QGuiApplication::sendEvent(&tall->window, &wheel);
    QTRY_VERIFY(flickable->property("contentY").toReal() > 0);

    const auto shortPage = show(QStringLiteral("[C]\nla la"), 600, 300);
    QVERIFY(shortPage);
    auto* still = shortPage->view->findChild<QQuickItem*>(QStringLiteral("pageFlickable"));
    QVERIFY(still);
    QVERIFY(still->property("contentHeight").toReal() < 300);
    QVERIFY(!still->property("interactive").toBool());
}

QTEST_MAIN(TestChordSheetPageView)
#include "tst_chord_sheet_page_view.moc"
