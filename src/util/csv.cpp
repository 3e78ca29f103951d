#include "util/csv.h"

namespace {

bool needsQuotes(const QString& field) {
    for (const QChar c : field) {
        if (c == u',' || c == u'"' || c == u'\r' || c == u'\n')
            return true;
    }
    return false;
}

void appendField(QString& out, const QString& field) {
    if (!needsQuotes(field)) {
        out += field;
        return;
    }
    out += u'"';
    qsizetype start = 0;
    for (qsizetype i = 0; i < field.size(); ++i) {
        if (field.at(i) == u'"') {
            out += QStringView(field).sliced(start, i + 1 - start);
            out += u'"';
            start = i + 1;
        }
    }
    out += QStringView(field).sliced(start);
    out += u'"';
}

} // namespace

QString Csv::write(const Rows& rows) {
    qsizetype size = 0;
    for (const QStringList& row : rows) {
        for (const QString& field : row)
            size += field.size() + 3;
        size += 2;
    }
    QString out;
    out.reserve(size);
    for (qsizetype r = 0; r < rows.size(); ++r) {
        if (r > 0)
            out += QLatin1String("\r\n");
        const QStringList& row = rows.at(r);
        for (qsizetype f = 0; f < row.size(); ++f) {
            if (f > 0)
                out += u',';
            appendField(out, row.at(f));
        }
    }
    return out;
}

Csv::Rows Csv::read(QStringView text) {
    Rows rows;
    QStringList row;
    QString field;
    const qsizetype n = text.size();
    qsizetype i = 0;
    // True while the characters read so far belong to a row that has not ended yet.
    bool rowOpen = false;

    while (i < n) {
        rowOpen = true;
        if (text[i] == u'"') {
            // Quoted: up to the next quote that is not doubled.
            ++i;
            for (;;) {
                const qsizetype quote = text.indexOf(u'"', i);
                if (quote < 0) {
                    field += text.sliced(i);
                    i = n;
                    break;
                }
                field += text.sliced(i, quote - i);
                i = quote + 1;
                if (i < n && text[i] == u'"') {
                    field += u'"';
                    ++i;
                    continue;
                }
                break;
            }
        }
        // Bare text, or what follows a closing quote, up to the field's end.
        const qsizetype start = i;
        while (i < n && text[i] != u',' && text[i] != u'\r' && text[i] != u'\n')
            ++i;
        field += text.sliced(start, i - start);

        row.append(field);
        field.clear();
        if (i == n)
            break;
        if (text[i] == u',') {
            ++i;
            if (i == n)
                row.append(QString()); // a trailing comma ends with an empty field
            continue;
        }
        // A row ends: CR LF, or a lone CR or LF.
        if (text[i] == u'\r' && i + 1 < n && text[i + 1] == u'\n')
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
