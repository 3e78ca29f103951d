/*
 * Checks how chords are renamed for display, which shapes a song uses, how its key is found and
 * written back, and how a voicing and a diagram title are chosen. Songs are laid out into pages by
 * laidOut; ChordDisplay::apply then renames the chords in those pages in place, and shownChords
 * flattens them for comparing. The layout already holds the shifted shapes under the capo, so
 * apply must get the same shift and capo as the layout did. A capo of -1 means that the set gives
 * none and the song's own {capo} counts.
 */
#include "util/chord_display.h"

#include <QTest>

using ChordNotation::Notation;

namespace {

// Every chord name the pages show, in reading order, annotations included.
QStringList shownChords(const QList<ChordSheetPage>& pages) {
    // Names sit in two places: the slots of a chord table's cells, and the chord list of a lyric
    // line. Both are walked, so a test need not know which kind of row the source produced.
    QStringList names;
    for (const ChordSheetPage& page : pages) {
        for (const ChordSheetRow& row : page.rows) {
            for (const ChordSheetCell& cell : row.cells) {
                for (const QString& slot : cell.slotTexts) {
                    // A cell can have slots without a chord; they are skipped so that the expected
                    // lists hold names only.
                    if (!slot.isEmpty())
                        names.append(slot);
                }
            }
            for (const ChordSheetChord& chord : row.chords)
                names.append(chord.name);
        }
    }
    return names;
}

// Only the source, the shift and the capo vary between tests; the other layout arguments are fixed
// so that results can be compared.
QList<ChordSheetPage> laidOut(const QString& source, int keyShift, int capo) {
    QList<ChordSheetPage> pages;
    ChordSourceUtil::generateChordList(source, pages, 800, keyShift, 20, ChordSpelling::Auto, capo);
    return pages;
}

} // namespace

class TestChordDisplay : public QObject {
    Q_OBJECT

private slots:
    void renamed_data();
    void renamed();
    void shapesOnceInOrder();
    void shapeKey_data();
    void shapeKey();
    void withKey_data();
    void withKey();
    void pickedVoicing();
    void diagramName_data();
    void diagramName();
};

