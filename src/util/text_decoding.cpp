#include "util/text_decoding.h"

#include "util/csv.h"

#include <QCoreApplication>
#include <QLocale>
#include <QRegularExpression>
#include <QStringDecoder>

#include <uchardet/uchardet.h>

#include <memory>

namespace {

QString nothingRead() {
    return QCoreApplication::translate("TextDecoding", "何も読み込んでいません。");
}

QString notTextMessage(const QString& text, qsizetype nul) {
    return QCoreApplication::translate(
               "TextDecoding", "テキストファイルではありません（%1行目に NUL 文字があります）。")
               .arg(QLocale().toString(QStringView(text).first(nul).count(u'\n') + 1)) +
           nothingRead();
}

QString brokenUnicodeMessage(const char* encoding, qsizetype byteOffset, int line) {
    return QCoreApplication::translate(
               "TextDecoding",
               "%1 として正しくないバイトがあります（%2行目、先頭から %3 バイト目）。")
               .arg(QString::fromLatin1(encoding), QLocale().toString(line),
                    QLocale().toString(byteOffset + 1)) +
           nothingRead();
}

QString unknownEncodingMessage() {
    return QCoreApplication::translate(
               "TextDecoding",
               "文字コードがわかりません。UTF-8、UTF-16、UTF-32、Shift_JIS、EUC-JP、"
               "Windows-1252、ISO-8859-1、ISO-8859-15 のどれでもありません。"
               "UTF-8 で保存し直してから読み込んでください。") +
           nothingRead();
}

// The text of bytes in a Unicode encoding, or the message for the first byte that is not.
TextDecoding::Result decodeUnicode(QByteArrayView bytes, QStringConverter::Encoding encoding,
                                   const char* name, int unitSize) {
    TextDecoding::Result result;
    QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless);
    // Decoded a unit at a time up to the fault, so that the message names its place.
    result.text = decoder.decode(bytes);
    // The decoder lets a lone surrogate through; it is no character.
    qsizetype lone = -1;
    for (qsizetype i = 0; i < result.text.size() && lone < 0; ++i) {
        const QChar c = result.text[i];
        if (c.isHighSurrogate() && i + 1 < result.text.size() &&
            result.text[i + 1].isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            lone = i;
    }
    if (lone >= 0) {
        const int line = int(QStringView(result.text).first(lone).count(u'\n')) + 1;
        // Units before it: one a character in UTF-16 (pairs are two), one a code point in UTF-32.
        const qsizetype before =
            unitSize == 2 ? lone : QStringView(result.text).first(lone).toUcs4().size();
        result.text.clear();
        result.error =
            brokenUnicodeMessage(name, before * unitSize + (unitSize == 2 ? 2 : 4), line);
        return result;
    }
    if (decoder.hasError() || bytes.size() % unitSize != 0) {
        QStringDecoder probe(encoding, QStringConverter::Flag::Stateless);
        qsizetype offset = 0;
        int line = 1;
        // A rough place is enough: the first unit after which decoding fails.
        for (; offset + unitSize <= bytes.size(); offset += unitSize) {
            const QString piece = probe.decode(bytes.sliced(offset, unitSize));
            if (probe.hasError())
                break;
            line += int(piece.count(u'\n'));
        }
        result.text.clear();
        result.error = brokenUnicodeMessage(name, offset, line);
    }
    return result;
}

QString strictDecode(QByteArrayView bytes, const char* name, bool& ok) {
    QStringDecoder decoder(name, QStringConverter::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    ok = decoder.isValid() && !decoder.hasError() && !text.contains(QChar::ReplacementCharacter);
    return text;
}

// Japanese read in a Japanese encoding is full of kana; Western text misread as one is not.
bool readsAsJapanese(QByteArrayView bytes, const char* encoding) {
    bool ok = false;
    const QString text = strictDecode(bytes, encoding, ok);
    if (!ok)
        return false;
    qsizetype kana = 0;
    qsizetype other = 0;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x80)
            continue;
        if ((u >= 0x3040 && u <= 0x30FF) || u == 0x3001 || u == 0x3002)
            ++kana;
        else
            ++other;
    }
    return kana > 0 && kana * 10 >= (kana + other) * 3;
}

