#pragma once

#include "util/chord_source_util.h"

// How tall a laid-out page is when drawn, and the size at which it fits a page area, measured
// with the page view's own geometry (PageGeometry). Needs a QGuiApplication (fonts).
namespace PageFit {

inline constexpr qreal smallest = 0.5;
inline constexpr qreal largest = 1.0;
// The smallest chord names fit mode draws, in pixels of the chord font (capitals of about
// 13 px): names read from a music stand, where the words can be smaller. A page whose names
// would go below it is drawn larger and scrolls.
inline constexpr int chordFloorPixelSize = 18;

// The height of the page's rows drawn `width` wide.
qreal contentHeight(const ChordSheetPage& page, qreal width);

// The page with every font size multiplied by `factor`.
ChordSheetPage scaled(const ChordSheetPage& page, qreal factor);

// The pixel size of the smallest chord name drawn on the page `width` wide; 0 without chords.
int smallestChordSize(const ChordSheetPage& page, qreal width);

// The largest factor, between `smallest` and `largest`, at which the page laid out at its
// normal size fits `width` × `height`, but never one at which a chord name is drawn below
// `chordFloorPixelSize` (unless it is that small even at `largest`): the smallest such factor
// when the page does not fit.
qreal fitFactor(const ChordSheetPage& normal, qreal width, qreal height);

} // namespace PageFit
