#pragma once

#include "print/sheet_document.h"

#include <QLocale>
#include <QPageSize>
#include <QRectF>

class QPagedPaintDevice;
class QPrinter;

// Draws a SheetDocument on paper with the same rows the screen draws, from PageGeometry, but in
// type of a fixed point size (one unit is one point). Laid out for paper: a label, a comment or a
// chord row never ends a sheet without the row it introduces, a song shrinks a step rather than
// spill a few rows onto a sheet of their own, and a row taller than a sheet goes on over the
// next at a line boundary. Text stays text.
namespace SheetPainter {

inline constexpr qreal marginMillimetres = 15;

// The text size of each PaperType, in points.
qreal typePoints(PaperType type);

// A place on a sheet that takes the reader to another sheet (contents and index lines).
struct Link {
    // 0-based sheets.
    int sheet = 0;
    // Inside the margins, in points from the top left.
    QRectF box;
    int target = 0;
};

// A bookmark of the PDF's outline.
struct OutlineEntry {
    QString title;
    int sheet = 0;
};

// Where the sheets of a document begin, 1-based, for the cover's list.
struct Plan {
    int sheetCount = 0;
    // The first sheet of each song.
    QList<int> firstSheets;
    QList<Link> links;
    QList<OutlineEntry> outline;
};

// The default printer's paper; without a printer, Letter where the locale measures in inches
// and A4 everywhere else.
QPageSize defaultPageSize();
QPageSize pageSizeForLocale(const QLocale& locale);

// Paints every sheet on `device` (a QPdfWriter or a QPrinter), setting its margins.
Plan paint(const SheetDocument& document, QPagedPaintDevice& device);

// The whole document as the bytes of a PDF file, with its outline, links and text maps.
QByteArray renderPdf(const SheetDocument& document, const QPageSize& pageSize);

// Writes the document as PDF to `path` through a temporary file that replaces `path` only once
// it is complete. With `standardOutput`, "-" is standard output (the command line's pipe).
// Returns an empty string, or why nothing was written.
QString writePdf(const SheetDocument& document, const QString& path, const QPageSize& pageSize,
                 bool standardOutput = false);

// Prints the document on `printer` as the print dialog left it. A printer that writes a PDF file
// (the dialog's "Print to File") gets the file writePdf writes, every word searchable, with its
// bookmarks and links; Qt's own PDF output has neither. Returns an empty string, or why
// nothing was printed.
QString print(const SheetDocument& document, QPrinter& printer);

} // namespace SheetPainter
