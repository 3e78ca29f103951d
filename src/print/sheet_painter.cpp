#include "print/sheet_painter.h"

#include "print/pdf_finish.h"
#include "sheet/chord_cell_fit.h"
#include "sheet/chord_diagram_painter.h"
#include "sheet/page_geometry.h"
#include "sheet/text_lines.h"
#include "util/chord_display.h"
#include "util/chord_source_util.h"
#include "util/key_shift.h"
#include "util/safe_file.h"

#include <QBuffer>
#include <QCollator>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QLocale>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTextBoundaryFinder>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>
#include <optional>

namespace {

// Layout and painting must measure for the same medium, or text would not fit the boxes made for
// it.
constexpr auto paper = PageGeometry::Medium::Paper;

// The screen's colours over white: table lines and blank cells, text, the footer's quieter text.
const QColor lineColour(224, 224, 224);
const QColor textColour(Qt::black);
const QColor footerColour(97, 97, 97);

// A song's type may shrink by these steps before it spills onto a nearly empty sheet; never
// below 80 %, where it is still read from the stand.
constexpr qreal typeSteps[] = {1.0, 0.9, 0.8};
// A sheet a song spills onto is worth its paper once it is a third full.
constexpr qreal leastFill = 1.0 / 3;

struct PlacedRow {
    ChordSheetRow row;
    PageGeometry::Row geometry;
    qreal x = 0;
    qreal y = 0;
    qreal width = 0;
};

// One line of a contents or index sheet.
struct ListLine {
    QString text;
    QString detail;
    // The song it leads to; -1 for a heading.
    int song = -1;
    int indent = 0;
};

enum class SheetKind { Cover, Title, Contents, Index, Blank, Song };

struct Sheet {
    SheetKind kind = SheetKind::Song;
    int song = -1;
    bool header = false;
    QList<PlacedRow> rows;
    // Cover sheets: the songs listed on this one.
    int firstListed = 0;
    int listedCount = 0;
    // Contents and index sheets.
    QList<ListLine> lines;
    // Song sheets: how much of the sheet's rows area is taken, 0 to 1, and whether it goes on
    // with a markup page that started on an earlier sheet.
    qreal fill = 0;
    bool spill = false;
    // A song's first sheet: the shapes its chord box shows under the header.
    QStringList boxChords;
};

// Sizes and places shared by the layout and the painting.
struct Frame {
    qreal width = 0;
    qreal height = 0;
    qreal base = 0;
    QFont titleFont;
    QFont artistFont;
    QFont footerFont;
    QFont coverTitleFont;
    QFont listFont;
    QFont headingFont;
    qreal headerHeight = 0;
    qreal footerHeight = 0;
    qreal listLineHeight = 0;
    qreal coverListTop = 0;
    qreal columnGap = 0;

    // Rows and cover lines end above this; the footer's line and the gap over it lie below.
    qreal contentBottom() const { return height - footerHeight; }

    Frame(qreal w, qreal h, qreal points)
        : width(w)
        , height(h)
        , base(points) {
        titleFont = PageGeometry::textFont(1.4 * base, paper);
        titleFont.setBold(true);
        artistFont = PageGeometry::textFont(0.8 * base, paper);
        footerFont = PageGeometry::textFont(0.6 * base, paper);
        coverTitleFont = PageGeometry::textFont(2 * base, paper);
        coverTitleFont.setBold(true);
        listFont = PageGeometry::textFont(base, paper);
        headingFont = PageGeometry::textFont(1.2 * base, paper);
        headingFont.setBold(true);
        headerHeight = lineHeight(titleFont) + lineHeight(artistFont) + 0.6 * base;
        footerHeight = lineHeight(footerFont) + 0.6 * base;
        listLineHeight = std::ceil(1.5 * QFontMetricsF(listFont).height());
        coverListTop =
            lineHeight(coverTitleFont) + lineHeight(artistFont) + 1.2 * base + listLineHeight;
        columnGap = 1.5 * base;
    }

