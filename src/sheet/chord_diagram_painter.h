#pragma once

#include "util/chord_voicings.h"

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>

class QPainter;

// One chord diagram: the name on top, the strings upright (lowest at the left, or at the right
// for a left-handed player), the fret lines across, a dot for each fretted note, a bar for a
// barre, "o" and "x" over the open and unplayed strings, and the first fret's number where the
// shape sits up the neck. Drawn the same in the viewer's strip and in the chord boxes on paper.
namespace ChordDiagramPainter {

// How many frets the grid shows: a four-fret span and one to spare.
inline constexpr int shownFrets = 5;

struct Style {
    QColor ink = Qt::black;
    QFont nameFont;
    QFont smallFont;
};

// The size a diagram needs for `strings` strings at a grid spacing of `cell`: width, height.
QSizeF sizeFor(int strings, qreal cell, const Style& style);

// Draws `voicing` (as the chord's hand holds it; mirrored here when `leftHanded`) named `name`
// into `box`. A voicing without frets draws the name over an empty grid: a chord with no
// playable shape still shows where it would be.
void paint(QPainter& painter, const QRectF& box, const QString& name, const Voicing& voicing,
           int strings, bool leftHanded, const Style& style);

} // namespace ChordDiagramPainter
