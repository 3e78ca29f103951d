#pragma once

#include <QByteArray>
#include <QString>

// Turns the bytes of a song file into text. Unicode is read from its byte order mark (UTF-8,
// UTF-16 and UTF-32) or as UTF-8 when the bytes are valid UTF-8; other files are the old
// encodings people's songs come in, told apart by a detector: Shift_JIS, EUC-JP, Windows-1252
// and ISO-8859-1/-15. Anything else is refused whole, without a guess, so that nothing
// misread is ever stored; a NUL character says the file is no text at all.
namespace TextDecoding {

struct Result {
    QString text;     // without the byte order mark
    QString error;    // empty when the bytes were read
    QString encoding; // the old encoding it was read from ("Shift_JIS"); empty for Unicode
};

Result decode(const QByteArray& bytes);

} // namespace TextDecoding