    // Rounded up, so a box of this height is never lower than the font.
    static qreal lineHeight(const QFont& font) { return std::ceil(QFontMetricsF(font).height()); }
};

bool isEmptyText(const ChordSheetRow& row) {
    return row.isEmptyLine();
}

// Rows that introduce the next one and are never left at a sheet's foot without it.
bool keepsWithNext(const ChordSheetRow& row) {
    switch (row.kind) {
    case ChordSheetRow::Kind::Comment:
    case ChordSheetRow::Kind::ChordTable:
    case ChordSheetRow::Kind::SongInfo:
        return true;
    case ChordSheetRow::Kind::TextTable:
    case ChordSheetRow::Kind::LyricLine:
    case ChordSheetRow::Kind::TabBlock:
        break;
    }
    return false;
}

// Chord names at the row's size wherever they fit: all side by side, else two to a line, else
// one to a line. Only a name wider than the cell by itself is set smaller.
PageGeometry::ChordCell paperChordCell(const QStringList& slotTexts, qreal fontSize, qreal width) {
    const PageGeometry::ChordCell sideBySide = PageGeometry::chordCell(slotTexts, fontSize, width);
    const int size = ChordCellFitter::rowPixelSize(fontSize);
    if (!sideBySide.stacked && sideBySide.pixelSize == size)
        return sideBySide;

    struct Name {
        QString text;
        qreal width;
    };
    QList<Name> names;
    for (const QString& text : slotTexts) {
        if (!text.isEmpty())
            names.append({text, 0});
    }
    const auto measureAt = [&](int pixels) {
        qreal widest = 0;
        for (Name& name : names) {
            name.width = ChordCellFitter::textWidth(name.text, pixels);
            widest = std::max(widest, name.width);
        }
        return widest;
    };
    int pixels = size;
    while (pixels > 1 && measureAt(pixels) > width)
        --pixels;
    const qreal gap = ChordCellFitter::minimumGapEm * pixels;
    bool pairs = pixels == size && names.size() > 2;
    for (qsizetype i = 0; pairs && i + 1 < names.size(); i += 2)
        pairs = names[i].width + gap + names[i + 1].width <= width;

    PageGeometry::ChordCell cell;
    cell.pixelSize = pixels;
    cell.stacked = true;
    const qreal lineHeight = std::ceil(QFontMetricsF(PageGeometry::chordFont(pixels)).height());
    qreal y = 0;
    for (qsizetype i = 0; i < names.size(); ++i) {
        const bool second = pairs && i % 2 == 1;
        if (i > 0 && !second)
            y += lineHeight + gap;
        const qreal x = second ? width - names[i].width : 0;
        cell.places.append({names[i].text, QRectF(x, y, names[i].width, lineHeight)});
    }
    cell.namesHeight = names.isEmpty() ? 0 : y + lineHeight;
    return cell;
}

PageGeometry::Row measure(const ChordSheetRow& row, qreal width) {
    PageGeometry::Row geometry = PageGeometry::row(row, width, paper);
    if (row.kind != ChordSheetRow::Kind::ChordTable)
        return geometry;
    const qreal lw = PageGeometry::lineWidth;
    const qreal pad = PageGeometry::cellPadding;
    qreal tallest = 0;
    for (qsizetype i = 0; i < geometry.cells.size(); ++i) {
        PageGeometry::Cell& cell = geometry.cells[i];
        if (!cell.blank) {
            cell.chords = paperChordCell(row.cells[i].slotTexts, row.cells[i].fontSize,
                                         cell.box.width() - 2 * pad);
            cell.box.setHeight(cell.chords.namesHeight + 2 * pad);
        }
        tallest = std::max(tallest, cell.box.height());
    }
    for (PageGeometry::Cell& cell : geometry.cells)
        cell.box.moveTop(lw + (tallest - cell.box.height()) / 2);
    geometry.height = tallest + 2 * lw;
    return geometry;
}

// A chord table as the lines of cells it takes on paper `width` wide. As one line while every
// name keeps the row's size there; else its cells wrap onto as many equal lines as it takes for
// each cell to hold its widest name at that size. (A column of a fitted song is half a sheet
// wide: a row of eight or nine cells would otherwise shrink its names to a third.) The blank
// cells at a wrapped row's end give up their room first. Only a name wider than the whole
// width is still set smaller.
QList<ChordSheetRow> chordLines(const ChordSheetRow& row, qreal width) {
    const PageGeometry::Row geometry = measure(row, width);
    bool keepSize = true;
    for (qsizetype i = 0; keepSize && i < geometry.cells.size(); ++i) {
        const PageGeometry::Cell& cell = geometry.cells[i];
        // A cell narrower than its padding holds no name at any size.
        keepSize = cell.blank ||
                   (cell.box.width() > 2 * PageGeometry::cellPadding &&
                    cell.chords.pixelSize == ChordCellFitter::rowPixelSize(row.cells[i].fontSize));
    }
    if (keepSize)
        return {row};

    QList<ChordSheetCell> cells = row.cells;
    while (cells.size() > 1 && cells.last().blank)
        cells.removeLast();
    const qreal lw = PageGeometry::lineWidth;
    qreal need = 0;
    for (const ChordSheetCell& cell : cells) {
        const int pixels = ChordCellFitter::rowPixelSize(cell.fontSize);
        for (const QString& name : cell.slotTexts)
            need = std::max(need, ChordCellFitter::textWidth(name, pixels));
    }
    need += 2 * PageGeometry::cellPadding;
    const qsizetype fitting = std::max<qsizetype>(1, qsizetype((width - lw) / (need + lw)));
    const qsizetype lineCount = (cells.size() + fitting - 1) / fitting;
    // Balanced lines, the last no longer than the others.
    const qsizetype perLine = (cells.size() + lineCount - 1) / lineCount;
    QList<ChordSheetRow> lines;
    for (qsizetype from = 0; from < cells.size(); from += perLine) {
        ChordSheetRow line = row;
        line.cells = cells.mid(from, perLine);
        lines.append(line);
    }
    return lines;
}

// Where a row may be broken: after each wrapped line of a comment or a text table, after each
// line of any other row with line feeds in its text. Chord tables and information rows are
// never broken.
QList<qsizetype> breakPoints(const ChordSheetRow& row, const PageGeometry::Row& geometry) {
    QList<qsizetype> points;
    switch (row.kind) {
    case ChordSheetRow::Kind::Comment:
    case ChordSheetRow::Kind::TextTable: {
        QTextLayout layout(row.text, PageGeometry::textFont(row.fontSize, paper));
        TextLines::wrap(layout, geometry.textBox.width());
        for (int i = 1; i < layout.lineCount(); ++i)
            points.append(layout.lineAt(i).textStart());
        break;
    }
    case ChordSheetRow::Kind::TabBlock:
        for (qsizetype i = row.text.indexOf(u'\n'); i >= 0; i = row.text.indexOf(u'\n', i + 1))
            points.append(i + 1);
        break;
    case ChordSheetRow::Kind::LyricLine: {
        // Wherever the line may wrap; in a run without such places, between any characters.
        QTextBoundaryFinder lines(QTextBoundaryFinder::Line, row.text);
        for (qsizetype at = lines.toNextBoundary(); at > 0 && at < row.text.size();
             at = lines.toNextBoundary())
            points.append(at);
        if (points.isEmpty()) {
            QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, row.text);
            for (qsizetype at = characters.toNextBoundary(); at > 0 && at < row.text.size();
                 at = characters.toNextBoundary())
                points.append(at);
        }
        break;
    }
    case ChordSheetRow::Kind::ChordTable:
    case ChordSheetRow::Kind::SongInfo:
        break;
    }
    return points;
}

ChordSheetRow textPart(const ChordSheetRow& row, qsizetype from, qsizetype to) {
    ChordSheetRow part = row;
    QString text = row.text.mid(from, to - from);
    if (row.kind == ChordSheetRow::Kind::LyricLine) {
        // Each chord goes with the character it stands over; those after the words, with the end.
        part.chords.clear();
        const bool last = to >= row.text.size();
        for (ChordSheetChord chord : row.chords) {
            if (chord.position >= from && (chord.position < to || last)) {
                chord.position -= from;
                part.chords.append(chord);
            }
        }
    }
    // The line feed that ended the part's last line belongs to the break.
    if (row.kind == ChordSheetRow::Kind::TabBlock && text.endsWith(u'\n'))
        text.chop(1);
    part.text = text;
    return part;
}

