#pragma once

#include <QByteArray>
#include <QList>
#include <QRectF>
#include <QString>

// Finishing touches on the PDF that Qt's writer makes, for what it does not write itself.
namespace PdfFinish {

// A place on a sheet (0-based) that takes the reader to another sheet. In PDF points from the
// sheet's bottom left.
struct Link {
    int sheet = 0;
    QRectF box;
    int target = 0;
};

struct Bookmark {
    QString title;
    int sheet = 0;
};

// The PDF with what Qt's writer leaves out or gets wrong put right, as an update at its end:
// - every font's text map (ToUnicode), written anew. The writer's own loses its entries after
//   the first hundred ranges (so text of a document with many different kanji cannot be
//   searched), and names a glyph by the lowest code point that maps to it: CJK faces draw some
//   ideographs with the glyph of a look-alike radical, so 青 would read as ⻘;
// - link annotations and an outline (bookmarks).
// A part whose structure is not the one expected is left as it is.
QByteArray finish(const QByteArray& pdf, const QList<Link>& links,
                  const QList<Bookmark>& bookmarks);

} // namespace PdfFinish
