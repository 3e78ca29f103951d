/*
 * Adds links, bookmarks and corrected text maps to a finished PDF by appending an incremental
 * update; the bytes already there stay as they are. finish() finds the catalog, pages and fonts
 * through the cross-reference table, gathers new and replaced objects in one map keyed by object
 * number, and writes them out only at the end. Until then it can still give up and return its
 * input unchanged, which it does when the structure it needs is not found. The parsing is textual
 * and expects the plain layout of Qt's PDF writer, not PDF in general.
 */
#include "print/pdf_finish.h"

#include <QFont>
#include <QHash>
#include <QMap>
#include <QRawFont>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <optional>

namespace {

// Code points below the ideographs that share a glyph with one of them, in the faces sheets are
// set in, and that ideograph: the radicals, and a few of the first extension.
const QHash<char16_t, char16_t>& lookAlikes() {
    // Built once, on first use, as it looks up some 29,000 characters in two weights. If neither
    // face is valid the table stays empty and texts pass through unchanged.
    static const QHash<char16_t, char16_t> table = [] {
        QHash<char16_t, char16_t> found;
        QString ideographs;
        for (char16_t c = 0x4E00; c <= 0x9FFF; ++c)
            ideographs.append(QChar(c));
        QString below;
        for (char16_t c = 0x2E80; c < 0x4E00; ++c)
            below.append(QChar(c));
        for (const bool bold : {false, true}) {
            QFont font(QStringLiteral("Noto Sans CJK JP"));
            font.setBold(bold);
            font.setPixelSize(12);
            const QRawFont face = QRawFont::fromFont(font);
            if (!face.isValid())
                continue;
            // The string holds no surrogate pairs, so glyph i belongs to code point 0x4E00 + i.
            const QList<quint32> glyphs = face.glyphIndexesForString(ideographs);
            QHash<quint32, char16_t> ideographOf;
            for (qsizetype i = 0; i < glyphs.size(); ++i) {
                // Glyph 0 means the face lacks the character. Where ideographs share a glyph, the
                // lowest code point is kept.
                if (glyphs[i] != 0 && !ideographOf.contains(glyphs[i]))
                    ideographOf.insert(glyphs[i], char16_t(0x4E00 + i));
            }
            const QList<quint32> lower = face.glyphIndexesForString(below);
            for (qsizetype i = 0; i < lower.size(); ++i) {
                const auto it = ideographOf.constFind(lower[i]);
                // Index 128 is U+2F00; if its glyph is also that of U+4E00, the table maps 2F00 to
                // 4E00. Missing characters must be left out here too, or they would all seem to
                // share glyph 0.
                if (lower[i] != 0 && it != ideographOf.constEnd())
                    found.insert(char16_t(0x2E80 + i), *it);
            }
        }
        return found;
    }();
    return table;
}

// A text map's entries, glyph (CID) by glyph: the hex digits of each one's text.
using TextMap = QMap<uint, QByteArray>;

// `ok` turns false for an empty text or one too large for 32 bits, so callers check it before
// using the value.
uint hexValue(const QByteArray& hex, bool* ok) {
    return hex.toUInt(ok, 16);
}

// Four upper-case digits, as the text map's codes are written: 65 gives "0041".
QByteArray hex4(uint value) {
    return QByteArray::number(value, 16).toUpper().rightJustified(4, '0');
}

// The text map of a ToUnicode stream. Qt 6.4 may start a block past its first hundred ranges
// with stray bytes, and a block it counts may hold lines that are not its own. The writer lists
// its ranges in glyph order from glyph 0, so a line is taken only where it continues that order:
// a stray line never names a glyph, and a glyph whose line is missing is left without a text
// rather than read as another character.
std::optional<TextMap> readTextMap(const QByteArray& stream) {
    qsizetype at = stream.indexOf("endcodespacerange\n");
    // Only range blocks are understood. A map with single-character blocks, the form
    // writeTextMap() produces, is refused and so left as it stands.
    if (at < 0 || stream.contains("beginbfchar"))
        return std::nullopt;
    // Groups 1 and 2 are the first and last glyph, group 4 a single text, group 5 the inside of a
    // bracketed list with one text per glyph.
    static const QRegularExpression entry(QStringLiteral(
        "<([0-9A-F]{4})> <([0-9A-F]{4})> (<([0-9A-F]+)>|\\[((?:<[0-9A-F]+> ?)*)\\])\n"));
    static const QRegularExpression item(QStringLiteral("<([0-9A-F]+)>"));
    TextMap map;
    uint next = 0;
    // Latin-1 turns each byte into one character, so the byte offset `at` is valid in this string
    // too.
    const QString text = QString::fromLatin1(stream);
    for (auto it = entry.globalMatch(text, at); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        bool lowOk = false;
        bool highOk = false;
        const uint low = hexValue(m.captured(1).toLatin1(), &lowOk);
        const uint high = hexValue(m.captured(2).toLatin1(), &highOk);
        // After a line for glyphs 0000 to 0004, `next` is 5, and a line starting at 0003 is passed
        // over.
        if (!lowOk || !highOk || high < low || low < next)
            continue;
        // The single text has at least one digit when it matches, so an empty group 4 means the
        // list form.
        if (!m.captured(4).isEmpty()) {
            // One text, counting up from the first glyph.
            const QByteArray first = m.captured(4).toLatin1();
            bool ok = false;
            const uint start = hexValue(first, &ok);
            // Only a text of one UTF-16 unit can be counted up; a longer one is accepted for a
            // single glyph alone.
            if (!ok || (first.size() != 4 && low != high))
                continue;
            // <0005> <0007> <0041> gives glyphs 5, 6 and 7 the texts 0041, 0042 and 0043.
            for (uint g = low; g <= high; ++g)
                map.insert(g, first.size() == 4 ? hex4(start + g - low) : first);
        } else {
            QList<QByteArray> texts;
            for (auto items = item.globalMatch(m.captured(5)); items.hasNext();)
                texts.append(items.next().captured(1).toLatin1());
            // Glyphs 0005 to 0007 need exactly three texts; with another number it is unclear
            // which text belongs to which glyph.
            if (texts.size() != qsizetype(high - low + 1))
                continue;
            for (uint g = low; g <= high; ++g)
                map.insert(g, texts[g - low]);
        }
        // Reached only by accepted lines, so a rejected one does not move the expected position.
        next = high + 1;
    }
    if (map.isEmpty())
        return std::nullopt;
    return map;
}

// Writes one entry per glyph instead of ranges, because neighbouring texts need not be consecutive
// once some have been replaced. QMap keeps the glyphs ascending.
QByteArray writeTextMap(const TextMap& map) {
    QByteArray out = "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                     "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                     "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
                     "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
    const QList<uint> glyphs = map.keys();
    // At most a hundred entries a block, as readers expect.
    for (qsizetype i = 0; i < glyphs.size(); i += 100) {
        // 250 glyphs make blocks of 100, 100 and 50; the count written before each block must
        // match its entries.
        const qsizetype n = std::min<qsizetype>(100, glyphs.size() - i);
        out += QByteArray::number(n) + " beginbfchar\n";
        for (qsizetype k = i; k < i + n; ++k)
            out += '<' + hex4(glyphs[k]) + "> <" + map.value(glyphs[k]) + ">\n";
        out += "endbfchar\n";
    }
    return out + "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
}

// Takes the first place where the key is followed by white space and digits. For a reference such
// as "/Root 12 0 R" that is the object number, 12; a value that starts with a bracket does not
// match.
std::optional<int> number(const QByteArray& text, const QByteArray& key) {
    const QRegularExpression pattern(QRegularExpression::escape(QString::fromLatin1(key)) +
                                     QStringLiteral("\\s+(\\d+)"));
    const QRegularExpressionMatch match = pattern.match(QString::fromLatin1(text));
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1).toInt();
}