// Numbers and numerals on paper say what they count from where the song does not: the key
// guessed from its chords, on a line of its own before the first row.
void guessedKeyLine(QList<ChordSheetPage>& pages, const SheetDocument& document,
                    const SheetSong& song, qreal baseFont) {
    using ChordNotation::Notation;
    if (pages.isEmpty() ||
        (document.notation != Notation::Nashville && document.notation != Notation::Roman))
        return;
    const ChordDisplay::ShapeKey key =
        ChordDisplay::shapeKey(song.source, song.keyShift, song.capo);
    if (!key.guessed || !key.key.isValid())
        return;
    ChordSheetRow row;
    row.kind = ChordSheetRow::Kind::SongInfo;
    row.text = QCoreApplication::translate("SheetPainter", "キー: %1（推定）").arg(key.key.name());
    row.info = {{QStringLiteral("key"), key.key.name()}};
    row.fontSize = baseFont * ChordSourceUtil::commentFontFactor;
    pages.first().rows.prepend(row);
}

// The chord box under a song's header: its diagrams in rows across the sheet, at most two rows
// at full size; more chords make them smaller, down to where a grid is still read from the
// stand, before a third row starts. It never takes more than a quarter of the sheet: a song of
// very many chords shows those heard first, and the last place counts the rest ("+12").
struct ChordBox {
    ChordDiagramPainter::Style style;
    QSizeF diagram;
    int perRow = 1;
    int rows = 0;
    // How many diagrams are drawn; the chords after them are counted in the last place.
    qsizetype shown = 0;
    qreal height = 0;
};

ChordBox chordBoxFor(const SheetDocument& document, qsizetype chords, const Frame& frame) {
    ChordBox box;
    if (!document.chordBoxes || chords == 0)
        return box;
    const int strings = int(document.tuning.strings.size());
    for (qreal size = 1.0;; size -= 0.1) {
        box.style.nameFont = PageGeometry::chordFont(int(std::round(0.9 * frame.base * size)));
        box.style.smallFont = PageGeometry::textFont(0.6 * frame.base * size, paper);
        box.diagram = ChordDiagramPainter::sizeFor(strings, 0.75 * frame.base * size, box.style);
        box.diagram.rwidth() += 0.6 * frame.base;
        box.perRow = std::max(1, int(frame.width / box.diagram.width()));
        box.rows = int((chords + box.perRow - 1) / box.perRow);
        if (box.rows <= 2 || size <= 0.65)
            break;
    }
    const int maxRows = std::max(1, int(frame.height / 4 / box.diagram.height()));
    box.shown = chords;
    if (box.rows > maxRows) {
        box.rows = maxRows;
        box.shown = qsizetype(maxRows) * box.perRow - 1;
    }
    box.height = box.rows * box.diagram.height() + 0.6 * frame.base;
    return box;
}

qreal chordBoxHeight(const SheetDocument& document, qsizetype chords, const Frame& frame) {
    return chordBoxFor(document, chords, frame).height;
}

// The song's chord box under its header, each chord in the voicing the player picked.
void paintChordBox(QPainter& painter, const Frame& frame, const SheetDocument& document,
                   const SheetSong& song, const QStringList& chords) {
    const ChordBox box = chordBoxFor(document, chords.size(), frame);
    if (box.rows == 0)
        return;
    const ChordDisplay::ShapeKey key =
        ChordDisplay::shapeKey(song.source, song.keyShift, song.capo);
    for (qsizetype i = 0; i < chords.size(); ++i) {
        if (i == box.shown) {
            const QRectF place((i % box.perRow) * box.diagram.width(),
                               frame.headerHeight + (i / box.perRow) * box.diagram.height(),
                               box.diagram.width() - 0.6 * frame.base, box.diagram.height());
            painter.setFont(box.style.nameFont);
            painter.drawText(place, Qt::AlignCenter, QStringLiteral("+%1").arg(chords.size() - i));
            break;
        }
        const QString& chord = chords[i];
        const QList<Voicing> voicings = ChordVoicings::voicingsFor(chord, document.tuning);
        const int picked =
            ChordDisplay::pickedVoicing(voicings, document.voicingPicks.value(chord));
        const qreal x = (i % box.perRow) * box.diagram.width();
        const qreal y = frame.headerHeight + (i / box.perRow) * box.diagram.height();
        ChordDiagramPainter::paint(
            painter, QRectF(x, y, box.diagram.width() - 0.6 * frame.base, box.diagram.height()),
            ChordDisplay::diagramName(chord, key, {document.notation, document.soundingChords}),
            picked < 0 ? Voicing{} : voicings[picked], int(document.tuning.strings.size()),
            document.leftHanded, box.style);
    }
}

// One song's sheets, its rows flowing down one column after another.
class SongFlow {
public:
    // `firstTop`: where the rows of the first sheet start, below its header and chord box.
    SongFlow(const Frame& frame, int song, int columns, qreal firstTop)
        : m_frame(frame)
        , m_song(song)
        , m_columns(columns)
        , m_columnWidth((frame.width - (columns - 1) * frame.columnGap) / columns)
        , m_firstTop(firstTop) {
        startSheet(true);
    }

    qreal columnWidth() const { return m_columnWidth; }

    // A markup page starts a sheet, or in columns a column.
    void startPage(bool first) {
        if (!first) {
            if (m_columns > 1) {
                nextColumn();
            } else {
                closeColumn();
                startSheet(false);
            }
        }
        if (m_column == 0 && m_sheets.last().rows.isEmpty())
            m_sheets.last().spill = false;
        m_pageStart = true;
    }

