#include "util/csv.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <QVarLengthArray>

#include <cstring>

namespace {

bool needsQuotes(QStringView field) {
    for (const QChar c : field) {
        if (c == u',' || c == u'"' || c == u'\r' || c == u'\n')
            return true;
    }
    return false;
}

} // namespace

QByteArray Csv::write(const Rows& rows) {
    // Room for the worst case (three bytes per UTF-16 unit, every field quoted, every quote
    // doubled); only the pages actually written are ever touched.
    qsizetype capacity = 0;
    for (const QStringList& row : rows) {
        for (const QString& field : row)
            capacity += 3 * (field.size() + field.count(u'"')) + 3;
        capacity += 2;
    }
    QByteArray out(capacity, Qt::Uninitialized);
    char* end = out.data();
    QStringEncoder encoder(QStringEncoder::Utf8, QStringConverter::Flag::Stateless);

    for (qsizetype r = 0; r < rows.size(); ++r) {
        if (r > 0) {
            *end++ = '\r';
            *end++ = '\n';
        }
        const QStringList& row = rows.at(r);
        for (qsizetype f = 0; f < row.size(); ++f) {
            if (f > 0)
                *end++ = ',';
            const QString& field = row.at(f);
            if (!needsQuotes(field)) {
                end = encoder.appendToBuffer(end, field);
                continue;
            }
            *end++ = '"';
            if (field.contains(u'"')) {
                QString doubled = field;
                doubled.replace(u'"', QStringLiteral("\"\""));
                end = encoder.appendToBuffer(end, doubled);
            } else {
                end = encoder.appendToBuffer(end, field);
            }
            *end++ = '"';
        }
    }
    out.truncate(end - out.data());
    return out;
}

Csv::Rows Csv::read(QByteArrayView text) {
    // Kept as a character: a byte order mark at the start of a field is text there.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringConverter::Flag::Stateless |
                                                     QStringConverter::Flag::ConvertInitialBom);
    Rows rows;
    QStringList row;
    // A field is one slice of the text, or several when doubled quotes split it.
    QVarLengthArray<QByteArrayView, 4> pieces;
    QByteArray joined;
    const auto takeField = [&] {
        if (pieces.size() == 1) {
            row.append(QString(decoder.decode(pieces.front())));
        } else {
            joined.clear();
            for (QByteArrayView piece : pieces)
                joined.append(piece);
            row.append(QString(decoder.decode(joined)));
        }
        pieces.clear();
    };

    const qsizetype n = text.size();
    qsizetype i = 0;
    // True while the characters read so far belong to a row that has not ended yet.
    bool rowOpen = false;

    while (i < n) {
        rowOpen = true;
        if (text[i] == '"') {
            // Quoted: up to the next quote that is not doubled.
            ++i;
            for (;;) {
                const qsizetype quote = text.indexOf('"', i);
                if (quote < 0) {
                    pieces.append(text.sliced(i));
                    i = n;
                    break;
                }
                pieces.append(text.sliced(i, quote + 1 - i)); // with one quote, for a doubled one
                i = quote + 1;
                if (i < n && text[i] == '"') {
                    ++i;
                    continue;
                }
                pieces.back().chop(1); // the closing quote
                break;
            }
        }
        // Bare text, or what follows a closing quote, up to the field's end.
        const qsizetype start = i;
        while (i < n && text[i] != ',' && text[i] != '\r' && text[i] != '\n')
            ++i;
        if (i > start || pieces.isEmpty())
            pieces.append(text.sliced(start, i - start));

        takeField();
        if (i == n)
            break;
        if (text[i] == ',') {
            ++i;
            if (i == n)
                row.append(QString()); // a trailing comma ends with an empty field
            continue;
        }
        // A row ends: CR LF, or a lone CR or LF.
        if (text[i] == '\r' && i + 1 < n && text[i + 1] == '\n')
            ++i;
        ++i;
        rows.append(row);
        row.clear();
        rowOpen = false;
    }
    if (rowOpen)
        rows.append(row);
    return rows;
}

std::optional<Csv::Utf8Fault> Csv::findUtf8Fault(const QByteArray& bytes) {
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    int line = 1;
    while (i < n) {
        // Chord sheets are mostly ASCII: step over eight such bytes at a time.
        while (i + 8 <= n) {
            quint64 word;
            std::memcpy(&word, data + i, 8);
            if (word & 0x8080808080808080ULL)
                break;
            for (int k = 0; k < 8; ++k)
                line += data[i + k] == '\n';
            i += 8;
        }
        if (i == n)
            break;
        const unsigned char lead = data[i];
        if (lead < 0x80) {
            if (lead == '\n')
                ++line;
            ++i;
            continue;
        }
        int length = 0;
        char32_t min = 0;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            min = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3;
            min = 0x800;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            min = 0x10000;
        } else {
            return Utf8Fault{i, line};
        }
        if (i + length > n)
            return Utf8Fault{i, line};
        char32_t code = lead & (0x7F >> length);
        for (int k = 1; k < length; ++k) {
            const unsigned char next = data[i + k];
            if ((next & 0xC0) != 0x80)
                return Utf8Fault{i, line};
            code = (code << 6) | (next & 0x3F);
        }
        if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return Utf8Fault{i, line};
        i += length;
    }
    return std::nullopt;
}