// Where each object's live definition starts, by the writer's cross-reference table: the writer
// may leave earlier definitions of a number in the file that no longer stand for that object.
using Offsets = QHash<int, qsizetype>;

// Reads only the table that the last "startxref" points to and does not follow /Prev. An empty
// result is no error: definitionOf() then searches the file instead.
Offsets offsetsOf(const QByteArray& pdf) {
    Offsets offsets;
    const std::optional<int> at = number(pdf.mid(pdf.lastIndexOf("startxref")), "startxref");
    if (!at || *at < 0 || *at >= pdf.size() || !pdf.mid(*at).startsWith("xref\n"))
        return offsets;
    // Steps over "xref" and its newline to the first section head.
    qsizetype line = *at + 5;
    // Sections of "first count" followed by count entries of 20 bytes.
    while (true) {
        const qsizetype end = pdf.indexOf('\n', line);
        if (end < 0)
            break;
        const QList<QByteArray> head = pdf.mid(line, end - line).trimmed().split(' ');
        bool firstOk = false;
        bool countOk = false;
        const int first = head.size() == 2 ? head[0].toInt(&firstOk) : 0;
        const int count = head.size() == 2 ? head[1].toInt(&countOk) : 0;
        // The word "trailer" after the last section is not two numbers and ends the loop here.
        if (!firstOk || !countOk)
            break;
        line = end + 1;
        for (int i = 0; i < count && line + 20 <= pdf.size(); ++i, line += 20) {
            // An entry is a ten-digit offset, a space, a five-digit generation and a space, so the
            // type is at byte 17. Free entries, marked 'f', have no definition to point to.
            if (pdf.at(line + 17) != 'n')
                continue;
            bool ok = false;
            const qsizetype offset = pdf.mid(line, 10).toLongLong(&ok);
            if (ok)
                offsets.insert(first + i, offset);
        }
    }
    return offsets;
}

