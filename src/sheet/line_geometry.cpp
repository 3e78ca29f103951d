// The geometry of the rows that are not tables: lyric lines with chords over their characters,
// and tab blocks. Part of PageGeometry.

#include "sheet/chord_cell_fit.h"
#include "sheet/chord_sheet_page_model.h"
#include "sheet/page_geometry.h"
#include "sheet/text_lines.h"

#include <QFontMetricsF>
#include <QTextBoundaryFinder>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

// The words and the chords of a lyric row sit inside the same padding as a text table's text, so
// that a song mixing both reads in one column.
constexpr qreal sideInset = PageGeometry::lineWidth + PageGeometry::cellPadding;
constexpr qreal verticalInset = 3;

struct Unit {
    qsizetype start = 0;
    qsizetype end = 0;
    // Where the unit's words end without the spaces after them, which may hang past the edge.
    qsizetype visibleEnd = 0;
};

// Places where a line may wrap: after spaces, between ideographs, ... as Unicode says.
std::vector<Unit> lineUnits(const QString& text, qsizetype from, qsizetype to,
                            QTextBoundaryFinder::BoundaryType type) {
    std::vector<Unit> units;
    QTextBoundaryFinder finder(type, text);
    finder.setPosition(from);
    qsizetype start = from;
    while (start < to) {
        qsizetype next = finder.toNextBoundary();
        if (next < 0 || next > to)
            next = to;
        if (next <= start)
            next = start + 1;
        qsizetype visible = next;
        while (visible > start && text.at(visible - 1).isSpace())
            --visible;
        units.push_back({start, next, visible});
        start = next;
    }
    return units;
}

struct Chord {
    qsizetype position = 0;
    QString name;
    bool annotation = false;
    qreal width = 0;
    qsizetype index = 0; // in the row's chords
};

} // namespace

QFont PageGeometry::tabFont(int pixelSize) {
    QFont font(QStringLiteral("Noto Sans Mono CJK JP"));
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    font.setPixelSize(std::max(1, pixelSize));
    return font;
}

qreal PageGeometry::chordGap(int chordPixelSize) {
    return std::ceil(0.35 * chordPixelSize);
}

