#pragma once

#include <QByteArray>
#include <QList>
#include <QRectF>
#include <QString>

// Finishing touches on the PDF that Qt's writer makes, for what it does not write itself.
namespace PdfFinish {

// CJK faces draw some ideographs with the glyph of a look-alike radical (青 with ⻘), and the
// writer names each glyph's text by the lowest code point that maps to it: the radical. Copied
// or searched, "青い空" would then not be found. Every such name is turned back into the
// ideograph; both are four hex digits, so no offset in the file moves.
void nameIdeographs(QByteArray& pdf);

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

// The PDF with link annotations and an outline (bookmarks) added as an update at its end. The
// PDF is returned unchanged when its structure is not the one expected.
QByteArray withNavigation(const QByteArray& pdf, const QList<Link>& links,
                          const QList<Bookmark>& bookmarks);

} // namespace PdfFinish
