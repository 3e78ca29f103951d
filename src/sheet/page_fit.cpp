#include "sheet/page_fit.h"

#include "widgets/page_geometry.h"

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
