/*
 * Checks TextDecoding::decode against a table of byte strings. Each row gives the input bytes, the
 * text expected from them, the encoding name to be reported and a fragment of the error message.
 * Qt Test calls decode_data() first to build the table, then runs decode() once per row. Rows that
 * succeed have an empty error. Rows that must fail have empty text and an empty encoding.
 */
#include "util/text_decoding.h"

#include <QStringEncoder>
#include <QTest>

// Qt Test finds the private slots through moc and pairs decode() with decode_data() by the _data
// suffix, so the two must be renamed together.
class TestTextDecoding : public QObject {
    Q_OBJECT

private slots:
    void decode_data();
    void decode();
};

void TestTextDecoding::decode_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("encoding"); // the old encoding named in the report
    QTest::addColumn<QString>("error");    // a part of the message; empty when read

    const QString song = QStringLiteral("{title: さくら}\n[C]春");
    // The encoder writes no byte order mark by default, so rows that need one prepend it.
    // QByteArray(...) forces the conversion while the local encoder still exists, as encode()
    // returns a lazy object that refers to it.
    const auto encoded = [](QStringConverter::Encoding encoding, const QString& text) {
        QStringEncoder encoder(encoding);
        return QByteArray(encoder.encode(text));
    };
    // These encodings have no QStringConverter::Encoding value and are looked up by name. Which
    // names work depends on the converters Qt was built with.
    const auto legacy = [](const char* name, const QString& text) {
        QStringEncoder encoder(name);
        return QByteArray(encoder.encode(text));
    };
    const QByteArray le = encoded(QStringConverter::Utf16LE, song);
    const QByteArray be = encoded(QStringConverter::Utf16BE, song);
    // Keep this text within Latin-1, or the encoder would substitute characters and the round trip
    // would fail.
    const QString western = QStringLiteral("{title: Café crème}\n[C]Là où l'été s'achève, déjà");
    const QByteArray latin1 = encoded(QStringConverter::Latin1, western);

    QTest::newRow("UTF-8") << song.toUtf8() << song << ""
                           << "";
    QTest::newRow("UTF-8 with a BOM") << "\xEF\xBB\xBF" + song.toUtf8() << song << ""
                                      << "";
    QTest::newRow("UTF-16 LE with a BOM") << "\xFF\xFE" + le << song << ""
                                          << "";
    QTest::newRow("UTF-16 BE with a BOM") << "\xFE\xFF" + be << song << ""
                                          << "";
    // This mark begins with FF FE, which is also the whole UTF-16 LE mark, so the longer one has
    // to win. The explicit length 4 keeps the zero bytes, where a plain C string would stop.
    QTest::newRow("UTF-32 LE with a BOM")
        << QByteArray("\xFF\xFE\x00\x00", 4) + encoded(QStringConverter::Utf32LE, song) << song
        << ""
        << "";
    QTest::newRow("UTF-32 BE with a BOM")
        << QByteArray("\x00\x00\xFE\xFF", 4) + encoded(QStringConverter::Utf32BE, song) << song
        << ""
        << "";
    // Empty input is a success, so empty text alone does not signal failure; only the error does.
    QTest::newRow("empty") << QByteArray() << ""
                           << ""
                           << "";
    // A second mark, where files were joined: read on past it, not cut there.
    QTest::newRow("second byte order mark")
        << "\xFF\xFE" + le + encoded(QStringConverter::Utf16LE, QStringLiteral("\uFEFF\nもう一曲"))
        << song + "\nもう一曲"
        << ""
        << "";

    QTest::newRow("Shift_JIS, a few words")
        << QByteArray("{title: x}\n\x82\xb3\x82\xad\x82\xe7") << "{title: x}\nさくら"
        << "Shift_JIS"
        << "";
    const QString japanese = QStringLiteral("{title: 春の歌}\n[C]さくら、さくら、野も山も里も");
    QTest::newRow("Shift_JIS song") << legacy("Shift_JIS", japanese) << japanese << "Shift_JIS"
                                    << "";
    QTest::newRow("EUC-JP") << legacy("EUC-JP", japanese) << japanese << "EUC-JP"
                            << "";
    // 0x93 and 0x94 are curly quotes in Windows-1252 but control codes in ISO-8859-1, so this row
    // tells the two apart.
    QTest::newRow("Windows-1252") << QByteArray("{title: Caf\xe9}\n[C]\x93Quoted\x94 na\xefve")
                                  << "{title: Café}\n[C]\u201CQuoted\u201D naïve"
                                  << "Windows-1252"
                                  << "";
    // Reported as Windows-1252 because both encodings give the same characters for these bytes.
    QTest::newRow("ISO-8859-1") << latin1 << western << "Windows-1252"
                                << "";
    // The letters after \xfc and \xdf are written as \x62 and \x65 because a hex escape would
    // otherwise swallow a following b or e.
    QTest::newRow("German Latin-1") << QByteArray("{title: Gr\xfc\xdf Gott}\n[G]Sch\xf6n ist's "
                                                  "\xfc\x62\x65rall, wo wir gr\xfc\xdf\x65n")
                                    << "{title: Grüß Gott}\n[G]Schön ist's überall, wo wir grüßen"
                                    << "Windows-1252"
                                    << "";

    // Cyrillic in KOI8-R is none of the encodings read: refused, not misread as Latin.
    QTest::newRow("KOI8-R") << legacy("KOI8-R", QStringLiteral("{title: Привет}\n[Am]Мир вам "
                                                               "дома и слава всем соседям"))
                            << ""
                            << ""
                            << "文字コードがわかりません";
    QTest::newRow("NUL in UTF-8") << QByteArray("{title: x}\n\0\0\0\0", 15) << ""
                                  << ""
                                  << "テキストファイルではありません（2行目";
    // The same rule whatever the encoding: NUL is no text in UTF-16 either.
    QTest::newRow("NUL in UTF-16")
        << "\xFF\xFE" + encoded(QStringConverter::Utf16LE, QStringLiteral("a\nb") + QChar(u'\0'))
        << ""
        << ""
        << "テキストファイルではありません（2行目";
    // ASCII characters in UTF-16 carry a zero byte each, so without a mark the input is refused as
    // not being text.
    QTest::newRow("UTF-16 without a BOM") << le << ""
                                          << ""
                                          << "テキストファイルではありません";
    QTest::newRow("UTF-16 cut in half a unit") << "\xFF\xFE" + le.chopped(1) << ""
                                               << ""
                                               << "UTF-16 として正しくない";
    // The position counts from 1 and includes the mark: two bytes of mark, two for "a", then the
    // surrogate at byte 5. The literal is split so that "b" is not read as part of \xD8.
    QTest::newRow("UTF-16 with a lone surrogate") << QByteArray("\xFF\xFE"
                                                                "a\x00\x00\xD8"
                                                                "b\x00",
                                                                8)
                                                  << ""
                                                  << ""
                                                  << "先頭から 5 バイト目";
    // The mark settles the encoding, so a bad byte is an error and not a reason to try
    // Windows-1252, where 0xFF is a letter.
    QTest::newRow("UTF-8 with a BOM and a broken byte")
        << QByteArray("\xEF\xBB\xBF{title: x}\n\xff") << ""
        << ""
        << "UTF-8 として正しくない";
}

void TestTextDecoding::decode() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QFETCH(QString, encoding);
    QFETCH(QString, error);

    const TextDecoding::Result result = TextDecoding::decode(bytes);
    // Compared for failing rows too: no partly decoded text may come back with an error.
    QCOMPARE(result.text, text);
    QCOMPARE(result.encoding, encoding);
    // Every string contains the empty string, so success needs its own exact comparison.
    if (error.isEmpty()) {
        QCOMPARE(result.error, QString());
    } else {
        QVERIFY2(result.error.contains(error), qPrintable(result.error));
        // Each failure must also tell the user that nothing was read in.
        QVERIFY(result.error.contains(u"何も読み込んでいません"));
        // Said plainly: no guess at an encoding the file is not in.
        QVERIFY2(!result.error.contains(u"かもしれません"), qPrintable(result.error));
    }
}

QTEST_GUILESS_MAIN(TestTextDecoding)
#include "tst_text_decoding.moc"
