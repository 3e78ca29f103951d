/*
 * Checks how a chord name is taken apart: root, tones, suffix and bass, and which texts are
 * refused. Notes are pitch classes from 0 for C to 11 for B. Tones are semitones above the root
 * within one octave, so a ninth is 2, an eleventh 5 and a thirteenth 9. Every test goes through
 * ChordName::parse and looks at isChord first, as the other values mean little for a text that is
 * no chord.
 */
#include "util/chord_names.h"

#include <QTest>

#include <algorithm>

namespace {

// Intervals as a sorted list, for comparing.
QList<int> sorted(QList<int> tones) {
    // Works on a copy, so the chord is left alone. Only the parsed lists are sorted, so the rows
    // must give their tones in ascending order.
    std::sort(tones.begin(), tones.end());
    return tones;
}

} // namespace

class TestChordNames : public QObject {
    Q_OBJECT

private slots:
    void tones_data();
    void tones();
    void slashBass_data();
    void slashBass();
    void notChords_data();
    void notChords();
};

void TestChordNames::tones_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("root");
    // Tones that make the chord what it is. A perfect fifth, 7, is mostly optional, while an
    // altered one is required.
    QTest::addColumn<QList<int>>("required");
    QTest::addColumn<QList<int>>("optional");
    QTest::addColumn<bool>("minorThird");

    QTest::newRow("major") << "C" << 0 << QList<int>{0, 4} << QList<int>{7} << false;
    QTest::newRow("minor") << "Am" << 9 << QList<int>{0, 3} << QList<int>{7} << true;
    QTest::newRow("min") << "Amin" << 9 << QList<int>{0, 3} << QList<int>{7} << true;
    // Without a third the fifth is all that is left to tell the chord by, so here it is required.
    QTest::newRow("power") << "E5" << 4 << QList<int>{0, 7} << QList<int>{} << false;
    QTest::newRow("dim") << "Bdim" << 11 << QList<int>{0, 3, 6} << QList<int>{} << true;
    QTest::newRow("°") << "B°" << 11 << QList<int>{0, 3, 6} << QList<int>{} << true;
    QTest::newRow("aug") << "C+" << 0 << QList<int>{0, 4, 8} << QList<int>{} << false;
    QTest::newRow("sus2") << "Dsus2" << 2 << QList<int>{0, 2} << QList<int>{7} << false;
    // Plain sus means sus4: 5 takes the place of the third, and the minor flag stays false.
    QTest::newRow("sus") << "Dsus" << 2 << QList<int>{0, 5} << QList<int>{7} << false;
    QTest::newRow("6") << "G6" << 7 << QList<int>{0, 4, 9} << QList<int>{7} << false;
    // This slash belongs to the suffix and starts no bass; the test also expects bass to be -1.
    QTest::newRow("6/9") << "C6/9" << 0 << QList<int>{0, 2, 4, 9} << QList<int>{7} << false;
    QTest::newRow("69") << "C69" << 0 << QList<int>{0, 2, 4, 9} << QList<int>{7} << false;
    QTest::newRow("7") << "G7" << 7 << QList<int>{0, 4, 10} << QList<int>{7} << false;
    QTest::newRow("maj7") << "Fmaj7" << 5 << QList<int>{0, 4, 11} << QList<int>{7} << false;
    QTest::newRow("M7") << "FM7" << 5 << QList<int>{0, 4, 11} << QList<int>{7} << false;
    QTest::newRow("Δ") << "FΔ7" << 5 << QList<int>{0, 4, 11} << QList<int>{7} << false;
    // "maj" alone adds no seventh: compare Fmaj7 above, which has the 11.
    QTest::newRow("maj alone") << "Fmaj" << 5 << QList<int>{0, 4} << QList<int>{7} << false;
    QTest::newRow("m7") << "Em7" << 4 << QList<int>{0, 3, 10} << QList<int>{7} << true;
    QTest::newRow("-7") << "E-7" << 4 << QList<int>{0, 3, 10} << QList<int>{7} << true;
    // The first m lowers the third to 3, and "maj7" then sets the seventh to 11.
    QTest::newRow("mmaj7") << "Cmmaj7" << 0 << QList<int>{0, 3, 11} << QList<int>{7} << true;
    QTest::newRow("m(maj7)") << "Cm(maj7)" << 0 << QList<int>{0, 3, 11} << QList<int>{7} << true;
    // The diminished seventh is 9, one below the 10 of the half-diminished chords that follow.
    QTest::newRow("dim7") << "C#dim7" << 1 << QList<int>{0, 3, 6, 9} << QList<int>{} << true;
    QTest::newRow("m7b5") << "F#m7b5" << 6 << QList<int>{0, 3, 6, 10} << QList<int>{} << true;
    QTest::newRow("ø") << "F#ø" << 6 << QList<int>{0, 3, 6, 10} << QList<int>{} << true;
    QTest::newRow("7sus4") << "A7sus4" << 9 << QList<int>{0, 5, 10} << QList<int>{7} << false;
    QTest::newRow("9") << "E9" << 4 << QList<int>{0, 2, 4, 10} << QList<int>{7} << false;
    QTest::newRow("m9") << "Em9" << 4 << QList<int>{0, 2, 3, 10} << QList<int>{7} << true;
    // "add" brings the ninth without the seventh; E9 above has both 2 and 10.
    QTest::newRow("add9") << "Cadd9" << 0 << QList<int>{0, 2, 4} << QList<int>{7} << false;
    QTest::newRow("add2") << "Cadd2" << 0 << QList<int>{0, 2, 4} << QList<int>{7} << false;
    QTest::newRow("madd9") << "Amadd9" << 9 << QList<int>{0, 2, 3} << QList<int>{7} << true;
    // The eleventh is required, and the ninth beneath it joins the fifth as optional, so 2 and 7
    // may both be missing.
    QTest::newRow("11") << "G11" << 7 << QList<int>{0, 4, 5, 10} << QList<int>{2, 7} << false;
    QTest::newRow("m11") << "Am11" << 9 << QList<int>{0, 3, 5, 10} << QList<int>{2, 7} << true;
    QTest::newRow("13") << "A13" << 9 << QList<int>{0, 4, 9, 10} << QList<int>{2, 7} << false;
    QTest::newRow("maj13") << "Cmaj13" << 0 << QList<int>{0, 4, 9, 11} << QList<int>{2, 7} << false;
    QTest::newRow("7b9") << "E7b9" << 4 << QList<int>{0, 1, 4, 10} << QList<int>{7} << false;
    // The raised ninth is 3, the same distance as a minor third, yet the chord is major because 4
    // is there too. So minorThird cannot be told from whether the tones contain 3.
    QTest::newRow("7#9") << "E7#9" << 4 << QList<int>{0, 3, 4, 10} << QList<int>{7} << false;
    QTest::newRow("7(#9)") << "E7(#9)" << 4 << QList<int>{0, 3, 4, 10} << QList<int>{7} << false;
    QTest::newRow("7b5") << "C7b5" << 0 << QList<int>{0, 4, 6, 10} << QList<int>{} << false;
    QTest::newRow("7#5") << "C7#5" << 0 << QList<int>{0, 4, 8, 10} << QList<int>{} << false;
    QTest::newRow("aug7") << "Caug7" << 0 << QList<int>{0, 4, 8, 10} << QList<int>{} << false;
    // Here 6 is a raised eleventh and the fifth stays as optional. In C7b5 the same 6 replaces the
    // fifth, so nothing is optional there.
    QTest::newRow("9#11") << "C9#11" << 0 << QList<int>{0, 2, 4, 6, 10} << QList<int>{7} << false;
    // "alt" stands for one fixed reading: raised ninth (3) and raised fifth (8) beside the third
    // and the seventh.
    QTest::newRow("7alt") << "G7alt" << 7 << QList<int>{0, 3, 4, 8, 10} << QList<int>{} << false;
    QTest::newRow("no3") << "C7no3" << 0 << QList<int>{0, 10} << QList<int>{7} << false;
    QTest::newRow("flat root") << "Bbm7" << 10 << QList<int>{0, 3, 10} << QList<int>{7} << true;
    QTest::newRow("♭ root") << "B♭7" << 10 << QList<int>{0, 4, 10} << QList<int>{7} << false;
    // A flat on C wraps round to 11 and must not give -1.
    QTest::newRow("Cb") << "Cb" << 11 << QList<int>{0, 4} << QList<int>{7} << false;
}

