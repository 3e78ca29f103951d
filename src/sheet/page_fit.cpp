#include "sheet/page_fit.h"

#include "sheet/page_geometry.h"

#include <algorithm>

namespace PageFit {

qreal contentHeight(const ChordSheetPage& page, qreal width) {
    qreal height = 0;
    for (const ChordSheetRow& row : page.rows)
        height += PageGeometry::rowHeight(row, width);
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

int smallestChordSize(const ChordSheetPage& page, qreal width) {
    int smallestSize = 0;
    const auto keep = [&](int size) {
        if (smallestSize == 0 || size < smallestSize)
            smallestSize = size;
    };
    for (const ChordSheetRow& row : page.rows) {
        if (row.kind == ChordSheetRow::Kind::ChordTable) {
            for (const PageGeometry::Cell& cell : PageGeometry::row(row, width).cells) {
                if (!cell.blank)
                    keep(cell.chords.pixelSize);
            }
        } else if (row.kind == ChordSheetRow::Kind::LyricLine) {
            // The chords over the words; a line of only annotations has none to read.
            if (std::any_of(row.chords.cbegin(), row.chords.cend(),
                            [](const ChordSheetChord& chord) { return !chord.annotation; }))
                keep(PageGeometry::row(row, width).chordPixelSize);
        }
    }
    return smallestSize;
}

namespace {

// The largest factor in [low, high] for which `holds` is true, given that it holds at low and
// not at high and grows no less true with the factor. Sizes go in whole-pixel font steps:
// halving the interval a dozen times is finer than one step.
template <typename Holds> qreal lastHolding(qreal low, qreal high, Holds holds) {
    for (int round = 0; round < 12; ++round) {
        const qreal middle = (low + high) / 2;
        (holds(middle) ? low : high) = middle;
    }
    return low;
}

} // namespace

qreal fitFactor(const ChordSheetPage& normal, qreal width, qreal height) {
    const auto fits = [&](qreal factor) {
        return contentHeight(scaled(normal, factor), width) <= height;
    };
    const auto belowFloor = [&](qreal factor) {
        const int size = smallestChordSize(scaled(normal, factor), width);
        return size > 0 && size < chordFloorPixelSize;
    };
    // The smallest factor whose chords keep to the floor: one search step above the last that
    // goes below it.
    qreal lowest = smallest;
    if (belowFloor(smallest)) {
        lowest = largest;
        if (!belowFloor(largest)) {
            const qreal step = (largest - smallest) / 4096;
            const qreal above =
                std::min(largest, lastHolding(smallest, largest, belowFloor) + step);
            if (!belowFloor(above))
                lowest = above;
        }
    }
    if (fits(largest))
        return largest;
    if (!fits(lowest))
        return lowest;
    return lastHolding(lowest, largest, fits);
}

} // namespace PageFit
