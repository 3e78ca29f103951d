#include "print/sheet_painter.h"

#include "util/chord_source_util.h"
#include "views/view_playlist_song.h"
#include "widgets/page_geometry.h"
#include "widgets/text_lines.h"

#include <QBuffer>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinterInfo>
#include <QSaveFile>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace {

constexpr auto paper = PageGeometry::Medium::Paper;

// The screen's colours over white: table lines and blank cells, text, the footer's quieter text.
const QColor lineColour(224, 224, 224);
const QColor textColour(Qt::black);
const QColor footerColour(97, 97, 97);

struct PlacedRow {
    ChordSheetRow row;
    PageGeometry::Row geometry;
    qreal y = 0;
};

struct Sheet {
    // -1 for a cover sheet.
    int song = -1;
    bool header = false;
    QList<PlacedRow> rows;
    // Cover sheets: the songs listed on this one.
    int firstListed = 0;
    int listedCount = 0;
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
    qreal headerHeight = 0;
    qreal footerHeight = 0;
    qreal listLineHeight = 0;
    qreal coverListTop = 0;

    qreal contentBottom() const { return height - footerHeight; }

    Frame(qreal w, qreal h)
        : width(w)
        , height(h)
        , base(PageGeometry::baseFontSize(w)) {
        titleFont = PageGeometry::textFont(1.4 * base, paper);
        titleFont.setBold(true);
        artistFont = PageGeometry::textFont(0.8 * base, paper);
        footerFont = PageGeometry::textFont(0.6 * base, paper);
        coverTitleFont = PageGeometry::textFont(2 * base, paper);
        coverTitleFont.setBold(true);
        listFont = PageGeometry::textFont(base, paper);
        headerHeight = lineHeight(titleFont) + lineHeight(artistFont) + 0.6 * base;
        footerHeight = lineHeight(footerFont) + 0.6 * base;
        listLineHeight = std::ceil(1.5 * QFontMetricsF(listFont).height());
        coverListTop =
            lineHeight(coverTitleFont) + lineHeight(artistFont) + 1.2 * base + listLineHeight;
    }

    static qreal lineHeight(const QFont& font) { return std::ceil(QFontMetricsF(font).height()); }
};

bool isEmptyText(const ChordSheetRow& row) {
    return row.isEmptyLine();
}

struct Layout {
    QList<Sheet> sheets;
    QList<int> firstSheets;
};

