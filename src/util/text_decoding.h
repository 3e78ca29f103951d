#pragma once

#include <QByteArray>
#include <QString>

// Turns the bytes of a song file into text: UTF-8 with or without a byte order mark, or UTF-16
// with one. Anything else is refused whole, so that nothing half-read is ever applied.
namespace TextDecoding {

struct Result {
    QString text;  // without the byte order mark
    QString error; // empty when the bytes were read
};

Result decode(const QByteArray& bytes);

// The message for bytes that are none of the above, `byteOffset` from 0 and `line` from 1.
QString notUnicodeMessage(qsizetype byteOffset, int line);

} // namespace TextDecoding