    void place(const QList<ChordSheetRow>& pageRows) {
        QList<ChordSheetRow> rows;
        // A wrapped chord table's shorter last line keeps the others' cell width.
        QList<qreal> widths;
        rows.reserve(pageRows.size());
        for (const ChordSheetRow& row : pageRows) {
            if (row.kind != ChordSheetRow::Kind::ChordTable) {
                rows.append(row);
                widths.append(m_columnWidth);
                continue;
            }
            const QList<ChordSheetRow> lines = chordLines(row, m_columnWidth);
            const qsizetype columns = lines.first().cells.size();
            const qreal lw = PageGeometry::lineWidth;
            const qreal cellWidth = PageGeometry::columnWidth(m_columnWidth, int(columns));
            for (const ChordSheetRow& line : lines) {
                rows.append(line);
                widths.append(lines.size() == 1 ? m_columnWidth
                                                : lw + line.cells.size() * (cellWidth + lw));
            }
        }
        QList<PageGeometry::Row> geometries;
        geometries.reserve(rows.size());
        for (qsizetype r = 0; r < rows.size(); ++r)
            geometries.append(measure(rows[r], widths[r]));
        qsizetype i = 0;
        while (i < rows.size()) {
            // A blank line is no way to start a continued column.
            if (m_columnEmpty && !m_pageStart && isEmptyText(rows[i])) {
                ++i;
                continue;
            }
            qsizetype last = i;
            qreal blockHeight = geometries[i].height;
            while (last + 1 < rows.size() && keepsWithNext(rows[last])) {
                ++last;
                blockHeight += geometries[last].height;
            }
            if (blockHeight <= room()) {
                for (qsizetype r = i; r <= last; ++r)
                    append(rows[r], geometries[r], widths[r]);
                i = last + 1;
                continue;
            }
            // Blank lines at a page's end are not worth a column of their own.
            if (std::all_of(rows.begin() + i, rows.end(), isEmptyText))
                return;
            if (mayMoveOn() && blockHeight <= freshRoom()) {
                nextColumn();
                continue;
            }
            // Too tall for any column: row by row, a row too tall for one broken at a line.
            if (geometries[i].height <= room()) {
                append(rows[i], geometries[i], widths[i]);
                ++i;
                continue;
            }
            if (mayMoveOn() && geometries[i].height <= freshRoom()) {
                nextColumn();
                continue;
            }
            const std::optional<qsizetype> cut = fittingBreak(rows[i], geometries[i], room());
            if (!cut) {
                if (m_columnEmpty) {
                    // Nothing smaller to give: the row goes as it is.
                    append(rows[i], geometries[i], widths[i]);
                    ++i;
                } else {
                    nextColumn();
                }
                continue;
            }
            const ChordSheetRow head = textPart(rows[i], 0, *cut);
            append(head, measure(head, m_columnWidth), m_columnWidth);
            rows[i] = textPart(rows[i], *cut, rows[i].text.size());
            geometries[i] = measure(rows[i], m_columnWidth);
            nextColumn();
        }
    }

    QList<Sheet> finish() {
        closeColumn();
        return m_sheets;
    }

private:
    qreal top() const { return m_sheets.size() == 1 ? m_firstTop : 0; }
    qreal room() const { return m_frame.contentBottom() - m_y; }
    // The most room a block finds by moving on: the next column of this sheet; under a chord
    // box, which the next column shares, a later sheet.
    qreal freshRoom() const {
        const bool sameSheet = m_column + 1 < m_columns && top() <= m_frame.headerHeight;
        return m_frame.contentBottom() - (sameSheet ? top() : 0);
    }
    // Whether what does not fit here may go on to the next column: this one holds rows, or it
    // stands under the first sheet's chord box, which is content of its own. (A first column
    // under the header alone is not left empty.)
    bool mayMoveOn() const { return !m_columnEmpty || top() > m_frame.headerHeight; }

    // The last break point whose first part still fits in `height`.
    std::optional<qsizetype> fittingBreak(const ChordSheetRow& row,
                                          const PageGeometry::Row& geometry, qreal height) const {
        const QList<qsizetype> points = breakPoints(row, geometry);
        qsizetype low = 0;
        qsizetype high = points.size();
        // Heights grow with the lines kept: the most that fit are found by halving.
        while (low < high) {
            const qsizetype mid = (low + high + 1) / 2;
            if (measure(textPart(row, 0, points[mid - 1]), m_columnWidth).height <= height)
                low = mid;
            else
                high = mid - 1;
        }
        if (low == 0)
            return std::nullopt;
        return points[low - 1];
    }

    void append(const ChordSheetRow& row, const PageGeometry::Row& geometry, qreal width) {
        const qreal x = m_column * (m_columnWidth + m_frame.columnGap);
        m_sheets.last().rows.append({row, geometry, x, m_y, width});
        m_y += geometry.height;
        m_columnEmpty = false;
        m_pageStart = false;
    }

    void closeColumn() {
        const qreal area = m_frame.contentBottom() - top();
        if (area > 0)
            m_sheets.last().fill += (m_y - top()) / area / m_columns;
    }

    void nextColumn() {
        closeColumn();
        if (m_column + 1 < m_columns) {
            ++m_column;
            m_y = top();
            m_columnEmpty = true;
        } else {
            startSheet(false);
        }
    }

    void startSheet(bool first) {
        Sheet sheet;
        sheet.song = m_song;
        sheet.header = first;
        sheet.spill = !first;
        m_sheets.append(sheet);
        m_column = 0;
        m_y = top();
        m_columnEmpty = true;
    }

    const Frame& m_frame;
    int m_song;
    int m_columns;
    qreal m_columnWidth;
    QList<Sheet> m_sheets;
    int m_column = 0;
    qreal m_y = 0;
    bool m_columnEmpty = true;
    bool m_pageStart = true;
    qreal m_firstTop = 0;
};

QList<Sheet> flowSong(const SheetDocument& document, int index, const Frame& frame, qreal scale,
                      int columns) {
    const SheetSong& song = document.songs[index];
    QList<ChordSheetPage> pages;
    ChordSourceUtil::generateChordList(song.source, pages, frame.contentBottom(), song.keyShift,
                                       frame.base * scale, document.spelling, song.capo);
    const QStringList shapes = document.chordBoxes ? ChordDisplay::chordsOf(pages) : QStringList();
    ChordDisplay::apply(pages, song.source, song.keyShift, song.capo,
                        {document.notation, document.soundingChords});
    guessedKeyLine(pages, document, song, frame.base * scale);
    SongFlow flow(frame, index, columns,
                  frame.headerHeight + chordBoxHeight(document, shapes.size(), frame));
    for (qsizetype p = 0; p < pages.size(); ++p) {
        flow.startPage(p == 0);
        flow.place(pages[p].rows);
    }
    QList<Sheet> sheets = flow.finish();
    if (!sheets.isEmpty())
        sheets.first().boxChords = shapes;
    return sheets;
}

