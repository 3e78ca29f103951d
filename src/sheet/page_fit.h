#pragma once

#include "util/chord_source_util.h"

// How tall a laid-out page is when drawn, and the size at which it fits a page area, measured
// with the page view's own geometry (PageGeometry). Needs a QGuiApplication (fonts).
namespace PageFit {

inline constexpr qreal smallest = 0.5;
inline constexpr qreal largest = 1.0;

// The height of the page's rows drawn `width` wide.
qreal contentHeight(const ChordSheetPage& page, qreal width);

// The page with every font size multiplied by `factor`.
ChordSheetPage scaled(const ChordSheetPage& page, qreal factor);

// The largest factor, between `smallest` and `largest`, at which the page laid out at its
// normal size fits `width` × `height`; `smallest` when even that does not fit.
qreal fitFactor(const ChordSheetPage& normal, qreal width, qreal height);

} // namespace PageFit
