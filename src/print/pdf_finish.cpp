#include "print/pdf_finish.h"

#include <QFont>
#include <QHash>
#include <QMap>
#include <QRawFont>
#include <QRegularExpression>

#include <optional>

namespace {

// Code points below the ideographs that share a glyph with one of them, in the faces sheets are
// set in, and that ideograph: the radicals, and a few of the first extension.
const QHash<char16_t, char16_t>& lookAlikes() {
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
            const QRawFont face = QRawFont::fromFont(font);
            if (!face.isValid())
                continue;
            const QList<quint32> glyphs = face.glyphIndexesForString(ideographs);
            QHash<quint32, char16_t> ideographOf;
            for (qsizetype i = 0; i < glyphs.size(); ++i) {
                if (glyphs[i] != 0 && !ideographOf.contains(glyphs[i]))
                    ideographOf.insert(glyphs[i], char16_t(0x4E00 + i));
            }
            const QList<quint32> lower = face.glyphIndexesForString(below);
            for (qsizetype i = 0; i < lower.size(); ++i) {
                const auto it = ideographOf.constFind(lower[i]);
                if (lower[i] != 0 && it != ideographOf.constEnd())
                    found.insert(char16_t(0x2E80 + i), *it);
            }
        }
        return found;
    }();
    return table;
}

// Renames the four-digit text of the hex token at `at` ("<XXXX>") when it is a look-alike.
void rename(QByteArray& pdf, qsizetype at) {
    if (at + 6 > pdf.size() || pdf[at] != '<' || pdf[at + 5] != '>')
        return;
    bool ok = false;
    const uint code = pdf.mid(at + 1, 4).toUInt(&ok, 16);
    if (!ok)
        return;
    const auto it = lookAlikes().constFind(char16_t(code));
    if (it == lookAlikes().constEnd())
        return;
    const QByteArray hex = QByteArray::number(uint(*it), 16).toUpper().rightJustified(4, '0');
    pdf.replace(at + 1, 4, hex);
}

QList<qsizetype> tokens(const QByteArray& pdf, qsizetype from, qsizetype to) {
    QList<qsizetype> found;
    for (qsizetype i = pdf.indexOf('<', from); i >= 0 && i < to; i = pdf.indexOf('<', i + 1))
        found.append(i);
    return found;
}

// Each line of a text map section: "<src> <dst>" (bfchar), "<lo> <hi> <dst>" or
// "<lo> <hi> [<dst> ...]" (bfrange). A range mapped to consecutive texts is left alone.
void renameSection(QByteArray& pdf, const QByteArray& begin, const QByteArray& end, bool ranges) {
    for (qsizetype from = pdf.indexOf(begin); from >= 0; from = pdf.indexOf(begin, from)) {
        const qsizetype to = pdf.indexOf(end, from);
        if (to < 0)
            return;
        qsizetype line = from + begin.size();
        while (line < to) {
            qsizetype next = pdf.indexOf('\n', line + 1);
            if (next < 0 || next > to)
                next = to;
            const QList<qsizetype> found = tokens(pdf, line, next);
            const qsizetype bracket = pdf.indexOf('[', line);
            if (!ranges) {
                if (found.size() == 2)
                    rename(pdf, found[1]);
            } else if (bracket >= 0 && bracket < next) {
                for (const qsizetype at : found) {
                    if (at > bracket)
                        rename(pdf, at);
                }
            } else if (found.size() == 3 && pdf.mid(found[0], 6) == pdf.mid(found[1], 6)) {
                rename(pdf, found[2]);
            }
            line = next;
        }
        from = to;
    }
}

std::optional<int> number(const QByteArray& text, const QByteArray& key) {
    const QRegularExpression pattern(QRegularExpression::escape(QString::fromLatin1(key)) +
                                     QStringLiteral("\\s+(\\d+)"));
    const QRegularExpressionMatch match = pattern.match(QString::fromLatin1(text));
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1).toInt();
}

// The text of object `id` between "obj" and "endobj".
std::optional<QByteArray> object(const QByteArray& pdf, int id) {
    const QByteArray head = "\n" + QByteArray::number(id) + " 0 obj";
    const qsizetype at = pdf.lastIndexOf(head);
    if (at < 0)
        return std::nullopt;
    const qsizetype start = at + head.size();
    const qsizetype end = pdf.indexOf("endobj", start);
    if (end < 0)
        return std::nullopt;
    return pdf.mid(start, end - start);
}

QByteArray textString(const QString& text) {
    QByteArray hex = "<FEFF";
    for (const QChar c : text)
        hex += QByteArray::number(c.unicode(), 16).toUpper().rightJustified(4, '0');
    return hex + '>';
}

QByteArray real(qreal value) {
    return QByteArray::number(value, 'f', 2);
}

} // namespace

void PdfFinish::nameIdeographs(QByteArray& pdf) {
    renameSection(pdf, "beginbfrange", "endbfrange", true);
    renameSection(pdf, "beginbfchar", "endbfchar", false);
}