int nearlyEmptySpills(const QList<Sheet>& sheets) {
    return int(std::count_if(sheets.begin(), sheets.end(),
                             [](const Sheet& s) { return s.spill && s.fill < leastFill; }));
}

// The song at the largest type step that spills onto no nearly empty sheet; failing that, the
// step with the fewest sheets. Fitted, also over two columns, the fewest sheets.
QList<Sheet> laySong(const SheetDocument& document, int index, const Frame& frame) {
    struct Candidate {
        QList<Sheet> sheets;
        int spills = 0;
    };
    QList<Candidate> candidates;
    const QList<int> columnChoices = document.fitEachSong ? QList<int>{1, 2} : QList<int>{1};
    for (const qreal scale : typeSteps) {
        for (const int columns : columnChoices) {
            Candidate candidate;
            candidate.sheets = flowSong(document, index, frame, scale, columns);
            candidate.spills = nearlyEmptySpills(candidate.sheets);
            if (candidate.sheets.size() == 1 || (!document.fitEachSong && candidate.spills == 0))
                return candidate.sheets;
            candidates.append(std::move(candidate));
        }
    }
    // Fitted, or when no step avoids the spill: the fewest sheets, then the fewest spills, at
    // the largest type that gives them.
    const auto better = [](const Candidate& a, const Candidate& b) {
        return a.sheets.size() != b.sheets.size() ? a.sheets.size() < b.sheets.size()
                                                  : a.spills < b.spills;
    };
    return std::min_element(candidates.begin(), candidates.end(), better)->sheets;
}

struct Layout {
    QList<Sheet> sheets;
    QList<int> firstSheets;
    int contentsSheet = -1;
    int indexSheet = -1;
};

QList<Sheet> listSheets(SheetKind kind, const QList<ListLine>& lines, const Frame& frame) {
    const qreal bottom = frame.contentBottom();
    const qreal headingTop = Frame::lineHeight(frame.coverTitleFont) + frame.base;
    const int onFirst = std::max(1, int((bottom - headingTop) / frame.listLineHeight));
    const int onNext = std::max(1, int(bottom / frame.listLineHeight));
    QList<Sheet> sheets;
    qsizetype listed = 0;
    do {
        Sheet sheet;
        sheet.kind = kind;
        const qsizetype count =
            std::min<qsizetype>(lines.size() - listed, sheets.isEmpty() ? onFirst : onNext);
        sheet.lines = lines.mid(listed, count);
        sheet.firstListed = int(listed);
        listed += count;
        sheets.append(sheet);
    } while (listed < lines.size());
    return sheets;
}

QList<ListLine> indexLines(const SheetDocument& document) {
    QCollator collator;
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    QList<int> byTitle(document.songs.size());
    std::iota(byTitle.begin(), byTitle.end(), 0);
    const auto title = [&](int i) { return document.songs[i].name; };
    const auto artist = [&](int i) { return document.songs[i].artist.trimmed(); };
    std::stable_sort(byTitle.begin(), byTitle.end(),
                     [&](int a, int b) { return collator.compare(title(a), title(b)) < 0; });
    QList<ListLine> lines;
    lines.append({QCoreApplication::translate("SheetPainter", "曲名"), QString(), -1, 0});
    for (const int i : byTitle)
        lines.append({title(i), artist(i), i, 1});

    QList<int> byArtist = byTitle;
    std::stable_sort(byArtist.begin(), byArtist.end(), [&](int a, int b) {
        // Songs without an artist come last.
        if (artist(a).isEmpty() != artist(b).isEmpty())
            return artist(b).isEmpty();
        return collator.compare(artist(a), artist(b)) < 0;
    });
    lines.append({QCoreApplication::translate("SheetPainter", "アーティスト"), QString(), -1, 0});
    QString current;
    for (qsizetype n = 0; n < byArtist.size(); ++n) {
        const int i = byArtist[n];
        const QString name =
            artist(i).isEmpty()
                ? QCoreApplication::translate("SheetPainter", "（アーティストなし）")
                : artist(i);
        if (n == 0 || name != current) {
            lines.append({name, QString(), -1, 1});
            current = name;
        }
        lines.append({title(i), QString(), i, 2});
    }
    return lines;
}

Layout layOut(const SheetDocument& document, const Frame& frame) {
    Layout layout;
    const qsizetype songCount = document.songs.size();
    if (document.songbook) {
        Sheet title;
        title.kind = SheetKind::Title;
        layout.sheets.append(title);
        QList<ListLine> contents;
        for (qsizetype i = 0; i < songCount; ++i)
            contents.append({document.songs[i].name, document.songs[i].artist, int(i), 0});
        layout.contentsSheet = int(layout.sheets.size());
        layout.sheets.append(listSheets(SheetKind::Contents, contents, frame));
    } else if (document.cover) {
        const qreal bottom = frame.contentBottom();
        const int onFirst = std::max(1, int((bottom - frame.coverListTop) / frame.listLineHeight));
        const int onNext = std::max(1, int(bottom / frame.listLineHeight));
        int listed = 0;
        do {
            Sheet cover;
            cover.kind = SheetKind::Cover;
            cover.firstListed = listed;
            cover.listedCount =
                std::min<int>(int(songCount) - listed, layout.sheets.isEmpty() ? onFirst : onNext);
            listed += cover.listedCount;
            layout.sheets.append(cover);
        } while (listed < songCount);
    }

    for (qsizetype i = 0; i < songCount; ++i) {
        if (document.songbook && document.rightHandStarts && layout.sheets.size() % 2 == 1) {
            Sheet blank;
            blank.kind = SheetKind::Blank;
            layout.sheets.append(blank);
        }
        layout.firstSheets.append(int(layout.sheets.size()) + 1);
        layout.sheets.append(laySong(document, int(i), frame));
    }
    if (document.songbook && songCount > 0) {
        layout.indexSheet = int(layout.sheets.size());
        layout.sheets.append(listSheets(SheetKind::Index, indexLines(document), frame));
    }
    if (layout.sheets.isEmpty())
        layout.sheets.append(Sheet{});
    return layout;
}

