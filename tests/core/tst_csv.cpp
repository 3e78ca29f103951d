/*
 * Checks the CSV writer, the CSV reader and the UTF-8 check on texts held in memory, with no files
 * or database. Writer cases compare exact bytes, and reader cases compare the fields collected by
 * readAll(). roundTrip() joins the two, since what the writer produces must come back unchanged.
 * The UTF-8 cases name the byte offset and the line at which the first fault is expected.
 */
#include "util/csv.h"

#include <QTest>

using Rows = Csv::Rows;

namespace {

// Every row of the text, as the import reads them.
Rows readAll(const QByteArray& text) {
    const Csv::Table table(text);
    Rows rows;
    for (qsizetype r = 0; r < table.rowCount(); ++r)
        rows.append(table.row(r));
    return rows;
}

} // namespace

class TestCsv : public QObject {
    Q_OBJECT

private slots:
    void write_data();
    void write();
    void read_data();
    void read();
    void roundTrip();
    void utf8_data();
    void utf8();
};

void TestCsv::write_data() {
    QTest::addColumn<Rows>("rows");
    QTest::addColumn<QString>("text");

    QTest::newRow("bare fields, CR LF between rows, none after the last")
        << Rows{{"ID", "SONG NAME"}, {"a", "b"}} << QStringLiteral("ID,SONG NAME\r\na,b");
    QTest::newRow("empty fields stay bare") << Rows{{"", "x", ""}} << QStringLiteral(",x,");
    QTest::newRow("comma") << Rows{{"a,b"}} << QStringLiteral("\"a,b\"");
    // Each inner quote is doubled and the field is then wrapped, so the text ends in three quotes:
    // two for the inner one and one that closes the field.
    QTest::newRow("quotes doubled") << Rows{{"say \"hi\""}} << QStringLiteral("\"say \"\"hi\"\"\"");
    // The reader also ends a row at a lone CR, so the field would fall apart if it were written
    // bare.
    QTest::newRow("lone CR") << Rows{{"a\rb"}} << QStringLiteral("\"a\rb\"");
    QTest::newRow("LF") << Rows{{"a\nb", "c"}} << QStringLiteral("\"a\nb\",c");
    // Four quotes become eight plus the enclosing two, ten in total; a single quote becomes four.
    QTest::newRow("quotes only") << Rows{{"\"\"\"\"", "\""}}
                                 << QStringLiteral("\"\"\"\"\"\"\"\"\"\",\"\"\"\"");
    QTest::newRow("spaces, brackets and Japanese are not quoted")
        << Rows{{" [C] さくら "}} << QStringLiteral(" [C] さくら ");
    // This case does not survive a round trip: the blank line it produces is read back as one
    // empty field, not as a row without fields.
    QTest::newRow("a row without fields adds only its separator")
        << Rows{{"a"}, {}, {"b"}} << QStringLiteral("a\r\n\r\nb");
    QTest::newRow("no rows, no bytes") << Rows{} << QString();
}

void TestCsv::write() {
    QFETCH(Rows, rows);
    QFETCH(QString, text);
    QCOMPARE(Csv::write(rows), text.toUtf8());
}

void TestCsv::read_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<Rows>("rows");

    QTest::newRow("CR LF rows") << QStringLiteral("a,b\r\nc,d") << Rows{{"a", "b"}, {"c", "d"}};
    QTest::newRow("LF rows") << QStringLiteral("a,b\nc,d\n") << Rows{{"a", "b"}, {"c", "d"}};
    QTest::newRow("CR rows") << QStringLiteral("a,b\rc,d") << Rows{{"a", "b"}, {"c", "d"}};
    // A line ending closes the row before it and does not open another. "a\r\n\r\n" below has two
    // endings and so gives two rows, the second with one empty field.
    QTest::newRow("a trailing CR LF adds no row")
        << QStringLiteral("a\r\nb\r\n") << Rows{{"a"}, {"b"}};
    QTest::newRow("a blank line is one empty field")
        << QStringLiteral("a\r\n\r\nb") << Rows{{"a"}, {""}, {"b"}};
    QTest::newRow("a doubled line ending at the end")
        << QStringLiteral("a\r\n\r\n") << Rows{{"a"}, {""}};
    QTest::newRow("quoted multi-line field with every line ending")
        << QStringLiteral("\"1\r\n2\n3\r4\",x\r\ny") << Rows{{"1\r\n2\n3\r4", "x"}, {"y"}};
    QTest::newRow("doubled quotes and commas inside quotes")
        << QStringLiteral("\"a \"\"b\"\", c\",d") << Rows{{"a \"b\", c", "d"}};
    // The reader makes no difference between a quoted empty field and a bare one, and the comma at
    // the end of the text still opens a third field.
    QTest::newRow("empty quoted field and empty bare fields")
        << QStringLiteral("\"\",,") << Rows{{"", "", ""}};
    QTest::newRow("digits stay text")
        << QStringLiteral("007,1.50,1e3") << Rows{{"007", "1.50", "1e3"}};
    // A quote opens a quoted field at the field's start and nowhere else.
    QTest::newRow("quote inside a bare field is text")
        << QStringLiteral("ab\"c,d") << Rows{{"ab\"c", "d"}};
    QTest::newRow("text after a closing quote is kept")
        << QStringLiteral("\"ab\"c,d") << Rows{{"abc", "d"}};
    // The comma and the CR LF after the open quote belong to the field, so the second row has a
    // single field that reaches the end of the text.
    QTest::newRow("an unclosed quote runs to the end")
        << QStringLiteral("a\r\n\"b,\r\nc") << Rows{{"a"}, {"b,\r\nc"}};
    // The reader does not strip the mark, so callers that compare the first header field will see
    // it.
    QTest::newRow("byte order mark stays in the first field")
        << QStringLiteral("\uFEFFID,x") << Rows{{QChar(0xFEFF) + QStringLiteral("ID"), "x"}};
    QTest::newRow("U+FEFF starting a later field is text")
        << QStringLiteral("a,\uFEFFb\r\n\uFEFF")
        << Rows{{"a", QChar(0xFEFF) + QStringLiteral("b")}, {QString(QChar(0xFEFF))}};
    QTest::newRow("empty text, no rows") << QString() << Rows{};
}