// Where object `id`'s definition starts ("id 0 obj"), or -1.
qsizetype definitionOf(const QByteArray& pdf, const Offsets& offsets, int id) {
    const QByteArray head = QByteArray::number(id) + " 0 obj";
    const qsizetype at = offsets.value(id, -1);
    // The offset counts only if the object's head really stands there.
    if (at >= 0 && pdf.mid(at, head.size()) == head)
        return at;
    // Without a usable table, the last definition in the file.
    const qsizetype last = pdf.lastIndexOf("\n" + head);
    // The newline in the search keeps "2 0 obj" from matching inside "12 0 obj"; adding 1 steps
    // past it.
    return last < 0 ? -1 : last + 1;
}

// The text of object `id` between "obj" and "endobj".
std::optional<QByteArray> object(const QByteArray& pdf, const Offsets& offsets, int id) {
    const qsizetype at = definitionOf(pdf, offsets, id);
    if (at < 0)
        return std::nullopt;
    const qsizetype start = pdf.indexOf("obj", at) + 3;
    // Stops at the first "endobj", so this suits dictionaries and arrays; stream contents go
    // through streamData().
    const qsizetype end = pdf.indexOf("endobj", start);
    if (end < 0)
        return std::nullopt;
    return pdf.mid(start, end - start);
}

// The bytes of stream object `id`, as long as its dictionary says: the stream may hold anything,
// "endstream" included.
std::optional<QByteArray> streamData(const QByteArray& pdf, const Offsets& offsets, int id) {
    const qsizetype at = definitionOf(pdf, offsets, id);
    const qsizetype start = at < 0 ? -1 : pdf.indexOf("stream\n", at);
    if (start < 0)
        return std::nullopt;
    // Searches only the dictionary before the data, so bytes in the stream cannot pass for a
    // length.
    const std::optional<int> length = number(pdf.mid(at, start - at), "/Length");
    // 7 is the size of "stream" with its newline.
    if (!length || start + 7 + *length > pdf.size())
        return std::nullopt;
    return pdf.mid(start + 7, *length);
}

// UTF-16 in hex behind the byte order mark FEFF, so titles in any script need no escaping: "A"
// becomes <FEFF0041>. Characters outside the basic plane come out as their two surrogates.
QByteArray textString(const QString& text) {
    QByteArray hex = "<FEFF";
    for (const QChar c : text)
        hex += QByteArray::number(c.unicode(), 16).toUpper().rightJustified(4, '0');
    return hex + '>';
}

// Fixed notation, as PDF numbers have no exponent form.
QByteArray real(qreal value) {
    return QByteArray::number(value, 'f', 2);
}

} // namespace

