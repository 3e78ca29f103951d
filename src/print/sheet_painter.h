#pragma once

#include "print/sheet_document.h"

#include <QLocale>
#include <QPageSize>

class QPagedPaintDevice;

// Draws a SheetDocument on paper, page for page as the screen draws it: the same rows from
// PageGeometry, with sizes taken from the paper's text width the way the screen takes them from
// the window's width (one unit is one point). Each markup page starts a sheet; a page taller
// than a sheet goes on over the next ones, a whole row at a time. Text stays text.
namespace SheetPainter {

inline constexpr qreal marginMillimetres = 15;

// Where the sheets of a document begin, 1-based, for the cover's list.
struct Plan {
    int sheetCount = 0;
    // The first sheet of each song.
    QList<int> firstSheets;
};

// The default printer's paper; without a printer, Letter where the locale measures in inches
// and A4 everywhere else.
QPageSize defaultPageSize();
QPageSize pageSizeForLocale(const QLocale& locale);

// Paints every sheet on `device` (a QPdfWriter or a QPrinter), setting its margins.
Plan paint(const SheetDocument& document, QPagedPaintDevice& device);

// Writes the document as PDF to `path` through a temporary file that replaces `path` only once
// it is complete. Returns an empty string, or why nothing was written.
QString writePdf(const SheetDocument& document, const QString& path, const QPageSize& pageSize);

} // namespace SheetPainter