void TestCsv::read() {
    QFETCH(QString, text);
    QFETCH(Rows, rows);
    QCOMPARE(readAll(text.toUtf8()), rows);
}

void TestCsv::roundTrip() {
    const Rows rows{
        {"ID", "SONG NAME", "ARTIST NAME", "SCORE"},
        {"x\"; DROP TABLE songs; --", "0012", "",
         "{comment:Intro}\r\n[C|G]\"quoted\", comma\nline\rlone CR\r\n\r\n[nextpage]\n"},
        {"", ",", "\"", "\n"},
    };
    QCOMPARE(readAll(Csv::write(rows)), rows);

    // Enough rows, of every width, for the writer's buffer to grow many times.
    Rows many{rows.first()};
    // Repeat counts of 0 to 36, 0 to 4 and 0 to 2 have no common factor, so 3000 rows cover each
    // combination. The largest last field has 72 repeats of 12 bytes once its quotes are doubled,
    // plus the enclosing two: 866 bytes.
    for (int i = 0; i < 3000; ++i) {
        const QString text = QStringLiteral("歌\"%1\",\r\n").repeated(i % 37);
        many.append({QString::number(i), text, QString(i % 5, u'x'), text.repeated(i % 3)});
    }
    QCOMPARE(readAll(Csv::write(many)), many);
}

// The offset counts bytes from 0 and the line counts from 1. For valid text the line column is a
// filler that utf8() does not compare.
void TestCsv::utf8_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<qsizetype>("offset"); // -1: valid
    QTest::addColumn<int>("line");

    QTest::newRow("ASCII and Japanese")
        << QByteArray("ID\r\n") + QStringLiteral("夜明け,🎸").toUtf8() << qsizetype(-1) << 0;
    QTest::newRow("byte order mark") << QByteArray("\xEF\xBB\xBFID") << qsizetype(-1) << 0;
    // "さくら" as Shift_JIS, as a spreadsheet writes it.
    QTest::newRow("Shift_JIS on line 2")
        << QByteArray("ID,SONG\r\nx,\x82\xb3\x82\xad\x82\xe7") << qsizetype(11) << 2;
    // The lead byte E3 announces three bytes but two are left. The fault is placed at the lead
    // byte, offset 2, not at the end of the text.
    QTest::newRow("truncated sequence at the end") << QByteArray("ab\xE3\x81") << qsizetype(2) << 1;
    QTest::newRow("overlong slash") << QByteArray("\xC0\xAF") << qsizetype(0) << 1;
    QTest::newRow("surrogate") << QByteArray("a\nb\n\xED\xA0\x80") << qsizetype(4) << 3;
    // This would decode to U+110000, the first value beyond the Unicode range.
    QTest::newRow("past U+10FFFF") << QByteArray("\xF4\x90\x80\x80") << qsizetype(0) << 1;
    QTest::newRow("overlong 3-byte slash") << QByteArray("\xE0\x80\xAF") << qsizetype(0) << 1;
    QTest::newRow("overlong 4-byte slash") << QByteArray("\xF0\x80\x80\xAF") << qsizetype(0) << 1;
    QTest::newRow("lead byte followed by ASCII") << QByteArray("\xE3\x41\x42") << qsizetype(0) << 1;
    // The last byte of an eight-byte block, with a whole block after it: the block-wise skip
    // must hand the block to the byte-wise check rather than step over it.
    QTest::newRow("bad byte ending a block") << QByteArray("abcdefg\xFF"
                                                           "abcdefgh")
                                             << qsizetype(7) << 1;
}

void TestCsv::utf8() {
    QFETCH(QByteArray, bytes);
    QFETCH(qsizetype, offset);
    QFETCH(int, line);
    const auto fault = Csv::findUtf8Fault(bytes);
    if (offset < 0) {
        QVERIFY(!fault);
        return;
    }
    // Must come before the accesses below: it leaves the test when no fault was found, so an empty
    // result is not dereferenced.
    QVERIFY(fault);
    QCOMPARE(fault->byteOffset, offset);
    QCOMPARE(fault->line, line);
}

// These calls run to their end without an event loop, so no application object is created.
QTEST_APPLESS_MAIN(TestCsv)
#include "tst_csv.moc"
