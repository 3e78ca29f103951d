#include "sheet/chord_cell_fit.h"

#include "sheet/text_lines.h"

#include <QHash>
#include <QPair>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace {

// A hair of tolerance so that a fit decided here is not undone by rounding in the scene.
constexpr qreal slack = 0.01;

struct Measured {
    QList<qreal> widths;
    qreal total = 0;
    qreal widest = 0;
};

Measured measure(const QStringList& slotTexts, int pixelSize) {
    Measured m;
    m.widths.reserve(slotTexts.size());
    for (const QString& text : slotTexts) {
        const qreal w = text.isEmpty() ? 0 : ChordCellFitter::textWidth(text, pixelSize);
        m.widths.append(w);
        m.total += w;
        m.widest = std::max(m.widest, w);
    }
    return m;
}

// The fewest slot steps between two neighbouring names (2 for "C||G"), 0 with fewer than two.
qsizetype closestNames(const QStringList& slotTexts) {
    qsizetype closest = 0;
    qsizetype previous = -1;
    for (qsizetype i = 0; i < slotTexts.size(); ++i) {
        if (slotTexts[i].isEmpty())
            continue;
        if (previous >= 0 && (closest == 0 || i - previous < closest))
            closest = i - previous;
        previous = i;
    }
    return closest;
}

// Side by side the slots share the free width in equal gaps, so two names `steps` slots apart
// stand `steps` gaps apart.
bool fitsSideBySide(const QStringList& slotTexts, qsizetype steps, int pixelSize, qreal width) {
    const Measured m = measure(slotTexts, pixelSize);
    if (m.total > width + slack)
        return false;
    if (steps == 0)
        return true;
    const qreal gap = (width - m.total) / qreal(slotTexts.size() - 1);
    return steps * gap + slack >= ChordCellFitter::minimumGapEm * pixelSize;
}

bool fitsStacked(const QStringList& slotTexts, int pixelSize, qreal width) {
    return measure(slotTexts, pixelSize).widest <= width + slack;
}

} // namespace

QFont ChordCellFitter::chordFont(int pixelSize) {
    QFont font(QStringLiteral("chords"));
    font.setWeight(QFont::Bold);
    font.setPixelSize(std::max(1, pixelSize));
    return font;
}

qreal ChordCellFitter::textWidth(const QString& text, int pixelSize) {
    // A fit tries a name at many sizes and a page fit lays out each page many times: the same
    // few names and sizes come back again and again. Kept per thread (the paper painter may run
    // off the window's thread) and forgotten when it grows large, e.g. after a font change.
    static thread_local QHash<QPair<QString, int>, qreal> measured;
    const QPair<QString, int> key(text, pixelSize);
    if (const auto found = measured.constFind(key); found != measured.constEnd())
        return found.value();
    if (measured.size() > 8192)
        measured.clear();
    // Qt Quick lays text out with design metrics (unhinted advances); measure the same way.
    QTextLayout layout(text, chordFont(pixelSize));
    const qreal width = TextLines::oneLine(layout);
    measured.insert(key, width);
    return width;
}

int ChordCellFitter::rowPixelSize(qreal rowFontSize) {
    return std::max(1, int(std::lround(rowFontSize)));
}

int ChordCellFitter::floorPixelSize(int rowPixelSize) {
    // Rounded up: the cell never goes below the share.
    return std::max(1, int(std::ceil(smallestShare * rowPixelSize - 1e-9)));
}

ChordCellFit ChordCellFitter::fitCell(const QStringList& slotTexts, qreal rowFontSize,
                                      qreal width) {
    const int rowSize = rowPixelSize(rowFontSize);
    // Not laid out yet: nothing to fit into.
    if (!(width > 0))
        return {rowSize, false};

    const qsizetype steps = closestNames(slotTexts);
    if (fitsSideBySide(slotTexts, steps, rowSize, width))
        return {rowSize, false};

    // Widths grow in proportion to the size, so the row size's widths tell roughly where the
    // fit lies; a few steps down from just above that settle it.
    const Measured atRow = measure(slotTexts, rowSize);
    const auto startNear = [&](qreal estimate, int ceiling) {
        return std::min(ceiling, int(std::floor(estimate)) + 2);
    };

    const int floorSize = floorPixelSize(rowSize);
    if (atRow.total > 0) {
        qreal estimate = width * rowSize / atRow.total;
        if (steps > 0) {
            const qreal gaps = qreal(slotTexts.size() - 1);
            estimate =
                std::min(estimate, steps * width / gaps /
                                       (steps * atRow.total / (rowSize * gaps) + minimumGapEm));
        }
        for (int size = startNear(estimate, rowSize - 1); size >= floorSize; --size) {
            if (fitsSideBySide(slotTexts, steps, size, width))
                return {size, false};
        }
    }

    // One name under the other, each with the whole width. A lone name has nothing to be
    // stacked from, so it keeps its place and only shrinks. A name too wide for the cell even at
    // the floor size shrinks further rather than run into the next cell.
    const bool stacked = steps > 0;
    const qreal estimate = atRow.widest > 0 ? width * rowSize / atRow.widest : rowSize;
    for (int size = startNear(estimate, rowSize); size > 1; --size) {
        if (fitsStacked(slotTexts, size, width))
            return {size, stacked};
    }
    return {1, stacked};
}

QVariantMap ChordCellFitter::fit(const QStringList& slotTexts, qreal rowFontSize,
                                 qreal width) const {
    const ChordCellFit result = fitCell(slotTexts, rowFontSize, width);
    return {
        {QStringLiteral("pixelSize"), result.pixelSize},
        {QStringLiteral("stacked"), result.stacked},
    };
}