void TestChordDisplay::renamed_data() {
    QTest::addColumn<QString>("source");
    QTest::addColumn<int>("keyShift");
    QTest::addColumn<int>("capo");
    QTest::addColumn<int>("notation");
    QTest::addColumn<bool>("sounding");
    QTest::addColumn<QStringList>("expected");

    const QString inG = QStringLiteral("{key: G}\n[G]one [C]two [D7]three [Em]four\n");
    QTest::newRow("letters untouched")
        << inG << 0 << -1 << int(Notation::Letters) << true << QStringList{"G", "C", "D7", "Em"};
    // The degree comes first and the chord's suffix follows: D7 is the fifth of G with a 7, so
    // "57", and Em is "6m".
    QTest::newRow("nashville") << inG << 0 << -1 << int(Notation::Nashville) << false
                               << QStringList{"1", "4", "57", "6m"};
    // Shifted up two the shapes are in A, and the numbers stay.
    QTest::newRow("nashville shifted")
        << inG << 2 << -1 << int(Notation::Nashville) << false << QStringList{"1", "4", "57", "6m"};
    // Case carries the minor, so Em becomes "vi" without an m, while the 7 of D7 stays: "V7".
    QTest::newRow("roman") << inG << 0 << -1 << int(Notation::Roman) << false
                           << QStringList{"I", "IV", "V7", "vi"};
    // In German B is written H and Bb is written B. Each name must be converted once only: a Bb
    // turned into B and converted again would end up as H. An H already in the source stays.
    QTest::newRow("german") << QStringLiteral("[B7]a [Bb]b [H]c\n") << 0 << -1
                            << int(Notation::German) << false << QStringList{"H7", "B", "H"};
    QTest::newRow("do-re-mi") << inG << 0 << -1 << int(Notation::Solfege) << false
                              << QStringList{"Sol", "Do", "Re7", "Mim"};
    // A set's capo 2 on a song in A: G shapes, with A, D, E7 and F#m sounding.
    QTest::newRow("sounding beside the set's capo")
        << QStringLiteral("{key: A}\n[A]one [D]two [E7]three [F#m]four\n") << 0 << 2
        << int(Notation::Letters) << true << QStringList{"G (A)", "C (D)", "D7 (E7)", "Em (F#m)"};
    // The song's own capo: the chords as written are the shapes.
    QTest::newRow("sounding beside the song's capo")
        << QStringLiteral("{key: C}\n{capo: 3}\n[C]one [G/B]two\n") << 0 << -1
        << int(Notation::Letters) << true << QStringList{"C (Eb)", "G/B (Bb/D)"};
    // A capo of 0 makes shape and sound the same, so no brackets are added even with sounding
    // names switched on.
    QTest::newRow("no capo, nothing beside")
        << inG << 0 << 0 << int(Notation::Letters) << true << QStringList{"G", "C", "D7", "Em"};
    // Numbers are the same for shape and sound: nothing beside them.
    QTest::newRow("numbers under a capo")
        << QStringLiteral("{key: A}\n[A]one [E]two\n") << 0 << 2 << int(Notation::Nashville) << true
        << QStringList{"1", "5"};
    // From its line on the new key counts; before it the old one.
    QTest::newRow("key change")
        << QStringLiteral("{key: C}\n[C]one [G]two\n{key: D}\n[D]three [A]four [C]five\n") << 0
        << -1 << int(Notation::Nashville) << false
        << QStringList{"1", "5", "1", "5", QStringLiteral("♭7")};
    // The key in force takes both the shift and the capo. C up 2 is D, and less capo 4 is Bb, the
    // new I. After the change D becomes E and then C, again I, and G becomes A and then F, the IV
    // of C.
    QTest::newRow("key change, shifted and capo")
        << QStringLiteral("{key: C}\n[C]one\n{key: D}\n[D]three [G]four\n") << 2 << 4
        << int(Notation::Roman) << false << QStringList{"I", "I", "IV"};
    // Lyric lines, with the annotation and N.C. as typed.
    QTest::newRow("lyric line") << QStringLiteral(
                                       "{key: G}\n{inline}\n[*Riff]Walk [G]on [N.C.]now [C]home\n")
                                << 0 << -1 << int(Notation::Nashville) << false
                                << QStringList{"*Riff", "1", "N.C.", "4"};
    // Without a {key} the numbers rest on the key guessed from the chords, here G.
    QTest::newRow("guessed key") << QStringLiteral("[G]one [C]two [D]three [G]four\n") << 0 << -1
                                 << int(Notation::Nashville) << false
                                 << QStringList{"1", "4", "5", "1"};
}

void TestChordDisplay::renamed() {
    QFETCH(QString, source);
    QFETCH(int, keyShift);
    QFETCH(int, capo);
    QFETCH(int, notation);
    QFETCH(bool, sounding);
    QFETCH(QStringList, expected);
    QList<ChordSheetPage> pages = laidOut(source, keyShift, capo);
    ChordDisplay::apply(pages, source, keyShift, capo, {Notation(notation), sounding});
    QStringList shown = shownChords(pages);
    // shownChords filters empty slots but not the chords of lyric lines, so empty names from those
    // are removed here.
    shown.removeAll(QString());
    QCOMPARE(shown, expected);
}