void TestChordNames::tones() {
    QFETCH(QString, name);
    QFETCH(int, root);
    QFETCH(QList<int>, required);
    QFETCH(QList<int>, optional);
    QFETCH(bool, minorThird);
    const ChordName chord = ChordName::parse(name);
    QVERIFY(chord.isChord());
    QCOMPARE(chord.root, root);
    QCOMPARE(sorted(chord.required), required);
    QCOMPARE(sorted(chord.optional), optional);
    QCOMPARE(chord.minorThird, minorThird);
    // No name in these rows has a bass note, and -1 stands for that.
    QCOMPARE(chord.bass, -1);
}

void TestChordNames::slashBass_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<int>("bass");
    QTest::addColumn<QString>("bassText");
    QTest::newRow("D/F#") << "D/F#"
                          << "" << 6 << "F#";
    QTest::newRow("Am7/G") << "Am7/G"
                           << "m7" << 7 << "G";
    // Only the last slash starts the bass; the first one stays in the suffix "6/9".
    QTest::newRow("C6/9/E") << "C6/9/E"
                            << "6/9" << 4 << "E";
    QTest::newRow("flat bass") << "C/Bb"
                               << "" << 10 << "Bb";
    // A bass equal to the root adds nothing to the sound, so bass is -1, but the text as written
    // is kept.
    QTest::newRow("root as bass") << "C/C"
                                  << "" << -1 << "C";
}

