#pragma once

#include <QByteArray>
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

// The rows as CSV text. A row without fields adds nothing between its separators.
QString write(const Rows& rows);

// The rows of CSV text. Outside quotes, CR LF, a lone LF and a lone CR each end a row (a file
// written by another tool may use any of them); inside quotes they are text. A line ending at
// the very end adds no row; an empty line gives a row of one empty field. Malformed quoting is
// read leniently: an unclosed quote runs to the end, text after a closing quote is kept.
Rows read(QStringView text);

// Where bytes stop being valid UTF-8.
struct Utf8Fault {
    qsizetype byteOffset = 0; // from 0
    int line = 1;             // from 1, counting LF
};

// Strict UTF-8: overlong forms, surrogates and code points past U+10FFFF are faults too. A byte
// order mark is kept as a character.
std::optional<Utf8Fault> findUtf8Fault(const QByteArray& bytes);

} // namespace Csv