void TestChordDisplay::shapesOnceInOrder() {
    // Chord tables and lyric lines alike; repeats, annotations, N.C. and words left out.
    const QString table = QStringLiteral("[Am|C] [G/B] [Am]\n[*Riff] [N.C.] [verse] [F]\n");
    // [Am|C] is one cell with two slots, read left to right. The second Am is a repeat, and
    // [verse] is in brackets but is no chord.
    QCOMPARE(ChordDisplay::chordsOf(laidOut(table, 0, -1)), (QStringList{"Am", "C", "G/B", "F"}));
    const QString lyrics = QStringLiteral("{inline}\n[*Riff]Walk [D]on [N.C.]now [A7]home [D]\n");
    QCOMPARE(ChordDisplay::chordsOf(laidOut(lyrics, 0, -1)), (QStringList{"D", "A7"}));
    // The shapes as played: shifted, and under a set's capo.
    QCOMPARE(
        ChordDisplay::chordsOf(laidOut(QStringLiteral("{key: Eb}\n[Eb]a [Ab]b [Bb7]c\n"), 0, 3)),
        (QStringList{"C", "F", "G7"}));
    // With no {key} and no capo only the shift acts: C up 2 is D and G is A.
    QCOMPARE(ChordDisplay::chordsOf(laidOut(QStringLiteral("[C]a [G]b\n"), 2, -1)),
             (QStringList{"D", "A"}));
}

void TestChordDisplay::shapeKey_data() {
    QTest::addColumn<QString>("source");
    QTest::addColumn<int>("keyShift");
    QTest::addColumn<int>("capo");
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("guessed");
    // The capo in force, whether it comes from the set or from the song.
    QTest::addColumn<int>("played");

    QTest::newRow("written") << "{key: G}\n[G]a\n" << 0 << -1 << "G" << false << 0;
    QTest::newRow("shifted") << "{key: G}\n[G]a\n" << 2 << -1 << "A" << false << 0;
    // The chords are written as they sound, so a set's capo lowers the key: Eb less 3 semitones is
    // C.
    QTest::newRow("set capo") << "{key: Eb}\n[Eb]a\n" << 0 << 3 << "C" << false << 3;
    // Under the song's own capo the chords are already written as shapes, so the key stays C and
    // is not lowered by 3.
    QTest::newRow("own capo") << "{key: C}\n{capo: 3}\n[C]a\n" << 0 << -1 << "C" << false << 3;
    // The song's C shapes at its own capo 3 sound in Eb. Played with the set's capo 1 instead, the
    // same sound needs shapes in D, one below Eb.
    QTest::newRow("set capo over own") << "{key: C}\n{capo: 3}\n[C]a\n"
                                       << 0 << 1 << "D" << false << 1;
    QTest::newRow("guessed") << "[Am]a [Dm]b [E7]c [Am]d\n" << 0 << -1 << "Am" << true << 0;
    // Nothing to guess from: the key is invalid, and guessed stays false because no guess was
    // made.
    QTest::newRow("no chords") << "words only\n" << 0 << -1 << "" << false << 0;
}

void TestChordDisplay::shapeKey() {
    QFETCH(QString, source);
    QFETCH(int, keyShift);
    QFETCH(int, capo);
    QFETCH(QString, key);
    QFETCH(bool, guessed);
    QFETCH(int, played);
    const ChordDisplay::ShapeKey shape = ChordDisplay::shapeKey(source, keyShift, capo);
    QCOMPARE(shape.key.isValid() ? shape.key.name() : QString(), key);
    QCOMPARE(shape.guessed, guessed);
    QCOMPARE(shape.capo, played);
    // Setting the key the reader sees writes the key that gives it back.
    if (shape.key.isValid()) {
        // The way back adds what shapeKey took off. In the "set capo" row the reader sees C at
        // capo 3, so the key written must lie three semitones higher, at Eb, to show as C again.
        const QString set = ChordDisplay::withKey(
            source, ChordDisplay::writtenKey(source, shape.key, keyShift, capo));
        QCOMPARE(ChordDisplay::shapeKey(set, keyShift, capo).key.name(), key);
        // Holds for the row with a guessed key as well, since the source now states one.
        QVERIFY(!ChordDisplay::shapeKey(set, keyShift, capo).guessed);
    }
}

