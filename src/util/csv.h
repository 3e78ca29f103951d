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

// The rows as CSV text in UTF-8, without a byte order mark. A row without fields adds nothing
// between its separators.
QByteArray write(const Rows& rows);

// The rows of CSV text in UTF-8, which must be valid (findUtf8Fault). The syntax is all ASCII,
// so the bytes are split first and each field is decoded on its own: no copy of the whole text
// is made. Every character is kept, a U+FEFF at the start of a field included. Outside quotes, CR
// LF, a lone LF and a lone CR each end a row (a file written by another tool may use any of them);
// inside quotes they are text. A line ending at the very end adds no row; an empty line gives a row
// of one empty field. Malformed quoting is read leniently: an unclosed quote runs to the end, text
// after a closing quote is kept.
Rows read(QByteArrayView text);

// Where bytes stop being valid UTF-8.
struct Utf8Fault {
    qsizetype byteOffset = 0; // from 0
    int line = 1;             // from 1, counting LF
};

// Strict UTF-8: overlong forms, surrogates and code points past U+10FFFF are faults too. A byte
// order mark is kept as a character.
std::optional<Utf8Fault> findUtf8Fault(const QByteArray& bytes);

} // namespace Csv