// The words are laid out once on one line; every character's place is then its natural place
// plus how far the chords before it on its line have pushed it. A chord stands at the place of
// its character, or further right when the chord before it would otherwise come closer than the
// gap: the words under it move right with it. A line wraps before a unit (a word, or an ideograph)
// that would reach past the width with its chords; a unit wider than a whole line wraps between
// its characters.
PageGeometry::Row PageGeometry::lyricRow(const ChordSheetRow& source, qreal width, Medium medium) {
    Row result;
    result.pixelSize = pixelSize(source.fontSize);
    result.chordPixelSize = result.pixelSize;
    const QString& text = source.text;
    const QFont font = textFont(source.fontSize, medium);
    QFont annotationFont = font;
    annotationFont.setItalic(true);
    annotationFont.setPixelSize(result.chordPixelSize);
    const qreal available = std::max<qreal>(1, width - 2 * sideInset);
    const qreal gap = chordGap(result.chordPixelSize);
    const qreal textHeight = std::ceil(QFontMetricsF(font).height());
    const qreal chordHeight = std::ceil(QFontMetricsF(chordFont(result.chordPixelSize)).height());

    QTextLayout layout(text, font);
    TextLines::oneLine(layout);
    const QTextLine natural = layout.lineAt(0);
    std::vector<qreal> base(size_t(text.size()) + 1);
    for (qsizetype i = 0; i <= text.size(); ++i)
        base[size_t(i)] = natural.isValid() ? natural.cursorToX(int(i)) : 0;

    std::vector<Chord> chords;
    chords.reserve(size_t(source.chords.size()));
    for (const ChordSheetChord& chord : source.chords) {
        Chord placed{std::clamp<qsizetype>(chord.position, 0, text.size()), chord.name,
                     chord.annotation, 0, qsizetype(chords.size())};
        if (chord.annotation) {
            QTextLayout measure(chord.name, annotationFont);
            placed.width = TextLines::oneLine(measure);
        } else {
            placed.width = ChordCellFitter::textWidth(chord.name, result.chordPixelSize);
        }
        chords.push_back(std::move(placed));
    }
    std::stable_sort(chords.begin(), chords.end(),
                     [](const Chord& a, const Chord& b) { return a.position < b.position; });

    // One visual line: where its words start, and the pushes inside it.
    struct Push {
        qsizetype position;
        qreal by; // total push from here on
    };
    struct Line {
        qsizetype start = 0;
        qsizetype end = 0;
        std::vector<Push> pushes;
        bool hasChords = false;
    };
    struct PlacedChord {
        size_t chord;
        size_t line;
        qreal x;
    };
    std::vector<Line> lines(1);
    std::vector<PlacedChord> placedChords;
    placedChords.reserve(chords.size());

    constexpr qreal none = -std::numeric_limits<qreal>::infinity();
    qreal push = 0;
    qreal chordEnd = none;
    size_t nextChord = 0;

    std::vector<Unit> pending = lineUnits(text, 0, text.size(), QTextBoundaryFinder::Line);
    std::reverse(pending.begin(), pending.end());
    // Chords after the last character stand after the words.
    if (pending.empty())
        pending.push_back({0, 0, 0});
    while (!pending.empty()) {
        const Unit unit = pending.back();
        pending.pop_back();
        const bool lastUnit = pending.empty();
        const auto inUnit = [&](const Chord& chord) {
            return chord.position < unit.end || (lastUnit && chord.position == unit.end);
        };

        Line& line = lines.back();
        const qreal origin = base[size_t(line.start)];
        qreal tryPush = push;
        qreal tryEnd = chordEnd;
        std::vector<Push> tryPushes;
        std::vector<qreal> xs;
        qsizetype previousPosition = -1;
        size_t k = nextChord;
        for (; k < chords.size() && inUnit(chords[k]); ++k) {
            const Chord& chord = chords[k];
            const qreal at = base[size_t(chord.position)] - origin + tryPush;
            qreal x = at;
            if (chord.position != previousPosition) {
                if (tryEnd != none)
                    x = std::max(at, tryEnd + gap);
                if (x > at) {
                    tryPush += x - at;
                    tryPushes.push_back({chord.position, tryPush});
                }
            } else {
                // Two chords on one character stand side by side over it.
                x = tryEnd + gap;
            }
            previousPosition = chord.position;
            xs.push_back(x);
            tryEnd = x + chord.width;
        }
        const qreal wordsRight = base[size_t(unit.visibleEnd)] - origin + tryPush;
        const qreal right = std::max(wordsRight, tryEnd == none ? 0 : tryEnd);
        const bool lineEmpty = line.start == unit.start;
        if (right > available && !lineEmpty) {
            lines.push_back({unit.start, unit.start, {}, false});
            push = 0;
            chordEnd = none;
            pending.push_back(unit);
            continue;
        }
        if (right > available && unit.end - unit.start > 1) {
            std::vector<Unit> pieces =
                lineUnits(text, unit.start, unit.end, QTextBoundaryFinder::Grapheme);
            if (pieces.size() > 1) {
                std::reverse(pieces.begin(), pieces.end());
                pending.insert(pending.end(), pieces.begin(), pieces.end());
                continue;
            }
        }
        for (size_t c = 0; c < xs.size(); ++c)
            placedChords.push_back({nextChord + c, lines.size() - 1, xs[c]});
        if (!xs.empty())
            line.hasChords = true;
        line.pushes.insert(line.pushes.end(), tryPushes.begin(), tryPushes.end());
        line.end = unit.end;
        push = tryPush;
        chordEnd = tryEnd;
        nextChord = k;
    }

    // Rows top to bottom; a line without chords takes no room for them.
    std::vector<qreal> tops(lines.size());
    qreal y = verticalInset;
    for (size_t l = 0; l < lines.size(); ++l) {
        tops[l] = y;
        y += (lines[l].hasChords ? chordHeight : 0) + textHeight;
    }
    result.height = y + verticalInset;

    for (size_t l = 0; l < lines.size(); ++l) {
        const Line& line = lines[l];
        const qreal origin = base[size_t(line.start)];
        const qreal textTop = tops[l] + (line.hasChords ? chordHeight : 0);
        // A run from each push to the next, without the line's trailing spaces.
        qsizetype end = line.end;
        while (end > line.start && text.at(end - 1).isSpace())
            --end;
        qsizetype runStart = line.start;
        qreal runPush = 0;
        auto addRun = [&](qsizetype runEnd) {
            if (runEnd <= runStart)
                return;
            const qreal x = sideInset + base[size_t(runStart)] - origin + runPush;
            const qreal w = base[size_t(runEnd)] - base[size_t(runStart)];
            result.runs.append({text.sliced(runStart, runEnd - runStart),
                                QRectF(x, textTop, w, textHeight), false, runStart});
        };
        for (const Push& p : line.pushes) {
            addRun(std::min(p.position, end));
            runStart = std::max(runStart, std::min(p.position, end));
            runPush = p.by;
        }
        addRun(end);
    }
    for (const PlacedChord& placed : placedChords) {
        const Chord& chord = chords[placed.chord];
        result.chords.append(
            {chord.name, QRectF(sideInset + placed.x, tops[placed.line], chord.width, chordHeight),
             chord.annotation, chord.index});
    }
    return result;
}