void TestChordDisplay::withKey_data() {
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");

    QTest::newRow("none: put first") << "[G]a\n"
                                     << "G"
                                     << "{key: G}\n[G]a\n";
    // A new {key} goes to the very top, ahead of {title}, so the rest of the source only moves
    // down a line.
    QTest::newRow("after the title") << "{title: X}\n[G]a\n"
                                     << "Em"
                                     << "{key: Em}\n{title: X}\n[G]a\n";
    // A {key} already in the header is changed where it stands, so the order of the header lines
    // is kept.
    QTest::newRow("replaced") << "{title: X}\n{key: A}\n[G]a\n"
                              << "G"
                              << "{title: X}\n{key: G}\n[G]a\n";
    // A key change in the body is the song's own and stays.
    QTest::newRow("body change kept") << "[G]a\n{key: D}\n[D]b\n"
                                      << "G"
                                      << "{key: G}\n[G]a\n{key: D}\n[D]b\n";
    // H# does not parse to a valid key, and an invalid key leaves the source as it was.
    QTest::newRow("invalid key") << "[G]a\n"
                                 << "H#"
                                 << "[G]a\n";
}

void TestChordDisplay::withKey() {
    QFETCH(QString, source);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    QCOMPARE(ChordDisplay::withKey(source, MusicKey::parse(key)), expected);
}

void TestChordDisplay::pickedVoicing() {
    const QList<Voicing> voicings = ChordVoicings::voicingsFor(QStringLiteral("C"));
    // The lines below read index 2, so there must be at least three voicings.
    QVERIFY(voicings.size() > 2);
    // A pick is found again by its text, not by a stored position.
    QCOMPARE(ChordDisplay::pickedVoicing(voicings, voicings[2].text()), 2);
    // A pick that is no longer among them, or none: the first.
    QCOMPARE(ChordDisplay::pickedVoicing(voicings, QStringLiteral("9 9 9 9 9 9")), 0);
    QCOMPARE(ChordDisplay::pickedVoicing(voicings, QString()), 0);
    // With no voicings there is no first one to fall back on: -1, which must not be used as an
    // index.
    QCOMPARE(ChordDisplay::pickedVoicing({}, voicings[2].text()), -1);
}

void TestChordDisplay::diagramName_data() {
    QTest::addColumn<QString>("shape");
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("capo");
    QTest::addColumn<int>("notation");
    QTest::addColumn<bool>("sounding");
    QTest::addColumn<QString>("title");

    QTest::newRow("shape") << "G/B"
                           << "C" << 3 << int(Notation::Letters) << false << "G/B";
    // Root and bass both move up by the capo: G and 3 give Bb, B and 3 give D.
    QTest::newRow("sounding") << "G/B"
                              << "C" << 3 << int(Notation::Letters) << true << "G/B (Bb/D)";
    QTest::newRow("no capo") << "G/B"
                             << "C" << 0 << int(Notation::Letters) << true << "G/B";
    // The notation applies to both names, so the bass B turns into H while the sounding Bb turns
    // into B.
    QTest::newRow("german") << "G/B"
                            << "C" << 3 << int(Notation::German) << true << "G/H (B/D)";
    QTest::newRow("do-re-mi") << "Am"
                              << "C" << 2 << int(Notation::Solfege) << true << "Lam (Sim)";
    // Numbers name no notes: the diagram keeps its letters.
    QTest::newRow("numbers") << "Am"
                             << "C" << 2 << int(Notation::Nashville) << true << "Am (Bm)";
}

void TestChordDisplay::diagramName() {
    QFETCH(QString, shape);
    QFETCH(QString, key);
    QFETCH(int, capo);
    QFETCH(int, notation);
    QFETCH(bool, sounding);
    QFETCH(QString, title);
    // Built by hand and not from a source: a title needs only the shape's key and the capo.
    ChordDisplay::ShapeKey shapeKey;
    shapeKey.key = MusicKey::parse(key);
    shapeKey.capo = capo;
    QCOMPARE(ChordDisplay::diagramName(shape, shapeKey, {Notation(notation), sounding}), title);
}

// Runs without any application object, so a test added here must not rely on an event loop or on
// application paths.
QTEST_APPLESS_MAIN(TestChordDisplay)
#include "tst_chord_display.moc"
