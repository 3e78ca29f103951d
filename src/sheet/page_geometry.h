#pragma once

#include "util/chord_source_util.h"

#include <QFont>
#include <QList>
#include <QObject>
#include <QQmlEngine>
#include <QRectF>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

// Where everything of a laid-out chord sheet page goes at a given width: font sizes, row
// heights, column widths and the places of the chord names in a cell. The screen's page view
// (sheet/ChordSheetPageView.qml), the fit measure and the paper painter all take their
// geometry from here, so a sheet on paper is drawn like a page on screen.
//
// Lengths are in the drawing's units: logical pixels on screen, points on paper.
class PageGeometry : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(qreal lineWidth READ lineWidthValue CONSTANT)
    Q_PROPERTY(qreal cellPadding READ cellPaddingValue CONSTANT)
    Q_PROPERTY(qreal commentMargin READ commentMarginValue CONSTANT)

public:
    static constexpr qreal lineWidth = 1;
    static constexpr qreal cellPadding = 5;
    static constexpr qreal commentMargin = 5;
    // The normal size of a sheet's text as a share of the width it is drawn at.
    static constexpr qreal baseFontFactor = 0.03;

    // One chord name of a cell, relative to the cell's padded area. Empty slots have no width
    // but keep their place side by side.
    struct Slot {
        QString text;
        QRectF box;
    };
    struct ChordCell {
        int pixelSize = 1;
        bool stacked = false;
        QList<Slot> places;
        // Height of the names: the tallest side by side, all of them stacked.
        qreal namesHeight = 0;
    };
    // A cell of a chord table, relative to its row.
    struct Cell {
        bool blank = true;
        QRectF box;
        ChordCell chords;
    };
    // One row relative to its own top; `height` is what the row takes on the page.
    // A text drawn on one line at a place of its row: a run of a lyric line's words, a chord
    // over them, a line of a tab block.
    struct Placed {
        QString text;
        QRectF box;
        // A lyric line's annotation ("[*Riff]"), drawn in the text face.
        bool annotation = false;
        // Where it comes from: a run's first character in the row's text, a chord's place in the
        // row's chords, a tab line's number.
        qsizetype index = 0;
    };
    struct Row {
        qreal height = 0;
        // Where a comment's, the song information's or a text table's text is laid out.
        QRectF textBox;
        int pixelSize = 1;
        QList<Cell> cells;
        qreal columnWidth = 0;
        // Lyric lines: the words in runs (split where a chord pushes them apart) and the chords
        // over them, at `chordPixelSize`. Tab blocks: one run per line, at `pixelSize`.
        QList<Placed> runs;
        QList<Placed> chords;
        int chordPixelSize = 1;
    };

    using QObject::QObject;

    qreal lineWidthValue() const { return lineWidth; }
    qreal cellPaddingValue() const { return cellPadding; }
    qreal commentMarginValue() const { return commentMargin; }

    // The normal text size of a sheet drawn `width` wide, times the reader's zoom.
    static qreal baseFontSize(qreal width, qreal zoom = 1.0);
    // Text is drawn at whole pixel sizes.
    static int pixelSize(qreal size);
    // The sheet's text font (the application's) at a size. On paper, text is set without
    // ligatures or substituted glyphs, so that every glyph in the file reads back as the
    // characters typed ("fi", not "ﬁ").
    enum class Medium { Screen, Paper };
    static QFont textFont(qreal size, Medium medium = Medium::Screen);
    // The chord names' font, bold in the "chords" face.
    static QFont chordFont(int pixelSize);
    // Height of the default text line, which sets a blank cell's height.
    static qreal defaultLineHeight();
    // Width of each of `columns` equal columns between the lines of a table `width` wide.
    static qreal columnWidth(qreal width, int columns);
    // Height of `text` wrapped at `width` as a Text with Text.Wrap lays it out.
    static qreal wrappedTextHeight(const QString& text, const QFont& font, qreal width);

    // How many columns a chord table is drawn with at `width`: as laid out, unless a cell's
    // names would have to shrink there. Then the blank cells at the row's end give up their
    // room, first down to a column count that divides the laid-out one (so that the row's lines
    // still meet those of its neighbours), at most down to the chord cells alone.
    static int chordColumns(const ChordSheetRow& row, qreal width);
    // The names of a chord cell whose padded area is `width` wide.
    static ChordCell chordCell(const QStringList& slotTexts, qreal fontSize, qreal width);
    // A tab block's face: monospaced, with Japanese in the same cell width.
    static QFont tabFont(int pixelSize);
    // The least room between two chords of a lyric line.
    static qreal chordGap(int chordPixelSize);
    // The rows of the song model that are not tables, `width` wide.
    static Row lyricRow(const ChordSheetRow& row, qreal width, Medium medium);
    static Row tabRow(const ChordSheetRow& row, qreal width);

    // A row drawn `width` wide.
    static Row row(const ChordSheetRow& row, qreal width, Medium medium = Medium::Screen);
    // What the row takes on the page, rounded up to whole units as the view stacks them.
    static qreal rowHeight(const ChordSheetRow& row, qreal width);

    // chordCell for QML: { pixelSize, stacked, height, places: [{ x, y }] }.
    Q_INVOKABLE QVariantMap cellLayout(const QStringList& slotTexts, qreal fontSize,
                                       qreal width) const;
    // A lyric line or tab block for QML, given its row map (pagesForQml):
    //   { height, pixelSize, chordPixelSize, runs: [{ x, y, text }],
    //     chords: [{ x, y, text, annotation }] }
    Q_INVOKABLE QVariantMap placedRow(const QVariantMap& row, qreal width) const;
    // Where each row of a page starts, `width` wide, and where the last one ends: one more
    // number than the page has rows. Given the page's map.
    Q_INVOKABLE QVariantList rowTopsOf(const QVariantMap& page, qreal width) const;
    // chordColumns for QML, from the cells of a row as the page view holds them.
    Q_INVOKABLE int chordColumnsOf(const QVariantList& cells, qreal width) const;
    Q_INVOKABLE qreal columnWidthOf(qreal width, int columns) const {
        return columnWidth(width, columns);
    }
    Q_INVOKABLE int pixelSizeOf(qreal size) const { return pixelSize(size); }
};
