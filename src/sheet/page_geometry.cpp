/*
 * Measures the rows of a chord sheet and places what is drawn in them. row() picks a path by the
 * row's kind: lyric lines and tab blocks go to their own functions, plain text is wrapped to get
 * its height, and chord tables pass through chordColumns, columnWidth and chordCell in that order.
 * rowHeight rounds the result up. The functions keep no state of their own but read the
 * application's font and its metrics, so the same row and width can give other numbers under
 * another font. The methods that use QVariant types wrap the same calculations for QML.
 */
#include "sheet/page_geometry.h"

#include "sheet/chord_cell_fit.h"
#include "sheet/text_lines.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

qreal PageGeometry::baseFontSize(qreal width, qreal zoom) {
    return baseFontFactor * width * zoom;
}

int PageGeometry::pixelSize(qreal size) {
    // lround takes halves away from zero, so 17.5 becomes 18. The floor of 1 is needed because
    // QFont::setPixelSize accepts only sizes above zero, and a tiny width or zoom can round to 0.
    return std::max(1, int(std::lround(size)));
}

QFont PageGeometry::textFont(qreal size, Medium medium) {
    QFont font = QGuiApplication::font();
    font.setPixelSize(pixelSize(size));
    // The flag is added to the strategy the application font already has, so its other preferences
    // stay in force.
    if (medium == Medium::Paper)
        font.setStyleStrategy(QFont::StyleStrategy(font.styleStrategy() | QFont::PreferNoShaping));
    return font;
}

QFont PageGeometry::chordFont(int pixelSize) {
    return ChordCellFitter::chordFont(pixelSize);
}

// Qt Quick's Text rounds its height up to whole units; the lines here follow it.
qreal PageGeometry::defaultLineHeight() {
    return std::ceil(QFontMetricsF(QGuiApplication::font()).height());
}

qreal PageGeometry::columnWidth(qreal width, int columns) {
    columns = std::max(1, columns);
    // A table of n columns has n + 1 upright lines, the outer two included. At width 401 with 4
    // columns this is (401 - 5) / 4 = 99.
    return (width - (columns + 1) * lineWidth) / columns;
}

qreal PageGeometry::wrappedTextHeight(const QString& text, const QFont& font, qreal width) {
    QTextLayout layout(text, font);
    const qreal height = TextLines::wrap(layout, width);
    // An empty text still takes one line.
    return std::ceil(std::max(height, QFontMetricsF(font).height()));
}

int PageGeometry::chordColumns(const ChordSheetRow& source, qreal width) {
    const int laidOut = std::max(1, int(source.cells.size()));
    // Counts up to the last cell that is not blank; blanks between chords stay in the count,
    // because only the row's end can be given up. It stops at 1, so a row of blanks still has a
    // column.
    int chordCells = laidOut;
    while (chordCells > 1 && source.cells[chordCells - 1].blank)
        --chordCells;
    const auto namesKeepTheirSize = [&](int columns) {
        const qreal inner = columnWidth(width, columns) - 2 * cellPadding;
        for (int i = 0; i < chordCells; ++i) {
            const ChordSheetCell& cell = source.cells[i];
            if (cell.blank)
                continue;
            const ChordCellFit fit = ChordCellFitter::fitCell(cell.slotTexts, cell.fontSize, inner);
            // A cell that fits only by stacking its names counts as shrunk too, even when the font
            // size is kept.
            if (fit.stacked || fit.pixelSize < ChordCellFitter::rowPixelSize(cell.fontSize))
                return false;
        }
        return true;
    };
    // The order matters: a row without cells has both counts at 1 and returns here before
    // namesKeepTheirSize would index a cell. A row ending in a chord cell has no blanks to give up
    // and returns as well. Written as !(width > 0), the first test also catches NaN.
    if (!(width > 0) || chordCells == laidOut || namesKeepTheirSize(laidOut))
        return laidOut;
    // Going down one by one gives up as few blank cells as possible. With 8 cells laid out and
    // chords in the first 3, the counts 7, 6 and 5 do not divide 8, 4 is measured, and 3 is left
    // to the fallback below.
    for (int columns = laidOut - 1; columns > chordCells; --columns) {
        if (laidOut % columns == 0 && namesKeepTheirSize(columns))
            return columns;
    }
    // The widest columns the row has, whether or not the names keep their size there.
    return chordCells;
}

int PageGeometry::chordColumnsOf(const QVariantList& cells, qreal width) const {
    ChordSheetRow row;
    row.kind = ChordSheetRow::Kind::ChordTable;
    row.cells.reserve(cells.size());
    for (const QVariant& value : cells) {
        const QVariantMap map = value.toMap();
        ChordSheetCell cell;
        // A map without this key counts as a blank cell, and so puts no demand on the column
        // width.
        cell.blank = map.value(QStringLiteral("blank"), true).toBool();
        cell.slotTexts = map.value(QStringLiteral("slotTexts")).toStringList();
        cell.fontSize = map.value(QStringLiteral("fontSize")).toReal();
        row.cells.append(cell);
    }
    return chordColumns(row, width);
}

