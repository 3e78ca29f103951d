#include "util/csv.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>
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

char* Csv::Writer::reserve(qsizetype bytes) {
    if (m_buffer.size() - m_size < bytes) {
        // Doubling keeps the appends linear; a large buffer grows without being copied.
        m_buffer.resize(std::max(m_size + bytes, 2 * m_buffer.size()));
    }
    return m_buffer.data() + m_size;
}

void Csv::Writer::appendRow(const QStringList& row) {
    // Room for the worst case: three bytes per UTF-16 unit, every quote doubled, the quotes and
    // the separators.
    qsizetype room = 2;
    for (const QString& field : row)
        room += 3 * (field.size() + field.count(u'"')) + 3;
    char* const begin = reserve(room);
    char* end = begin;
    QStringEncoder encoder(QStringEncoder::Utf8, QStringConverter::Flag::Stateless);

    if (m_rows > 0) {
        *end++ = '\r';
        *end++ = '\n';
    }
    for (qsizetype f = 0; f < row.size(); ++f) {
        if (f > 0)
            *end++ = ',';
        const QString& field = row.at(f);
        if (!needsQuotes(field)) {
            end = encoder.appendToBuffer(end, field);
            continue;
        }
        *end++ = '"';
        // Each run up to a quote, then the quote doubled.
        QStringView rest(field);
        for (qsizetype quote = rest.indexOf(u'"'); quote >= 0; quote = rest.indexOf(u'"')) {
            end = encoder.appendToBuffer(end, rest.first(quote));
            *end++ = '"';
            *end++ = '"';
            rest = rest.sliced(quote + 1);
        }
        end = encoder.appendToBuffer(end, rest);
        *end++ = '"';
    }
    m_size += end - begin;
    ++m_rows;
}

QByteArray Csv::Writer::take() {
    m_buffer.truncate(m_size);
    QByteArray text = std::move(m_buffer);
    m_buffer = QByteArray();
    m_size = 0;
    m_rows = 0;
    return text;
}

QByteArray Csv::write(const Rows& rows) {
    Writer writer;
    for (const QStringList& row : rows)
        writer.appendRow(row);
    return writer.take();
}

Csv::Table::Table(QByteArray text)
    : m_text(std::move(text)) {
    const QByteArrayView bytes(m_text);
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    // True while the characters read so far belong to a row that has not ended yet.
    bool rowOpen = false;

    while (i < n) {
        if (!rowOpen) {
            m_rowStarts.append(m_fields.size());
            rowOpen = true;
        }
        const qsizetype start = i;
        if (bytes[i] == '"') {
            // Quoted: up to the next quote that is not doubled, or to the end when none closes it.
            ++i;
            for (;;) {
                const qsizetype quote = bytes.indexOf('"', i);
                if (quote < 0) {
                    m_unclosedQuoteRow = m_rowStarts.size() - 1;
                    i = n;
                    break;
                }
                i = quote + 1;
                if (i < n && bytes[i] == '"') {
                    ++i;
                    continue;
                }
                break;
            }
        }
        // Bare text, or what follows a closing quote, up to the field's end.
        while (i < n && bytes[i] != ',' && bytes[i] != '\r' && bytes[i] != '\n')
            ++i;
        m_fields.append({start, i});
        if (i == n)
            break;
        if (bytes[i] == ',') {
            ++i;
            if (i == n)
                m_fields.append({n, n}); // a trailing comma ends with an empty field
            continue;
        }
        // A row ends: CR LF, or a lone CR or LF.
        if (bytes[i] == '\r' && i + 1 < n && bytes[i + 1] == '\n')
            ++i;
        ++i;
        rowOpen = false;
    }
}

QStringList Csv::Table::row(qsizetype row) const {
    QStringList fields;
    const qsizetype end = fieldEnd(row);
    fields.reserve(end - m_rowStarts.at(row));
    for (qsizetype f = m_rowStarts.at(row); f < end; ++f)
        fields.append(field(m_fields.at(f)));
    return fields;
}

QString Csv::Table::field(Span span) const {
    // Kept as a character: a byte order mark at the start of a field is text there.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringConverter::Flag::Stateless |
                                                     QStringConverter::Flag::ConvertInitialBom);
    QByteArrayView raw = QByteArrayView(m_text).sliced(span.begin, span.end - span.begin);
    if (!raw.startsWith('"'))
        return decoder.decode(raw);
    // The quoted text with its doubled quotes made single, then whatever follows the closing
    // quote (read leniently, as text).
    QByteArray text;
    text.reserve(raw.size());
    raw = raw.sliced(1);
    for (;;) {
        const qsizetype quote = raw.indexOf('"');
        if (quote < 0) {
            text.append(raw);
            break;
        }
        text.append(raw.first(quote));
        if (quote + 1 < raw.size() && raw[quote + 1] == '"') {
            text.append('"');
            raw = raw.sliced(quote + 2);
            continue;
        }
        text.append(raw.sliced(quote + 1));
        break;
    }
    return decoder.decode(text);
}

std::optional<Csv::Utf8Fault> Csv::findUtf8Fault(const QByteArray& bytes) {
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype n = bytes.size();
    // Lines are counted only for a fault: the scan itself stays a plain byte test.
    const auto fault = [&bytes](qsizetype offset) {
        return Utf8Fault{offset, int(QByteArrayView(bytes).first(offset).count('\n')) + 1};
    };
    qsizetype i = 0;
    while (i < n) {
        // Chord sheets are mostly ASCII: step over eight such bytes at a time.
        while (i + 8 <= n) {
            quint64 word;
            std::memcpy(&word, data + i, 8);
            if (word & 0x8080808080808080ULL)
                break;
            i += 8;
        }
        if (i == n)
            break;
        const unsigned char lead = data[i];
        if (lead < 0x80) {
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
            return fault(i);
        }
        if (i + length > n)
            return fault(i);
        char32_t code = lead & (0x7F >> length);
        for (int k = 1; k < length; ++k) {
            const unsigned char next = data[i + k];
            if ((next & 0xC0) != 0x80)
                return fault(i);
            code = (code << 6) | (next & 0x3F);
        }
        if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return fault(i);
        i += length;
    }
    return std::nullopt;
}