// Lays out `text` wrapped at the box's width as PageGeometry measures it, and draws it there.
void drawWrapped(QPainter& painter, const QString& text, const QFont& font, const QRectF& box) {
    QTextLayout layout(text, font);
    TextLines::wrap(layout, box.width());
    layout.draw(&painter, box.topLeft());
}

// A chord name, measured with the same design metrics the cell's fit used.
void drawChordName(QPainter& painter, const QString& text, const QFont& font, QPointF at) {
    QTextLayout layout(text, font);
    TextLines::oneLine(layout);
    layout.draw(&painter, at);
}

// Both lines lie inside the given height, so neighbouring rows do not draw over each other's
// borders.
void drawTableBorder(QPainter& painter, qreal width, qreal height) {
    const qreal lw = PageGeometry::lineWidth;
    painter.fillRect(QRectF(0, 0, width, lw), lineColour);
    painter.fillRect(QRectF(0, height - lw, width, lw), lineColour);
}

// One row at its place; each kind of row is drawn by its own case.
void paintRow(QPainter& painter, const PlacedRow& placed) {
    const ChordSheetRow& row = placed.row;
    const PageGeometry::Row& g = placed.geometry;
    const qreal lw = PageGeometry::lineWidth;
    const qreal width = placed.width;
    painter.save();
    painter.translate(placed.x, placed.y);
    painter.setPen(textColour);
    switch (row.kind) {
    case ChordSheetRow::Kind::LyricLine: {
        const QFont font = PageGeometry::textFont(row.fontSize, paper);
        for (const PageGeometry::Placed& run : g.runs)
            drawChordName(painter, run.text, font, run.box.topLeft());
        QFont annotationFont = font;
        annotationFont.setItalic(true);
        annotationFont.setPixelSize(g.chordPixelSize);
        const QFont chordFont = PageGeometry::chordFont(g.chordPixelSize);
        for (const PageGeometry::Placed& chord : g.chords) {
            drawChordName(painter, chord.text, chord.annotation ? annotationFont : chordFont,
                          chord.box.topLeft());
        }
        break;
    }
    case ChordSheetRow::Kind::TabBlock: {
        const QFont font = PageGeometry::tabFont(g.pixelSize);
        for (const PageGeometry::Placed& line : g.runs)
            drawChordName(painter, line.text, font, line.box.topLeft());
        break;
    }
    case ChordSheetRow::Kind::SongInfo:
    case ChordSheetRow::Kind::Comment:
        drawWrapped(painter, row.text, PageGeometry::textFont(row.fontSize, paper), g.textBox);
        break;
    case ChordSheetRow::Kind::TextTable:
        drawTableBorder(painter, width, g.height);
        painter.fillRect(QRectF(0, lw, lw, g.height - 2 * lw), lineColour);
        painter.fillRect(QRectF(width - lw, lw, lw, g.height - 2 * lw), lineColour);
        drawWrapped(painter, row.text, PageGeometry::textFont(row.fontSize, paper), g.textBox);
        break;
    case ChordSheetRow::Kind::ChordTable: {
        drawTableBorder(painter, width, g.height);
        for (qsizetype i = 0; i <= g.cells.size(); ++i) {
            painter.fillRect(QRectF(i * (g.columnWidth + lw), lw, lw, g.height - 2 * lw),
                             lineColour);
        }
        for (const PageGeometry::Cell& cell : g.cells) {
            if (cell.blank) {
                painter.fillRect(cell.box, lineColour);
                continue;
            }
            const QFont font = PageGeometry::chordFont(cell.chords.pixelSize);
            const QPointF area =
                cell.box.topLeft() + QPointF(PageGeometry::cellPadding, PageGeometry::cellPadding);
            for (const PageGeometry::Slot& slot : cell.chords.places) {
                if (!slot.text.isEmpty())
                    drawChordName(painter, slot.text, font, area + slot.box.topLeft());
            }
        }
        break;
    }
    }
    painter.restore();
}

// Draws a single line centred vertically in the box, ending in an ellipsis where the text is too
// wide.
void drawLine(QPainter& painter, const QFont& font, const QColor& colour, const QRectF& box,
              Qt::Alignment alignment, const QString& text) {
    painter.setFont(font);
    painter.setPen(colour);
    // A box can come out with a negative width when a reserved column exceeds the space, so the
    // width is held at 0 or more.
    const QString shown =
        QFontMetricsF(font).elidedText(text, Qt::ElideRight, std::max<qreal>(0, box.width()));
    painter.drawText(box, int(alignment | Qt::AlignVCenter | Qt::TextSingleLine), shown);
}

// The set's date as the cover shows it, in the chosen language's way of writing dates.
QString coverDate(const QDate& date) {
    return QLocale().toString(
        date, QCoreApplication::translate("SheetPainter", "yyyy/MM/dd", "date format of a cover"));
}

void paintHeader(QPainter& painter, const Frame& frame, const SheetSong& song) {
    const qreal titleHeight = Frame::lineHeight(frame.titleFont);
    QString key;
    if (song.keyShift != 0)
        key = QCoreApplication::translate("SheetPainter", "キー %1")
                  .arg(KeyShift::signedShift(song.keyShift));
    const qreal keyWidth =
        key.isEmpty() ? 0 : QFontMetricsF(frame.titleFont).horizontalAdvance(key) + frame.base;
    drawLine(painter, frame.titleFont, textColour,
             QRectF(0, 0, frame.width - keyWidth, titleHeight), Qt::AlignLeft, song.name);
    if (!key.isEmpty()) {
        drawLine(painter, frame.titleFont, textColour,
                 QRectF(frame.width - keyWidth, 0, keyWidth, titleHeight), Qt::AlignRight, key);
    }
    drawLine(painter, frame.artistFont, textColour,
             QRectF(0, titleHeight, frame.width, Frame::lineHeight(frame.artistFont)),
             Qt::AlignLeft, song.artist);
}