// Side by side, the slots spread over the width: the first at the left edge, the last ending at
// the right edge, equal gaps between. Stacked, the names stand one under the other at the left
// edge with a quarter em between their lines, and empty slots take no line.
PageGeometry::ChordCell PageGeometry::chordCell(const QStringList& slotTexts, qreal fontSize,
                                                qreal width) {
    const ChordCellFit fit = ChordCellFitter::fitCell(slotTexts, fontSize, width);
    ChordCell cell;
    cell.pixelSize = fit.pixelSize;
    cell.stacked = fit.stacked;
    const qreal lineHeight = std::ceil(QFontMetricsF(chordFont(fit.pixelSize)).height());
    QList<qreal> widths;
    widths.reserve(slotTexts.size());
    qreal total = 0;
    for (const QString& text : slotTexts) {
        widths.append(text.isEmpty() ? 0 : ChordCellFitter::textWidth(text, fit.pixelSize));
        total += widths.last();
    }
    const qsizetype gaps = std::max<qsizetype>(0, slotTexts.size() - 1);
    // Names 30 and 20 wide in a width of 100 get a gap of 50, so the second starts at 80 and ends
    // at 100. Names wider than the area together get 0, not a negative gap that would make them
    // overlap.
    const qreal gap = gaps == 0 ? 0 : std::max<qreal>(0, (width - total) / gaps);
    const qreal lineGap = ChordCellFitter::minimumGapEm * fit.pixelSize;

    qreal x = 0;
    qreal y = 0;
    // Summed apart from y, which also counts a gap after the last name: two lines of 20 with a
    // line gap of 4 give 44 here, while y reaches 48.
    qreal stackHeight = 0;
    for (qsizetype i = 0; i < slotTexts.size(); ++i) {
        // Empty slots get a place too, so places[i] belongs to slotTexts[i]. cellLayout hands out
        // positions without their texts, which makes this order the only link between them.
        cell.places.append({slotTexts[i], QRectF(cell.stacked ? 0 : x, cell.stacked ? y : 0,
                                                 widths[i], lineHeight)});
        x += widths[i] + gap;
        if (widths[i] > 0) {
            stackHeight += (stackHeight > 0 ? lineGap : 0) + lineHeight;
            y += lineHeight + lineGap;
        }
    }
    cell.namesHeight = cell.stacked ? stackHeight : (slotTexts.isEmpty() ? 0 : lineHeight);
    return cell;
}

PageGeometry::Row PageGeometry::row(const ChordSheetRow& source, qreal width, Medium medium) {
    Row result;
    result.pixelSize = pixelSize(source.fontSize);
    switch (source.kind) {
    case ChordSheetRow::Kind::LyricLine:
        // lyricRow and tabRow build the whole Row, so the pixelSize set above does not reach their
        // result.
        return lyricRow(source, width, medium);
    case ChordSheetRow::Kind::TabBlock:
        return tabRow(source, width);
    case ChordSheetRow::Kind::SongInfo:
    case ChordSheetRow::Kind::Comment: {
        const qreal textHeight =
            wrappedTextHeight(source.text, textFont(source.fontSize, medium), width);
        result.textBox = QRectF(0, commentMargin, width, textHeight);
        result.height = textHeight + 2 * commentMargin;
        return result;
    }
    case ChordSheetRow::Kind::TextTable: {
        // Each side loses a line and a padding: a width of 400 leaves 400 - 2 - 10 = 388 for the
        // text, which starts at 6.
        const qreal textWidth = width - 2 * lineWidth - 2 * cellPadding;
        const qreal textHeight =
            wrappedTextHeight(source.text, textFont(source.fontSize, medium), textWidth);
        result.columnWidth = width - 2 * lineWidth;
        result.textBox =
            QRectF(lineWidth + cellPadding, lineWidth + cellPadding, textWidth, textHeight);
        result.height = textHeight + 2 * cellPadding + 2 * lineWidth;
        return result;
    }
    case ChordSheetRow::Kind::ChordTable:
        break;
    }
    const int columns = chordColumns(source, width);
    result.columnWidth = columnWidth(width, columns);
    qreal tallest = 0;
    // Cells past the column count are trailing blanks that chordColumns gave up; it does not go
    // below the count that reaches the last chord cell.
    for (qsizetype i = 0; i < source.cells.size() && i < columns; ++i) {
        const ChordSheetCell& from = source.cells[i];
        Cell cell;
        cell.blank = from.blank;
        qreal height = defaultLineHeight() + 2 * cellPadding;
        if (!from.blank) {
            cell.chords =
                chordCell(from.slotTexts, from.fontSize, result.columnWidth - 2 * cellPadding);
            height = cell.chords.namesHeight + 2 * cellPadding;
        }
        // With columns 99 wide the cells start at 1, 101, 201 and so on. The top stays 0 for now,
        // since centring needs the tallest cell, known only after this loop.
        cell.box =
            QRectF(lineWidth + i * (result.columnWidth + lineWidth), 0, result.columnWidth, height);
        tallest = std::max(tallest, height);
        result.cells.append(cell);
    }
    // Every cell is centred in the row, which is as tall as its tallest cell.
    for (Cell& cell : result.cells)
        cell.box.moveTop(lineWidth + (tallest - cell.box.height()) / 2);
    result.height = tallest + 2 * lineWidth;
    return result;
}

qreal PageGeometry::rowHeight(const ChordSheetRow& source, qreal width) {
    return std::ceil(row(source, width).height);
}

QVariantMap PageGeometry::cellLayout(const QStringList& slotTexts, qreal fontSize,
                                     qreal width) const {
    const ChordCell cell = chordCell(slotTexts, fontSize, width);
    QVariantList places;
    places.reserve(cell.places.size());
    for (const Slot& slot : cell.places) {
        places.append(
            QVariantMap{{QStringLiteral("x"), slot.box.x()}, {QStringLiteral("y"), slot.box.y()}});
    }
    return {
        {QStringLiteral("pixelSize"), cell.pixelSize},
        {QStringLiteral("stacked"), cell.stacked},
        {QStringLiteral("height"), cell.namesHeight},
        {QStringLiteral("places"), places},
    };
}
