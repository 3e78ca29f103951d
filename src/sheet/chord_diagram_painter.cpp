/*
 * Measures and draws one chord shape as a grid of strings and frets. sizeFor() turns a wanted grid
 * spacing into a box size, and paint() goes the other way, taking the largest square cell its box
 * allows. Both build on the same font heights and cell shares, so a change to one sum belongs in
 * the other too. paint() settles hand, string count and grid first; the lines, barres, dots and
 * marks are then all placed from that one grid and its first fret.
 */
#include "sheet/chord_diagram_painter.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {

// The grid's first fret: the nut when the shape fits the first frets, else its lowest fret.
int firstShownFret(const Voicing& voicing) {
    // With five frets shown, a shape reaching fret 4 at most starts at the nut and leaves a space
    // free. One on frets 5 to 8 starts at 5, so its top note sits in the fourth space.
    const int highest = voicing.highestFret();
    return highest <= ChordDiagramPainter::shownFrets - 1 ? 1 : voicing.lowestFret();
}

// left and top are the point where the leftmost string meets the top line. Strings have one gap
// fewer than their number: six strings at a cell of 10 make a grid 50 wide, and five frets make it
// 50 high.
struct Grid {
    qreal left = 0;
    qreal top = 0;
    qreal cell = 0;
    int strings = 6;
    qreal width() const { return cell * (strings - 1); }
    qreal height() const { return cell * ChordDiagramPainter::shownFrets; }
};

} // namespace

namespace ChordDiagramPainter {

QSizeF sizeFor(int strings, qreal cell, const Style& style) {
    const qreal nameHeight = QFontMetricsF(style.nameFont).height();
    const qreal small = QFontMetricsF(style.smallFont).height();
    // The fret number at the left, half a cell of room at the right.
    const qreal width = small * 1.6 + cell * (std::max(strings, 2) - 1) + cell * 0.6;
    const qreal height = nameHeight + small + cell * shownFrets + cell * 0.4;
    return {width, height};
}

void paint(QPainter& painter, const QRectF& box, const QString& name, const Voicing& given,
           int strings, bool leftHanded, const Style& style) {
    // Mirrored before anything is placed, so strings, barres and marks below need no left-handed
    // case of their own. The voicing's own string count wins over the argument, which counts for
    // an empty voicing and is then raised to at least 2 so that the grid has a width.
    const Voicing voicing = leftHanded ? given.mirrored() : given;
    strings = voicing.frets.isEmpty() ? std::max(strings, 2) : int(voicing.frets.size());
    const QFontMetricsF nameMetrics(style.nameFont);
    const QFontMetricsF smallMetrics(style.smallFont);
    const qreal numberRoom = smallMetrics.height() * 1.6;
    const qreal markRoom = smallMetrics.height();

    // The grid as large as the box allows, square cells.
    const qreal cellByWidth = (box.width() - numberRoom - 4) / (strings - 1 + 0.6);
    // The reverse of the height in sizeFor(): a box of that height gives back the cell it was
    // worked out from.
    const qreal cellByHeight =
        (box.height() - nameMetrics.height() - markRoom) / (shownFrets + 0.4);
    Grid grid;
    grid.strings = strings;
    // At least 1, so a box too small for the texts still gives a grid of positive size.
    grid.cell = std::max<qreal>(1, std::min(cellByWidth, cellByHeight));
    grid.left =
        box.left() + numberRoom + (box.width() - numberRoom - grid.width() - grid.cell * 0.6) / 2;
    grid.top = box.top() + nameMetrics.height() + markRoom;

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(style.ink);
    painter.setFont(style.nameFont);
    const QString shownName =
        nameMetrics.elidedText(name, Qt::ElideRight, std::max<qreal>(0, box.width()));
    painter.drawText(QRectF(box.left(), box.top(), box.width(), nameMetrics.height()),
                     Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine, shownName);

    const qreal thin = std::max<qreal>(0.5, grid.cell / 16);
    const int first = voicing.frets.isEmpty() ? 1 : firstShownFret(voicing);
    // The nut thick, where the grid starts at the first fret.
    for (int f = 0; f <= shownFrets; ++f) {
        // Lines are centred on their fret. At a cell of 32 a line is 2 thick and the nut 8,
        // reaching 4 above the grid's top.
        const qreal y = grid.top + f * grid.cell;
        const qreal weight = (f == 0 && first == 1) ? thin * 4 : thin;
        painter.fillRect(QRectF(grid.left, y - weight / 2, grid.width(), weight), style.ink);
    }
    for (int s = 0; s < strings; ++s) {
        const qreal x = grid.left + s * grid.cell;
        painter.fillRect(QRectF(x - thin / 2, grid.top, thin, grid.height()), style.ink);
    }
    painter.setFont(style.smallFont);
    if (first > 1) {
        painter.drawText(QRectF(box.left(), grid.top, numberRoom - 2, grid.cell),
                         Qt::AlignRight | Qt::AlignVCenter, QString::number(first));
    }

    const qreal dot = grid.cell * 0.62;
    // The middle of a fret's space, half a cell above its lower line: with the grid starting at
    // fret 5, fret 7 lies 2.5 cells below the top.
    const auto centre = [&](int string, int fret) {
        return QPointF(grid.left + string * grid.cell, grid.top + (fret - first + 0.5) * grid.cell);
    };
    painter.setBrush(style.ink);
    // Mirroring can swap a barre's ends, so they are put in order to keep the width positive. The
    // bar reaches half a dot beyond both outer strings and has a dot's height, so the dots drawn
    // later on the same fret merge into it.
    for (const Voicing::Barre& barre : voicing.barres) {
        const QPointF from = centre(std::min(barre.from, barre.to), barre.fret);
        const QPointF to = centre(std::max(barre.from, barre.to), barre.fret);
        painter.setPen(Qt::NoPen);
        painter.drawRoundedRect(
            QRectF(from.x() - dot / 2, from.y() - dot / 2, to.x() - from.x() + dot, dot), dot / 2,
            dot / 2);
    }
    for (int s = 0; s < voicing.frets.size(); ++s) {
        const int fret = voicing.frets[s];
        const qreal x = grid.left + s * grid.cell;
        // The strip between name and grid, one cell wide and centred on the string. The radius
        // follows the smaller side, so marks of neighbouring strings stay apart.
        const QRectF mark(x - grid.cell / 2, grid.top - markRoom, grid.cell, markRoom);
        const qreal r = std::min(grid.cell, markRoom) * 0.28;
        if (fret < 0) {
            // Lines, not a glyph: the text of a sheet is its words and chords.
            painter.setPen(QPen(style.ink, thin * 1.5));
            const QPointF c = mark.center();
            painter.drawLine(c + QPointF(-r, -r), c + QPointF(r, r));
            painter.drawLine(c + QPointF(-r, r), c + QPointF(r, -r));
        } else if (fret == 0) {
            painter.setPen(QPen(style.ink, thin * 1.5));
            painter.setBrush(Qt::NoBrush);
            painter.drawEllipse(mark.center(), r, r);
            // The ring needed an empty brush; the dots of the strings after it need the solid one
            // back.
            painter.setBrush(style.ink);
        } else {
            painter.setPen(Qt::NoPen);
            painter.drawEllipse(centre(s, fret), dot / 2, dot / 2);
        }
    }
    painter.restore();
}

} // namespace ChordDiagramPainter