// Each text is shortened within its own third, so a long set name cannot run into the song's name.
// Cover sheets pass an empty song name.
void paintFooter(QPainter& painter, const Frame& frame, const QString& setName,
                 const QString& songName, int number, int count) {
    const qreal height = Frame::lineHeight(frame.footerFont);
    // The line touches the bottom edge; the rest of the frame's footer height is the gap above it.
    const qreal y = frame.height - height;
    const qreal third = frame.width / 3;
    drawLine(painter, frame.footerFont, footerColour, QRectF(0, y, third, height), Qt::AlignLeft,
             setName);
    drawLine(painter, frame.footerFont, footerColour, QRectF(third, y, third, height),
             Qt::AlignHCenter, songName);
    drawLine(painter, frame.footerFont, footerColour, QRectF(2 * third, y, third, height),
             Qt::AlignRight, QStringLiteral("%1 / %2").arg(number).arg(count));
}

void paintCover(QPainter& painter, const Frame& frame, const SheetDocument& document,
                const Sheet& sheet, const QList<int>& firstSheets) {
    qreal y = 0;
    if (sheet.firstListed == 0) {
        const qreal titleHeight = Frame::lineHeight(frame.coverTitleFont);
        drawLine(painter, frame.coverTitleFont, textColour, QRectF(0, 0, frame.width, titleHeight),
                 Qt::AlignLeft, document.setName);
        drawLine(painter, frame.artistFont, textColour,
                 QRectF(0, titleHeight, frame.width, Frame::lineHeight(frame.artistFont)),
                 Qt::AlignLeft, coverDate(document.date));
        y = frame.coverListTop;
    }
    const qreal h = frame.listLineHeight;
    const qreal w = frame.width;
    const qreal number = 2.5 * frame.base;
    const qreal nameLeft = number + frame.base;
    const qreal artistLeft = 0.52 * w;
    const qreal keyLeft = 0.8 * w;
    const qreal sheetLeft = 0.88 * w;
    for (int i = sheet.firstListed; i < sheet.firstListed + sheet.listedCount; ++i) {
        const SheetSong& song = document.songs[i];
        drawLine(painter, frame.listFont, textColour, QRectF(0, y, number, h), Qt::AlignRight,
                 QStringLiteral("%1.").arg(i + 1));
        drawLine(painter, frame.listFont, textColour,
                 QRectF(nameLeft, y, artistLeft - nameLeft - frame.base, h), Qt::AlignLeft,
                 song.name);
        drawLine(painter, frame.listFont, textColour,
                 QRectF(artistLeft, y, keyLeft - artistLeft - frame.base, h), Qt::AlignLeft,
                 song.artist);
        drawLine(painter, frame.listFont, textColour, QRectF(keyLeft, y, sheetLeft - keyLeft, h),
                 Qt::AlignLeft, KeyShift::signedShift(song.keyShift));
        drawLine(painter, frame.listFont, textColour, QRectF(sheetLeft, y, w - sheetLeft, h),
                 Qt::AlignRight, QString::number(firstSheets.value(i)));
        painter.fillRect(QRectF(0, y + h - PageGeometry::lineWidth, w, PageGeometry::lineWidth),
                         lineColour);
        y += h;
    }
}

void paintTitle(QPainter& painter, const Frame& frame, const SheetDocument& document) {
    const qreal titleHeight = Frame::lineHeight(frame.coverTitleFont);
    const qreal top = frame.contentBottom() / 3;
    drawLine(painter, frame.coverTitleFont, textColour, QRectF(0, top, frame.width, titleHeight),
             Qt::AlignHCenter, document.setName);
    const qreal lineHeight = Frame::lineHeight(frame.listFont);
    drawLine(
        painter, frame.listFont, textColour,
        QRectF(0, top + titleHeight + frame.base, frame.width, lineHeight), Qt::AlignHCenter,
        QCoreApplication::translate("SheetPainter", "%Ln 曲", nullptr, int(document.songs.size())));
    drawLine(painter, frame.artistFont, textColour,
             QRectF(0, top + titleHeight + frame.base + lineHeight, frame.width,
                    Frame::lineHeight(frame.artistFont)),
             Qt::AlignHCenter, coverDate(document.date));
}

// A contents or index sheet; every song line links to the song's first sheet.
void paintList(QPainter& painter, const Frame& frame, const Sheet& sheet, int sheetIndex,
               const QList<int>& firstSheets, QList<SheetPainter::Link>& links) {
    qreal y = 0;
    if (sheet.firstListed == 0) {
        const qreal headingHeight = Frame::lineHeight(frame.coverTitleFont);
        drawLine(painter, frame.coverTitleFont, textColour,
                 QRectF(0, 0, frame.width, headingHeight), Qt::AlignLeft,
                 sheet.kind == SheetKind::Contents
                     ? QCoreApplication::translate("SheetPainter", "目次")
                     : QCoreApplication::translate("SheetPainter", "索引"));
        y = headingHeight + frame.base;
    }
    const qreal h = frame.listLineHeight;
    const qreal w = frame.width;
    const qreal number = 4 * frame.base;
    const qreal detailLeft = 0.55 * w;
    for (const ListLine& line : sheet.lines) {
        const qreal left = line.indent * 1.5 * frame.base;
        if (line.song < 0) {
            drawLine(painter, line.indent == 0 ? frame.headingFont : frame.listFont, textColour,
                     QRectF(left, y, w - left, h), Qt::AlignLeft | Qt::AlignBottom, line.text);
        } else {
            const bool detail = !line.detail.isEmpty();
            drawLine(painter, frame.listFont, textColour,
                     QRectF(left, y, (detail ? detailLeft - frame.base : w - number) - left, h),
                     Qt::AlignLeft, line.text);
            if (detail) {
                drawLine(painter, frame.artistFont, textColour,
                         QRectF(detailLeft, y, w - number - detailLeft, h), Qt::AlignLeft,
                         line.detail);
            }
            const int target = firstSheets.value(line.song);
            drawLine(painter, frame.listFont, textColour, QRectF(w - number, y, number, h),
                     Qt::AlignRight, QString::number(target));
            painter.fillRect(
                QRectF(left, y + h - PageGeometry::lineWidth, w - left, PageGeometry::lineWidth),
                lineColour);
            links.append({sheetIndex, QRectF(left, y, w - left, h), target - 1});
        }
        y += h;
    }
}

} // namespace