// The old encoding of bytes that are not UTF-8, as the detector sees it, limited to the ones we
// read; "" when it is none of them.
QByteArray oldEncodingOf(QByteArrayView bytes) {
    const std::unique_ptr<std::remove_pointer_t<uchardet_t>, void (*)(uchardet_t)> detector(
        uchardet_new(), uchardet_delete);
    uchardet_handle_data(detector.get(), bytes.data(), size_t(bytes.size()));
    uchardet_data_end(detector.get());
    const QByteArray name = QByteArray(uchardet_get_charset(detector.get())).toUpper();
    if (name == "SHIFT_JIS" || name == "CP932" || name == "WINDOWS-31J")
        return "Shift_JIS";
    if (name == "EUC-JP")
        return "EUC-JP";
    // Short Japanese texts are taken for Western ones by the detector.
    for (const char* japanese : {"Shift_JIS", "EUC-JP"}) {
        if (readsAsJapanese(bytes, japanese))
            return japanese;
    }
    if (name == "ISO-8859-15")
        return "ISO-8859-15";
    if (name == "ISO-8859-1" || name == "WINDOWS-1252")
        return "windows-1252";
    // Short Western texts are often taken for a neighbour of Latin-1; the bytes alone cannot
    // tell those apart, and Western European songs are what such files are here.
    if (name.startsWith("ISO-8859-") || name.startsWith("WINDOWS-125")) {
        static const QByteArrayList western = {"ISO-8859-2",   "ISO-8859-3",  "ISO-8859-4",
                                               "ISO-8859-9",   "ISO-8859-13", "WINDOWS-1250",
                                               "WINDOWS-1254", "WINDOWS-1257"};
        if (western.contains(name))
            return "windows-1252";
        return {};
    }
    return {};
}

QString shownName(const QByteArray& encoding) {
    return encoding == "windows-1252" ? QStringLiteral("Windows-1252")
                                      : QString::fromLatin1(encoding);
}

} // namespace

TextDecoding::Result TextDecoding::decode(const QByteArray& bytes) {
    const QByteArrayView view(bytes);
    Result result;
    if (view.startsWith(QByteArrayView("\xFF\xFE\x00\x00", 4)))
        result = decodeUnicode(view.sliced(4), QStringConverter::Utf32LE, "UTF-32", 4);
    else if (view.startsWith(QByteArrayView("\x00\x00\xFE\xFF", 4)))
        result = decodeUnicode(view.sliced(4), QStringConverter::Utf32BE, "UTF-32", 4);
    else if (view.startsWith("\xFF\xFE"))
        result = decodeUnicode(view.sliced(2), QStringConverter::Utf16LE, "UTF-16", 2);
    else if (view.startsWith("\xFE\xFF"))
        result = decodeUnicode(view.sliced(2), QStringConverter::Utf16BE, "UTF-16", 2);
    else if (view.contains('\0')) {
        // Without a mark, NUL bytes are a binary file (or UTF-16 without its mark).
        result.error =
            notTextMessage(QString::fromLatin1(view.first(view.indexOf('\0'))), view.indexOf('\0'));
        return result;
    } else if (!Csv::findUtf8Fault(bytes)) {
        const qsizetype skip = view.startsWith("\xEF\xBB\xBF") ? 3 : 0;
        result.text = QString::fromUtf8(view.sliced(skip));
    } else if (view.startsWith("\xEF\xBB\xBF")) {
        const auto fault = Csv::findUtf8Fault(bytes);
        result.error = brokenUnicodeMessage("UTF-8", fault->byteOffset, fault->line);
        return result;
    } else {
        const QByteArray encoding = oldEncodingOf(view);
        bool ok = false;
        if (!encoding.isEmpty())
            result.text = strictDecode(view, encoding.constData(), ok);
        if (!ok) {
            result.text.clear();
            result.error = unknownEncodingMessage();
            return result;
        }
        result.encoding = shownName(encoding);
    }
    if (!result.error.isEmpty())
        return result;
    // The same rule in every encoding: a NUL character is no text.
    if (const qsizetype nul = result.text.indexOf(QChar(u'\0')); nul >= 0) {
        result.error = notTextMessage(result.text, nul);
        result.text.clear();
        return result;
    }
    // A byte order mark inside the text (files joined together) is no character of the song.
    result.text.remove(QChar(0xFEFF));
    return result;
}