QByteArray PdfFinish::withNavigation(const QByteArray& pdf, const QList<Link>& links,
                                     const QList<Bookmark>& bookmarks) {
    const qsizetype trailerAt = pdf.lastIndexOf("trailer");
    const qsizetype startAt = pdf.lastIndexOf("startxref");
    if (trailerAt < 0 || startAt < trailerAt)
        return pdf;
    const QByteArray trailer = pdf.mid(trailerAt, startAt - trailerAt);
    const std::optional<int> size = number(trailer, "/Size");
    const std::optional<int> root = number(trailer, "/Root");
    const std::optional<int> info = number(trailer, "/Info");
    const std::optional<int> previous = number(pdf.mid(startAt), "startxref");
    if (!size || !root || !previous)
        return pdf;
    const std::optional<QByteArray> catalog = object(pdf, *root);
    if (!catalog)
        return pdf;
    const std::optional<int> pagesId = number(*catalog, "/Pages");
    const std::optional<QByteArray> pagesTree = pagesId ? object(pdf, *pagesId) : std::nullopt;
    if (!pagesTree)
        return pdf;
    const qsizetype kidsAt = pagesTree->indexOf("/Kids");
    const qsizetype kidsEnd = pagesTree->indexOf(']', kidsAt);
    if (kidsAt < 0 || kidsEnd < 0)
        return pdf;
    QList<int> pages;
    static const QRegularExpression reference(QStringLiteral("(\\d+)\\s+0\\s+R"));
    for (auto it =
             reference.globalMatch(QString::fromLatin1(pagesTree->mid(kidsAt, kidsEnd - kidsAt)));
         it.hasNext();)
        pages.append(it.next().captured(1).toInt());

    QMap<int, QByteArray> objects;
    int next = *size;
    const auto destination = [&](int sheet) {
        return "[" + QByteArray::number(pages.value(sheet)) + " 0 R /Fit]";
    };
    QMap<int, QList<int>> annotationsOf;
    for (const Link& link : links) {
        if (link.sheet < 0 || link.sheet >= pages.size() || link.target < 0 ||
            link.target >= pages.size())
            continue;
        const int id = next++;
        const QRectF& b = link.box;
        objects.insert(id, "<<\n/Type /Annot\n/Subtype /Link\n/Rect [" + real(b.left()) + ' ' +
                               real(b.top()) + ' ' + real(b.right()) + ' ' + real(b.bottom()) +
                               "]\n/Border [0 0 0]\n/Dest " + destination(link.target) + "\n>>");
        annotationsOf[link.sheet].append(id);
    }
    for (auto it = annotationsOf.cbegin(); it != annotationsOf.cend(); ++it) {
        const std::optional<QByteArray> page = object(pdf, pages[it.key()]);
        const std::optional<int> annots = page ? number(*page, "/Annots") : std::nullopt;
        if (!annots)
            return pdf;
        QByteArray array = "[";
        for (const int id : it.value())
            array += ' ' + QByteArray::number(id) + " 0 R";
        objects.insert(*annots, array + " ]");
    }

    QByteArray newCatalog = catalog->trimmed();
    if (!bookmarks.isEmpty() && newCatalog.endsWith(">>")) {
        const int outline = next++;
        const int first = next;
        next += int(bookmarks.size());
        for (qsizetype i = 0; i < bookmarks.size(); ++i) {
            QByteArray item = "<<\n/Title " + textString(bookmarks[i].title) + "\n/Parent " +
                              QByteArray::number(outline) + " 0 R\n";
            if (i > 0)
                item += "/Prev " + QByteArray::number(first + i - 1) + " 0 R\n";
            if (i + 1 < bookmarks.size())
                item += "/Next " + QByteArray::number(first + i + 1) + " 0 R\n";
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
        objects.insert(*root, newCatalog);
    }
    if (objects.isEmpty())
        return pdf;

    QByteArray out = pdf;
    if (!out.endsWith('\n'))
        out += '\n';
    QMap<int, qsizetype> offsets;
    for (auto it = objects.cbegin(); it != objects.cend(); ++it) {
        offsets.insert(it.key(), out.size());
        out += QByteArray::number(it.key()) + " 0 obj\n" + it.value() + "\nendobj\n";
    }
    const qsizetype xref = out.size();
    out += "xref\n";
    for (auto it = offsets.cbegin(); it != offsets.cend(); ++it) {
        out += QByteArray::number(it.key()) + " 1\n" +
               QByteArray::number(it.value()).rightJustified(10, '0') + " 00000 n \n";
    }
    out += "trailer\n<<\n/Size " + QByteArray::number(next) + "\n/Root " +
           QByteArray::number(*root) + " 0 R\n";
    if (info)
        out += "/Info " + QByteArray::number(*info) + " 0 R\n";
    out += "/Prev " + QByteArray::number(*previous) + "\n>>\nstartxref\n" +
           QByteArray::number(xref) + "\n%%EOF\n";
    return out;
}
