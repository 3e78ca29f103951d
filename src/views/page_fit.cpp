#include "views/page_fit.h"

#include "widgets/chord_cell_fit.h"

#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>
#include <cmath>

namespace {

// The drawing's constants: ChordSheetPageView.qml.
constexpr qreal lineWidth = 1;
constexpr qreal cellPadding = 5;
constexpr qreal commentMargin = 5;

// Qt Quick takes whole pixel sizes.
int pixelSize(qreal size) {
    return std::max(1, int(std::lround(size)));
}

QFont textFont(qreal size) {
    QFont font = QGuiApplication::font();
    font.setPixelSize(pixelSize(size));
    return font;
}

// A Text wrapping at `width`, as Text.Wrap does; an empty text still takes one line.
qreal textHeight(const QString& text, const QFont& font, qreal width) {
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    qreal height = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(std::max<qreal>(1, width));
        height += line.height();
    }
    layout.endLayout();
    return std::max(height, QFontMetricsF(font).height());
}

// A chord cell is as tall as its names, at the size and in the arrangement the cell's fit gives
// them: side by side one line, stacked one line a name with a quarter em between.
qreal cellHeight(const ChordSheetCell& cell, qreal slotWidth) {
    if (cell.blank)
        return QFontMetricsF(QGuiApplication::font()).height();
    const ChordCellFit fit = ChordCellFitter::fitCell(cell.slotTexts, cell.fontSize, slotWidth);
    const qreal line = QFontMetricsF(ChordCellFitter::chordFont(fit.pixelSize)).height();
    if (!fit.stacked)
        return line;
    const auto names = std::count_if(cell.slotTexts.cbegin(), cell.slotTexts.cend(),
                                     [](const QString& text) { return !text.isEmpty(); });
    if (names == 0)
        return line;
    return names * line + (names - 1) * ChordCellFitter::minimumGapEm * fit.pixelSize;
}

qreal rowHeight(const ChordSheetRow& row, qreal width) {
    switch (row.kind) {
    case ChordSheetRow::Kind::Comment:
        return textHeight(row.text, textFont(row.fontSize), width) + 2 * commentMargin;
    case ChordSheetRow::Kind::TextTable:
        return textHeight(row.text, textFont(row.fontSize),
                          width - 2 * lineWidth - 2 * cellPadding) +
               2 * cellPadding + 2 * lineWidth;
    case ChordSheetRow::Kind::ChordTable:
        break;
    }
    const int columns = std::max(1, int(row.columnCount()));
    const qreal columnWidth = (width - (columns + 1) * lineWidth) / columns;
    qreal tallest = 0;
    for (const ChordSheetCell& cell : row.cells) {
        tallest =
            std::max(tallest, cellHeight(cell, columnWidth - 2 * cellPadding) + 2 * cellPadding);
    }
    return tallest + 2 * lineWidth;
}

} // namespace

namespace PageFit {

qreal contentHeight(const ChordSheetPage& page, qreal width) {
    qreal height = 0;
    for (const ChordSheetRow& row : page.rows)
        height += std::ceil(rowHeight(row, width));
    return height;
}

ChordSheetPage scaled(const ChordSheetPage& page, qreal factor) {
    ChordSheetPage result = page;
    for (ChordSheetRow& row : result.rows) {
        row.fontSize *= factor;
        for (ChordSheetCell& cell : row.cells)
            cell.fontSize *= factor;
    }
    return result;
}

qreal fitFactor(const ChordSheetPage& normal, qreal width, qreal height) {
    const auto fits = [&](qreal factor) {
        return contentHeight(scaled(normal, factor), width) <= height;
    };
    if (fits(largest))
        return largest;
    if (!fits(smallest))
        return smallest;
    // Heights grow with the size, in whole-pixel font steps: halving the interval a dozen times
    // is finer than one step.
    qreal low = smallest;
    qreal high = largest;
    for (int round = 0; round < 12; ++round) {
        const qreal middle = (low + high) / 2;
        (fits(middle) ? low : high) = middle;
    }
    return low;
}

} // namespace PageFit