void TestChordNames::slashBass() {
    QFETCH(QString, name);
    QFETCH(QString, suffix);
    QFETCH(int, bass);
    QFETCH(QString, bassText);
    const ChordName chord = ChordName::parse(name);
    QVERIFY(chord.isChord());
    QCOMPARE(chord.suffix, suffix);
    QCOMPARE(chord.bass, bass);
    QCOMPARE(chord.bassText, bassText);
    // The bass sounds with the chord even when it is not one of its tones.
    if (bass >= 0)
        QVERIFY(chord.pitchClasses().contains(bass));
}

void TestChordNames::notChords_data() {
    QTest::addColumn<QString>("name");
    // Tells the marker for "no chord", which is a valid thing to write, from text that is not a
    // chord name at all.
    QTest::addColumn<bool>("noChord");
    QTest::newRow("N.C.") << "N.C." << true;
    QTest::newRow("NC") << "NC" << true;
    // Roots must be capitals, so "am" is not read as A minor.
    QTest::newRow("lower case") << "am" << false;
    QTest::newRow("word") << "nextpage" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("unknown suffix") << "Cxyz" << false;
    // H is no note name to the parser, and a bad bass makes the whole name fail; it is not cut
    // back to C.
    QTest::newRow("bad bass") << "C/H" << false;
    QTest::newRow("trailing slash") << "C/" << false;
    QTest::newRow("add7") << "Cadd7" << false;
}

void TestChordNames::notChords() {
    QFETCH(QString, name);
    QFETCH(bool, noChord);
    const ChordName chord = ChordName::parse(name);
    QVERIFY(!chord.isChord());
    QCOMPARE(chord.kind == ChordName::Kind::NoChord, noChord);
    // Holds for the marker as well as for plain text, so a caller gets no tones from either.
    QVERIFY(chord.pitchClasses().isEmpty());
}

QTEST_GUILESS_MAIN(TestChordNames)
#include "tst_chord_names.moc"