namespace SheetPainter {

qreal typePoints(PaperType type) {
    switch (type) {
    case PaperType::Small:
        return 10;
    case PaperType::Normal:
        break;
    case PaperType::Large:
        return 14;
    }
    return 12;
}

// Only the US system gives Letter; the British imperial system gets A4 with the metric ones.
QPageSize pageSizeForLocale(const QLocale& locale) {
    return QPageSize(locale.measurementSystem() == QLocale::ImperialUSSystem ? QPageSize::Letter
                                                                             : QPageSize::A4);
}

// The default printer's own paper wins; without a printer or a valid size, the locale decides.
QPageSize defaultPageSize() {
    const QPrinterInfo printer = QPrinterInfo::defaultPrinter();
    if (!printer.isNull() && printer.defaultPageSize().isValid())
        return printer.defaultPageSize();
    // The system's locale, not the program's default, tells how the user measures.
    return pageSizeForLocale(QLocale::system());
}

Plan paint(const SheetDocument& document, QPagedPaintDevice& device) {
    const qreal margin = marginMillimetres;
    device.setPageMargins(QMarginsF(margin, margin, margin, margin), QPageLayout::Millimeter);
    const qreal scale = device.logicalDpiX() / 72.0;
    const Frame frame(device.width() / scale, device.height() / scale, typePoints(document.type));
    const Layout layout = layOut(document, frame);

    Plan plan;
    plan.sheetCount = int(layout.sheets.size());
    plan.firstSheets = layout.firstSheets;
    if (document.songbook) {
        if (layout.contentsSheet >= 0)
            plan.outline.append(
                {QCoreApplication::translate("SheetPainter", "目次"), layout.contentsSheet});
        for (qsizetype i = 0; i < document.songs.size(); ++i)
            plan.outline.append({document.songs[i].name, layout.firstSheets[i] - 1});
        if (layout.indexSheet >= 0)
            plan.outline.append(
                {QCoreApplication::translate("SheetPainter", "索引"), layout.indexSheet});
    }

    QPainter painter;
    if (!painter.begin(&device))
        return plan;
    painter.scale(scale, scale);
    for (qsizetype n = 0; n < layout.sheets.size(); ++n) {
        if (n > 0)
            device.newPage();
        const Sheet& sheet = layout.sheets[n];
        QString songName;
        switch (sheet.kind) {
        case SheetKind::Cover:
            paintCover(painter, frame, document, sheet, layout.firstSheets);
            break;
        case SheetKind::Title:
            paintTitle(painter, frame, document);
            break;
        case SheetKind::Contents:
        case SheetKind::Index:
            paintList(painter, frame, sheet, int(n), layout.firstSheets, plan.links);
            break;
        case SheetKind::Blank:
            break;
        case SheetKind::Song:
            if (sheet.song < 0)
                break;
            songName = document.songs[sheet.song].name;
            if (sheet.header) {
                paintHeader(painter, frame, document.songs[sheet.song]);
                paintChordBox(painter, frame, document, document.songs[sheet.song],
                              sheet.boxChords);
            }
            for (const PlacedRow& row : sheet.rows)
                paintRow(painter, row);
            break;
        }
        paintFooter(painter, frame, document.setName, songName, int(n + 1),
                    int(layout.sheets.size()));
    }
    painter.end();
    return plan;
}

QByteArray renderPdf(const SheetDocument& document, const QPageSize& pageSize) {
    QByteArray bytes;
    Plan plan;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setPageSize(pageSize);
        writer.setCreator(QStringLiteral("Verlume"));
        writer.setTitle(document.cover || document.songbook || document.songs.isEmpty()
                            ? document.setName
                            : document.songs.first().name);
        plan = paint(document, writer);
    }
    const qreal margin = marginMillimetres * 72 / 25.4;
    const QSizeF size = pageSize.sizePoints();
    const auto toPdf = [&](const QRectF& box) {
        return QRectF(margin + box.left(), size.height() - margin - box.bottom(), box.width(),
                      box.height());
    };
    QList<PdfFinish::Link> links;
    for (const Link& link : plan.links)
        links.append({link.sheet, toPdf(link.box), link.target});
    QList<PdfFinish::Bookmark> bookmarks;
    for (const OutlineEntry& entry : plan.outline)
        bookmarks.append({entry.title, entry.sheet});
    return PdfFinish::finish(bytes, links, bookmarks);
}

QString writePdf(const SheetDocument& document, const QString& path, const QPageSize& pageSize,
                 bool standardOutput) {
    const auto failed = [&](const QString& reason) {
        return QCoreApplication::translate("SheetPainter", "PDF を書き出せませんでした: %1（%2）")
            .arg(path, reason);
    };
    if (standardOutput && SafeFile::isStandardOutput(path)) {
        const QByteArray bytes = renderPdf(document, pageSize);
        // The descriptor itself, not stdio's buffer: a failed write (a full disk) is seen at
        // once, and nothing printed through stdio can get in between.
        std::fflush(stdout);
        QFile out;
        if (!out.open(fileno(stdout), QIODevice::WriteOnly | QIODevice::Unbuffered))
            return failed(out.errorString());
        const QString reason = SafeFile::writeAll(out, bytes);
        return reason.isEmpty() ? QString() : failed(reason);
    }
    if (QFileInfo(path).isDir())
        return failed(QCoreApplication::translate("SheetPainter", "フォルダです"));
    // The whole document is made first; the file is replaced only by a complete one.
    const QByteArray bytes = renderPdf(document, pageSize);
    SafeFile::Writer file(path);
    if (!file.open() || !file.write(bytes) || !file.commit())
        return failed(file.error());
    return {};
}

QString print(const SheetDocument& document, QPrinter& printer) {
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty())
        return writePdf(document, printer.outputFileName(), printer.pageLayout().pageSize());
    const Plan plan = paint(document, printer);
    if (plan.sheetCount == 0 || printer.printerState() == QPrinter::Error)
        return QCoreApplication::translate("SheetOutput", "印刷できませんでした");
    return {};
}

} // namespace SheetPainter