Layout layOut(const SheetDocument& document, const Frame& frame) {
    Layout layout;
    const qsizetype songCount = document.songs.size();
    if (document.cover) {
        const qreal bottom = frame.contentBottom();
        const int onFirst = std::max(1, int((bottom - frame.coverListTop) / frame.listLineHeight));
        const int onNext = std::max(1, int(bottom / frame.listLineHeight));
        int listed = 0;
        do {
            Sheet cover;
            cover.firstListed = listed;
            cover.listedCount =
                std::min<int>(int(songCount) - listed, layout.sheets.isEmpty() ? onFirst : onNext);
            listed += cover.listedCount;
            layout.sheets.append(cover);
        } while (listed < songCount);
    }

    for (qsizetype i = 0; i < songCount; ++i) {
        const SheetSong& song = document.songs[i];
        QList<ChordSheetPage> pages;
        ChordSourceUtil::generateChordList(song.source, pages, frame.contentBottom(), song.keyShift,
                                           frame.base, document.spelling);
        layout.firstSheets.append(int(layout.sheets.size()) + 1);
        for (qsizetype p = 0; p < pages.size(); ++p) {
            Sheet sheet;
            sheet.song = int(i);
            sheet.header = p == 0;
            qreal y = sheet.header ? frame.headerHeight : 0;
            const QList<ChordSheetRow>& rows = pages[p].rows;
            for (qsizetype r = 0; r < rows.size(); ++r) {
                const PageGeometry::Row geometry = PageGeometry::row(rows[r], frame.width, paper);
                if (y + geometry.height > frame.contentBottom() && !sheet.rows.isEmpty()) {
                    // Empty lines at a page's end are not worth a sheet of their own.
                    if (std::all_of(rows.begin() + r, rows.end(), isEmptyText))
                        break;
                    layout.sheets.append(sheet);
                    sheet = Sheet{};
                    sheet.song = int(i);
                    y = 0;
                }
                sheet.rows.append({rows[r], geometry, y});
                y += geometry.height;
            }
            layout.sheets.append(sheet);
        }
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

void drawTableBorder(QPainter& painter, qreal width, qreal height) {
    const qreal lw = PageGeometry::lineWidth;
    painter.fillRect(QRectF(0, 0, width, lw), lineColour);
    painter.fillRect(QRectF(0, height - lw, width, lw), lineColour);
}

void paintRow(QPainter& painter, const PlacedRow& placed, qreal width) {
    const ChordSheetRow& row = placed.row;
    const PageGeometry::Row& g = placed.geometry;
    const qreal lw = PageGeometry::lineWidth;
    painter.save();
    painter.translate(0, placed.y);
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

void drawLine(QPainter& painter, const QFont& font, const QColor& colour, const QRectF& box,
              Qt::Alignment alignment, const QString& text) {
    painter.setFont(font);
    painter.setPen(colour);
    const QString shown =
        QFontMetricsF(font).elidedText(text, Qt::ElideRight, std::max<qreal>(0, box.width()));
    painter.drawText(box, int(alignment | Qt::AlignVCenter | Qt::TextSingleLine), shown);
}

void paintHeader(QPainter& painter, const Frame& frame, const SheetSong& song) {
    const qreal titleHeight = Frame::lineHeight(frame.titleFont);
    QString key;
    if (song.keyShift != 0)
        key = QStringLiteral("キー ") + ViewPlaylistSong::signedShift(song.keyShift);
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

void paintFooter(QPainter& painter, const Frame& frame, const QString& setName,
                 const QString& songName, int number, int count) {
    const qreal height = Frame::lineHeight(frame.footerFont);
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
                 Qt::AlignLeft, document.date.toString(QStringLiteral("yyyy/MM/dd")));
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
                 Qt::AlignLeft, ViewPlaylistSong::signedShift(song.keyShift));
        drawLine(painter, frame.listFont, textColour, QRectF(sheetLeft, y, w - sheetLeft, h),
                 Qt::AlignRight, QString::number(firstSheets.value(i)));
        painter.fillRect(QRectF(0, y + h - PageGeometry::lineWidth, w, PageGeometry::lineWidth),
                         lineColour);
        y += h;
    }
}

// CJK faces draw a Kangxi radical and its ideograph with one glyph, and the PDF writer names
// each glyph's text by the first code point that maps to it: the radical. Text copied or
// searched from the sheet would then read "⼭⽥" for "山田". The radicals are renamed to the
// ideographs they stand for; both are four hex digits, so no offset in the file moves.
void nameIdeographsInTextMaps(QByteArray& pdf) {
    static const QByteArray begin = "beginbfrange";
    static const QByteArray end = "endbfrange";
    for (qsizetype from = pdf.indexOf(begin); from >= 0; from = pdf.indexOf(begin, from)) {
        const qsizetype to = pdf.indexOf(end, from);
        if (to < 0)
            break;
        for (qsizetype i = pdf.indexOf("<2F", from); i >= 0 && i + 6 <= to;
             i = pdf.indexOf("<2F", i + 1)) {
            if (pdf[i + 5] != '>')
                continue;
            bool ok = false;
            const char16_t code = char16_t(pdf.mid(i + 1, 4).toUInt(&ok, 16));
            if (!ok || code > 0x2FDF)
                continue;
            const QString ideograph =
                QString(QChar(code)).normalized(QString::NormalizationForm_KC);
            if (ideograph.size() == 1 && ideograph[0].unicode() != code) {
                const QByteArray hex =
                    QByteArray::number(ideograph[0].unicode(), 16).toUpper().rightJustified(4, '0');
                pdf.replace(i + 1, 4, hex);
            }
        }
        from = to;
    }
}

} // namespace

namespace SheetPainter {

QPageSize pageSizeForLocale(const QLocale& locale) {
    return QPageSize(locale.measurementSystem() == QLocale::ImperialUSSystem ? QPageSize::Letter
                                                                             : QPageSize::A4);
}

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
    const Frame frame(device.width() / scale, device.height() / scale);
    const Layout layout = layOut(document, frame);

    Plan plan;
    plan.sheetCount = int(layout.sheets.size());
    plan.firstSheets = layout.firstSheets;

    QPainter painter;
    if (!painter.begin(&device))
        return plan;
    painter.scale(scale, scale);
    for (qsizetype n = 0; n < layout.sheets.size(); ++n) {
        if (n > 0)
            device.newPage();
        const Sheet& sheet = layout.sheets[n];
        QString songName;
        if (sheet.song < 0) {
            if (document.cover)
                paintCover(painter, frame, document, sheet, layout.firstSheets);
        } else {
            const SheetSong& song = document.songs[sheet.song];
            songName = song.name;
            if (sheet.header)
                paintHeader(painter, frame, song);
            for (const PlacedRow& row : sheet.rows)
                paintRow(painter, row, frame.width);
        }
        paintFooter(painter, frame, document.setName, songName, int(n + 1),
                    int(layout.sheets.size()));
    }
    painter.end();
    return plan;
}

QString writePdf(const SheetDocument& document, const QString& path, const QPageSize& pageSize) {
    const auto failed = [&](const QString& reason) {
        return QStringLiteral("PDF を書き出せませんでした: %1（%2）").arg(path, reason);
    };
    if (QFileInfo(path).isDir())
        return failed(QStringLiteral("フォルダです"));
    // The whole document is made first; the file is replaced only by a complete one.
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setPageSize(pageSize);
        writer.setCreator(QStringLiteral("Verlume"));
        writer.setTitle(document.cover || document.songs.isEmpty() ? document.setName
                                                                   : document.songs.first().name);
        paint(document, writer);
    }
    nameIdeographsInTextMaps(bytes);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return failed(file.errorString());
    if (file.write(bytes) != bytes.size())
        return failed(file.errorString());
    if (!file.commit())
        return failed(file.errorString());
    return {};
}

} // namespace SheetPainter