// Tab lines keep their columns: one monospaced size for the whole block, made smaller when its
// widest line would not fit, and never wrapped.
PageGeometry::Row PageGeometry::tabRow(const ChordSheetRow& source, qreal width) {
    Row result;
    const QStringList lines = source.text.split(u'\n');
    const qreal available = std::max<qreal>(1, width - 2 * sideInset);
    int size = pixelSize(source.fontSize);
    auto widest = [&](int px) {
        qreal w = 0;
        for (const QString& line : lines) {
            QTextLayout layout(line, tabFont(px));
            w = std::max(w, TextLines::oneLine(layout));
        }
        return w;
    };
    for (qreal w = widest(size); w > available && size > 1; w = widest(size))
        size = std::max(1, std::min(size - 1, int(std::floor(size * available / w))));
    result.pixelSize = size;
    const qreal lineHeight = std::ceil(QFontMetricsF(tabFont(size)).height());
    qreal y = PageGeometry::cellPadding;
    qsizetype number = 0;
    for (const QString& line : lines) {
        result.runs.append({line, QRectF(sideInset, y, available, lineHeight), false, number++});
        y += lineHeight;
    }
    result.height = y + PageGeometry::cellPadding;
    return result;
}

QVariantList PageGeometry::rowTopsOf(const QVariantMap& page, qreal width) const {
    const QVariantList rows = page.value(QStringLiteral("rows")).toList();
    // A plain list of numbers: QML reads a QList<qreal> handed to a var property as nothing.
    QVariantList tops;
    tops.reserve(rows.size() + 1);
    qreal y = 0;
    tops.append(y);
    for (const QVariant& row : rows) {
        y += rowHeight(rowFromQml(row.toMap()), width);
        tops.append(y);
    }
    return tops;
}

QVariantMap PageGeometry::placedRow(const QVariantMap& map, qreal width) const {
    const Row placed = row(rowFromQml(map), width);
    auto list = [](const QList<Placed>& items) {
        QVariantList result;
        result.reserve(items.size());
        for (const Placed& item : items) {
            result.append(QVariantMap{{QStringLiteral("x"), item.box.x()},
                                      {QStringLiteral("y"), item.box.y()},
                                      {QStringLiteral("text"), item.text},
                                      {QStringLiteral("annotation"), item.annotation}});
        }
        return result;
    };
    return {
        {QStringLiteral("height"), placed.height},
        {QStringLiteral("pixelSize"), placed.pixelSize},
        {QStringLiteral("chordPixelSize"), placed.chordPixelSize},
        {QStringLiteral("runs"), list(placed.runs)},
        {QStringLiteral("chords"), list(placed.chords)},
    };
}
