#pragma once

#include <QFont>
#include <QObject>
#include <QQmlEngine>
#include <QStringList>
#include <QVariantMap>

// How the chord names of one cell are drawn so that no two of them touch: side by side at the
// row's size where they fit with at least a quarter em between neighbours, else side by side at
// the largest size down to 60 % of the row's that fits, else one name per line.
struct ChordCellFit {
    // Pixel size of the cell's chord font.
    int pixelSize = 0;
    // One name under the other, each starting at the cell's left edge.
    bool stacked = false;

    friend bool operator==(const ChordCellFit&, const ChordCellFit&) = default;
};

// Works out ChordCellFit from the metrics of the "chords" font, the same text layout the page
// view draws with. QML binds each chord cell to fit().
class ChordCellFitter : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(qreal minimumGapEm READ minimumGap CONSTANT)

public:
    // Least space between two chord names, in ems of the cell's chord font.
    static constexpr qreal minimumGapEm = 0.25;
    // Smallest cell font, as a share of the row's chord size, before the names are stacked.
    static constexpr qreal smallestShare = 0.6;

    using QObject::QObject;

    qreal minimumGap() const { return minimumGapEm; }

    // The font of chord names at a pixel size, as the page view sets it.
    static QFont chordFont(int pixelSize);
    // Advance width of `text` in the chord font at `pixelSize`, laid out as Qt Quick lays out text.
    static qreal textWidth(const QString& text, int pixelSize);
    // Row font sizes are whole pixels on screen, as the page view rounds them.
    static int rowPixelSize(qreal rowFontSize);
    // The smallest pixel size a cell may shrink to before its names are stacked.
    static int floorPixelSize(int rowPixelSize);

    // slotTexts in slot order (empty texts keep their place when side by side); width is the
    // cell's padded width.
    static ChordCellFit fitCell(const QStringList& slotTexts, qreal rowFontSize, qreal width);

    // fitCell for QML: { pixelSize: int, stacked: bool }.
    Q_INVOKABLE QVariantMap fit(const QStringList& slotTexts, qreal rowFontSize, qreal width) const;
};
