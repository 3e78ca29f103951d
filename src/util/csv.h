#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

// The songs CSV file: UTF-8 without a byte order mark, fields separated by commas, rows by
// CR LF with none after the last row. A field is quoted only when it holds a comma, a double
// quote, a CR or an LF, with its double quotes doubled. Every field is text.
namespace Csv {

using Rows = QList<QStringList>;

// Builds CSV text in UTF-8 one row at a time, so that a long table need never be held as rows:
// only its bytes are. A row without fields adds nothing between its separators.
class Writer {
public:
    void appendRow(const QStringList& row);
    // The text not yet taken, valid until the next append or clear.
    QByteArrayView text() const { return {m_buffer.constData(), m_size}; }
    // Drops the text, keeping its room: for handing the text on in pieces. The next row still
    // starts with its separator.
    void clear() { m_size = 0; }
    // The text; the writer is empty afterwards, with no rows.
    QByteArray take();

private:
    // Makes room for `bytes` more bytes past the end.
    char* reserve(qsizetype bytes);

    QByteArray m_buffer; // written up to m_size, room after that
    qsizetype m_size = 0;
    qsizetype m_rows = 0;
};

// The rows as CSV text in UTF-8, without a byte order mark.
QByteArray write(const Rows& rows);

// CSV text in UTF-8 split into rows and fields, each field decoded only when its row is asked
// for: a large file is held once, as its bytes. The text must be valid UTF-8 (findUtf8Fault). The
// syntax is all ASCII, so the bytes are split first and each field is decoded on its own. Every
// character is kept, a U+FEFF at the start of a field included. Outside quotes, CR LF, a lone LF
// and a lone CR each end a row (a file written by another tool may use any of them); inside quotes
// they are text. A line ending at the very end adds no row; an empty line gives a row of one empty
// field. Malformed quoting is read leniently: an unclosed quote runs to the end, text after a
// closing quote is kept.
class Table {
public:
    Table() = default;
    explicit Table(QByteArray text);

    qsizetype rowCount() const { return m_rowStarts.size(); }
    qsizetype fieldCount(qsizetype row) const { return fieldEnd(row) - m_rowStarts.at(row); }
    QStringList row(qsizetype row) const;
    // The row whose quoted field no closing quote ends, so that it ran to the end of the text
    // and took every line after it; -1 when every quote is closed.
    qsizetype unclosedQuoteRow() const { return m_unclosedQuoteRow; }

private:
    // A field's bytes as they stand in the text, its quotes included.
    struct Span {
        qsizetype begin = 0;
        qsizetype end = 0;
    };
    qsizetype fieldEnd(qsizetype row) const {
        return row + 1 < m_rowStarts.size() ? m_rowStarts.at(row + 1) : m_fields.size();
    }
    QString field(Span span) const;

    QByteArray m_text;
    QList<Span> m_fields;         // every field of every row, in order
    QList<qsizetype> m_rowStarts; // each row's first field in m_fields
    qsizetype m_unclosedQuoteRow = -1;
};

// Where bytes stop being valid UTF-8.
struct Utf8Fault {
    qsizetype byteOffset = 0; // from 0
    int line = 1;             // from 1, counting LF
};

// Strict UTF-8: overlong forms, surrogates and code points past U+10FFFF are faults too. A byte
// order mark is kept as a character.
std::optional<Utf8Fault> findUtf8Fault(const QByteArray& bytes);

} // namespace Csv