QByteArray PdfFinish::finish(const QByteArray& pdf, const QList<Link>& links,
                             const QList<Bookmark>& bookmarks) {
    const qsizetype trailerAt = pdf.lastIndexOf("trailer");
    const qsizetype startAt = pdf.lastIndexOf("startxref");
    // A missing "startxref" gives -1, which is below `trailerAt`, so this covers it as well.
    if (trailerAt < 0 || startAt < trailerAt)
        return pdf;
    const QByteArray trailer = pdf.mid(trailerAt, startAt - trailerAt);
    const std::optional<int> size = number(trailer, "/Size");
    const std::optional<int> root = number(trailer, "/Root");
    const std::optional<int> info = number(trailer, "/Info");
    // The old table's offset, which the new trailer names as /Prev.
    const std::optional<int> previous = number(pdf.mid(startAt), "startxref");
    if (!size || !root || !previous)
        return pdf;
    const Offsets offsets = offsetsOf(pdf);
    const std::optional<QByteArray> catalog = object(pdf, offsets, *root);
    if (!catalog)
        return pdf;
    const std::optional<int> pagesId = number(*catalog, "/Pages");
    const std::optional<QByteArray> pagesTree =
        pagesId ? object(pdf, offsets, *pagesId) : std::nullopt;
    if (!pagesTree)
        return pdf;
    const qsizetype kidsAt = pagesTree->indexOf("/Kids");
    const qsizetype kidsEnd = pagesTree->indexOf(']', kidsAt);
    if (kidsAt < 0 || kidsEnd < 0)
        return pdf;
    // The order of /Kids gives the sheet numbers that links and bookmarks use; each entry is taken
    // as a page, so the tree has to be flat.
    QList<int> pages;
    static const QRegularExpression reference(QStringLiteral("(\\d+)\\s+0\\s+R"));
    for (auto it =
             reference.globalMatch(QString::fromLatin1(pagesTree->mid(kidsAt, kidsEnd - kidsAt)));
         it.hasNext();)
        pages.append(it.next().captured(1).toInt());

    // Object number to body. An existing number replaces that object, while numbers from `next` on
    // are new.
    QMap<int, QByteArray> objects;
    // /Size is one more than the highest number in use, so it is itself the first free one.
    int next = *size;

    // The text maps the fonts name as they stand: the writer may have defined a font object more
    // than once, and an earlier definition's map number may since belong to another object.
    static const QRegularExpression fontObject(
        QStringLiteral("\\n(\\d+) 0 obj\\n<< /Type /Font\\n"));
    // A set, since fonts can share a map and a font defined twice is matched twice.
    QSet<int> textMaps;
    for (auto it = fontObject.globalMatch(QString::fromLatin1(pdf)); it.hasNext();) {
        const std::optional<QByteArray> font = object(pdf, offsets, it.next().captured(1).toInt());
        if (const std::optional<int> map = font ? number(*font, "/ToUnicode") : std::nullopt)
            textMaps.insert(*map);
    }
    for (const int id : std::as_const(textMaps)) {
        if (objects.contains(id))
            continue;
        const std::optional<QByteArray> stream = streamData(pdf, offsets, id);
        if (!stream)
            continue;
        std::optional<TextMap> map = readTextMap(*stream);
        if (!map)
            continue;
        for (QByteArray& text : *map) {
            bool ok = false;
            // Only texts of a single UTF-16 unit are looked up; longer ones give `ok` false and
            // stay. The glyph drawn is the same, but copying and searching then yield the ordinary
            // ideograph.
            const uint code = text.size() == 4 ? hexValue(text, &ok) : 0;
            const auto ideograph =
                ok ? lookAlikes().constFind(char16_t(code)) : lookAlikes().constEnd();
            if (ideograph != lookAlikes().constEnd())
                text = hex4(*ideograph);
        }
        const QByteArray data = writeTextMap(*map);
        // The length covers the map alone; the map ends in a newline, which puts "endstream" on
        // its own line.
        objects.insert(id, "<< /Length " + QByteArray::number(data.size()) + " >>\nstream\n" +
                               data + "endstream");
    }
    // A sheet outside the list would give object 0, so callers check or clamp it first. /Fit shows
    // the whole page.
    const auto destination = [&](int sheet) {
        return "[" + QByteArray::number(pages.value(sheet)) + " 0 R /Fit]";
    };
    QMap<int, QList<int>> annotationsOf;
    for (const Link& link : links) {
        // Checked before a number is taken, so a skipped link leaves no gap in the numbering.
        if (link.sheet < 0 || link.sheet >= pages.size() || link.target < 0 ||
            link.target >= pages.size())
            continue;
        const int id = next++;
        // The box is written without conversion and must already be in the page's PDF coordinates.
        const QRectF& b = link.box;
        objects.insert(id, "<<\n/Type /Annot\n/Subtype /Link\n/Rect [" + real(b.left()) + ' ' +
                               real(b.top()) + ' ' + real(b.right()) + ' ' + real(b.bottom()) +
                               "]\n/Border [0 0 0]\n/Dest " + destination(link.target) + "\n>>");
        annotationsOf[link.sheet].append(id);
    }
    for (auto it = annotationsOf.cbegin(); it != annotationsOf.cend(); ++it) {
        // Links are grouped by sheet because a page has a single annotation array, which is
        // replaced as a whole.
        const std::optional<QByteArray> page = object(pdf, offsets, pages[it.key()]);
        const std::optional<int> annots = page ? number(*page, "/Annots") : std::nullopt;
        // Without an array object to replace, the whole update is given up, text maps and
        // bookmarks included.
        if (!annots)
            return pdf;
        QByteArray array = "[";
        for (const int id : it.value())
            array += ' ' + QByteArray::number(id) + " 0 R";
        objects.insert(*annots, array + " ]");
    }

    // Trimmed so that the closing ">>" is at the very end, where it is tested and later cut off.
    QByteArray newCatalog = catalog->trimmed();
    if (!bookmarks.isEmpty() && newCatalog.endsWith(">>")) {
        const int outline = next++;
        // Item numbers are reserved as one block, so /Prev and /Next can be worked out before the
        // items exist. With `next` at 40 and three bookmarks, the outline is 40, the items are 41
        // to 43, and `next` becomes 44.
        const int first = next;
        next += int(bookmarks.size());
        for (qsizetype i = 0; i < bookmarks.size(); ++i) {
            QByteArray item = "<<\n/Title " + textString(bookmarks[i].title) + "\n/Parent " +
                              QByteArray::number(outline) + " 0 R\n";
            if (i > 0)
                item += "/Prev " + QByteArray::number(first + i - 1) + " 0 R\n";
            if (i + 1 < bookmarks.size())
                item += "/Next " + QByteArray::number(first + i + 1) + " 0 R\n";
            // Unlike a link, a bookmark is not dropped, as its neighbours already name its number.
            // With four pages, sheet 9 becomes 3.
            item += "/Dest " +
                    destination(std::clamp(bookmarks[i].sheet, 0, int(pages.size()) - 1)) + "\n>>";
            objects.insert(first + int(i), item);
        }
        objects.insert(outline,
                       "<<\n/Type /Outlines\n/First " + QByteArray::number(first) + " 0 R\n/Last " +
                           QByteArray::number(first + bookmarks.size() - 1) + " 0 R\n/Count " +
                           QByteArray::number(bookmarks.size()) + "\n>>");
        newCatalog.chop(2);
        newCatalog +=
            "/Outlines " + QByteArray::number(outline) + " 0 R\n/PageMode /UseOutlines\n>>";
        // Keeps the catalog's own number, so /Root in the new trailer stays the same.
        objects.insert(*root, newCatalog);
    }
    // Nothing to add, so no empty update is appended.
    if (objects.isEmpty())
        return pdf;

    // Appending keeps the offsets in the old table valid.
    QByteArray out = pdf;
    if (!out.endsWith('\n'))
        out += '\n';
    QMap<int, qsizetype> written;
    for (auto it = objects.cbegin(); it != objects.cend(); ++it) {
        // Taken before the object is appended, so it is the offset of its first digit.
        written.insert(it.key(), out.size());
        out += QByteArray::number(it.key()) + " 0 obj\n" + it.value() + "\nendobj\n";
    }
    const qsizetype xref = out.size();
    out += "xref\n";
    for (auto it = written.cbegin(); it != written.cend(); ++it) {
        // Each object gets its own section of one entry, as the numbers need not be consecutive.
        // The entry must be exactly 20 bytes, hence the space before the newline.
        out += QByteArray::number(it.key()) + " 1\n" +
               QByteArray::number(it.value()).rightJustified(10, '0') + " 00000 n \n";
    }
    // `next` is past each number handed out above, so /Size covers the new objects.
    out += "trailer\n<<\n/Size " + QByteArray::number(next) + "\n/Root " +
           QByteArray::number(*root) + " 0 R\n";
    if (info)
        out += "/Info " + QByteArray::number(*info) + " 0 R\n";
    // Through /Prev, readers find the objects this update does not replace.
    out += "/Prev " + QByteArray::number(*previous) + "\n>>\nstartxref\n" +
           QByteArray::number(xref) + "\n%%EOF\n";
    return out;
}
