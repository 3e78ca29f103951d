/*
 * Picks the encoding from the leading bytes, checks the whole input and only then converts it, so
 * a result holds either text or an error. UTF-16 is checked by the scan here, UTF-8 by the CSV
 * code's scan. Both report a byte offset and a line, which become the user's message.
 */
#include "util/text_decoding.h"

#include "util/csv.h"

#include <QStringDecoder>

namespace {

// Where UTF-16 stops being valid: an odd byte left over or a lone surrogate. Line counts LF.
std::optional<Csv::Utf8Fault> findUtf16Fault(QByteArrayView units, bool littleEndian) {
    int line = 1;
    const qsizetype count = units.size() / 2;
    auto unitAt = [&](qsizetype i) -> char16_t {
        // The bytes 42 30 in little-endian order, or 30 42 in big-endian order, both give U+3042.
        const auto lo = uchar(units[2 * i + (littleEndian ? 0 : 1)]);
        const auto hi = uchar(units[2 * i + (littleEndian ? 1 : 0)]);
        return char16_t(hi << 8 | lo);
    };
    for (qsizetype i = 0; i < count; ++i) {
        const char16_t unit = unitAt(i);
        if (QChar::isHighSurrogate(unit)) {
            // A high surrogate as the last whole unit has no partner and is a fault too.
            if (i + 1 >= count || !QChar::isLowSurrogate(unitAt(i + 1)))
                return Csv::Utf8Fault{2 * i, line};
            // Steps over the low half, which the next round would otherwise take for a lone
            // surrogate.
            ++i;
        } else if (QChar::isLowSurrogate(unit)) {
            return Csv::Utf8Fault{2 * i, line};
        } else if (unit == u'\n') {
            ++line;
        }
    }
    // Checked last, so that an earlier fault is the one reported.
    if (units.size() % 2 != 0)
        return Csv::Utf8Fault{units.size() - 1, line};
    return std::nullopt;
}

} // namespace

QString TextDecoding::notUnicodeMessage(qsizetype byteOffset, int line) {
    return QStringLiteral("ファイルが UTF-8 ではありません（%1行目、先頭から %2 バイト目）。"
                          "Shift_JIS で保存されたファイルかもしれません。"
                          "UTF-8 で保存し直してから読み込んでください。"
                          "何も読み込んでいません。")
        .arg(line)
        .arg(byteOffset + 1);
}

TextDecoding::Result TextDecoding::decode(const QByteArray& bytes) {
    Result result;
    const QByteArrayView view(bytes);
    // UTF-32 marks start like UTF-16's little-endian one; they are not read.
    const bool utf32 = view.startsWith(QByteArrayView("\xFF\xFE\x00\x00", 4)) ||
                       view.startsWith(QByteArrayView("\x00\x00\xFE\xFF", 4));
    if (!utf32 && (view.startsWith("\xFF\xFE") || view.startsWith("\xFE\xFF"))) {
        const bool littleEndian = view.startsWith("\xFF\xFE");
        const QByteArrayView units = view.sliced(2);
        if (const auto fault = findUtf16Fault(units, littleEndian)) {
            // The scan began after the two-byte mark, so its offset is moved back to count from
            // the start of the file: a fault in unit 3 is at 6 in the units and 8 in the file,
            // shown as byte 9.
            result.error = notUnicodeMessage(fault->byteOffset + 2, fault->line);
            return result;
        }
        QStringDecoder decoder(littleEndian ? QStringConverter::Utf16LE : QStringConverter::Utf16BE,
                               QStringConverter::Flag::Stateless |
                                   QStringConverter::Flag::ConvertInitialBom);
        // With ConvertInitialBom a second U+FEFF right after the mark stays in the text as a
        // character.
        result.text = decoder.decode(units);
        return result;
    }
    const qsizetype skip = view.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    if (utf32) {
        result.error = notUnicodeMessage(0, 1);
        return result;
    }
    // The check covers the mark as well, so the offset needs no correction here; the mark is
    // skipped only when converting.
    if (const auto fault = Csv::findUtf8Fault(bytes)) {
        result.error = notUnicodeMessage(fault->byteOffset, fault->line);
        return result;
    }
    // A NUL is no character of a text file: UTF-16 without its mark reads as UTF-8 with them.
    if (const qsizetype nul = view.indexOf('\0'); nul >= 0) {
        // The line is one more than the line feeds before the NUL.
        result.error = notUnicodeMessage(nul, int(view.first(nul).count('\n')) + 1);
        return result;
    }
    result.text = QString::fromUtf8(view.sliced(skip));
    return result;
}
