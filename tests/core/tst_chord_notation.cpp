/*
 * Checks how chords are named relative to a key, how a song's keys are read or guessed, how notes
 * are spelled, and how a capo turns sounding chords into shapes. The tests chain the same way: a
 * key is parsed into a MusicKey, and that key then decides the number, the spelling or the shape
 * of each chord. Many rows are compared with QTEST, which reads the expected value from the column
 * named in its last argument, so a column's name must match there as well. Pitch classes run from
 * 0 for C to 11 for B.
 */
#include "util/capo_shapes.h"
#include "util/chord_notation.h"

#include <QTest>

using ChordNotation::Notation;

class TestChordNotation : public QObject {
    Q_OBJECT

private slots:
    void notate_data();
    void notate();
    void followsKeyChanges();
    void inferKey_data();
    void inferKey();
    void keys_data();
    void keys();
    void spell_data();
    void spell();
    void suggestCapo_data();
    void suggestCapo();
    void shapes_data();
    void shapes();
    void capoOfASong_data();
    void capoOfASong();
};

// Each row is one chord in one key, followed by the same chord in the four notations. The name in
// letters needs no column, as it must come back unchanged.
void TestChordNotation::notate_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("chord");
    QTest::addColumn<QString>("nashville");
    QTest::addColumn<QString>("roman");
    QTest::addColumn<QString>("german");
    QTest::addColumn<QString>("solfege");

    QTest::newRow("C: I") << "C"
                          << "C"
                          << "1"
                          << "I"
                          << "C"
                          << "Do";
    QTest::newRow("C: IV") << "C"
                           << "F"
                           << "4"
                           << "IV"
                           << "F"
                           << "Fa";
    QTest::newRow("C: V7") << "C"
                           << "G7"
                           << "57"
                           << "V7"
                           << "G7"
                           << "Sol7";
    QTest::newRow("C: vi") << "C"
                           << "Am"
                           << "6m"
                           << "vi"
                           << "Am"
                           << "Lam";
    // In Roman numerals the lower case says minor, so the m goes and the 7 stays. The other
    // notations keep the suffix as it is.
    QTest::newRow("C: ii7") << "C"
                            << "Dm7"
                            << "2m7"
                            << "ii7"
                            << "Dm7"
                            << "Rem7";
    // The bass is counted in the key as well: B is the seventh of C. Roman numerals also give it
    // as a plain 7, not as VII.
    QTest::newRow("C: slash") << "C"
                              << "G/B"
                              << "5/7"
                              << "V/7"
                              << "G/H"
                              << "Sol/Si";
    // Degrees are measured against the major scale. Bb is 10 semitones above C and the seventh
    // degree is 11, so it is a flat seven.
    QTest::newRow("C: flat seven") << "C"
                                   << "Bb"
                                   << "♭7"
                                   << "♭VII"
                                   << "B"
                                   << "Sib";
    // Roman numerals turn "dim" into a sign after the lower-case numeral; elsewhere the suffix
    // stays text.
    QTest::newRow("C: vii°") << "C"
                             << "Bdim"
                             << "7dim"
                             << "vii°"
                             << "Hdim"
                             << "Sidim";
    // The whole of "m7b5" becomes ø7 in Roman numerals. If only the m were taken away, "viib57" or
    // the like could not be read.
    QTest::newRow("C: half-diminished") << "C"
                                        << "Bm7b5"
                                        << "7m7b5"
                                        << "viiø7"
                                        << "Hm7b5"
                                        << "Sim7b5";
    // F# is 6 semitones above C and comes out as a raised fourth, not as a lowered fifth.
    QTest::newRow("C: raised four") << "C"
                                    << "F#m7b5"
                                    << "♯4m7b5"
                                    << "♯ivø7"
                                    << "F#m7b5"
                                    << "Fa#m7b5";
    QTest::newRow("C: maj7") << "C"
                             << "Fmaj7"
                             << "4maj7"
                             << "IVmaj7"
                             << "Fmaj7"
                             << "Famaj7";
    QTest::newRow("Eb: IV") << "Eb"
                            << "Ab"
                            << "4"
                            << "IV"
                            << "Ab"
                            << "Lab";
    QTest::newRow("Eb: vi") << "Eb"
                            << "Cm"
                            << "6m"
                            << "vi"
                            << "Cm"
                            << "Dom";
    // Root and bass are converted separately: German turns Bb into B and leaves D alone.
    QTest::newRow("Eb: bass") << "Eb"
                              << "Bb/D"
                              << "5/7"
                              << "V/7"
                              << "B/D"
                              << "Sib/Re";
    // A minor key counts from its own tonic: Am is 1m here and not the 6m it would be in C.
    QTest::newRow("Am: i") << "Am"
                           << "Am"
                           << "1m"
                           << "i"
                           << "Am"
                           << "Lam";
    // The degrees are still those of the major scale on A, whose seventh is G#. G therefore
    // carries a flat although it belongs to the minor key.
    QTest::newRow("Am: bVII") << "Am"
                              << "G"
                              << "♭7"
                              << "♭VII"
                              << "G"
                              << "Sol";
    QTest::newRow("Am: V7") << "Am"
                            << "E7"
                            << "57"
                            << "V7"
                            << "E7"
                            << "Mi7";
    // The third of the major scale on A is C#, so C is a flat three.
    QTest::newRow("Am: bIII") << "Am"
                              << "C"
                              << "♭3"
                              << "♭III"
                              << "C"
                              << "Do";
    // The German name applies to minor chords too: the B of Bm turns into H and the m is kept.
    QTest::newRow("B minor: i") << "Bm"
                                << "Bm"
                                << "1m"
                                << "i"
                                << "Hm"
                                << "Sim";
    // No note to convert, so every notation gives the text back.
    QTest::newRow("N.C.") << "G"
                          << "N.C."
                          << "N.C."
                          << "N.C."
                          << "N.C."
                          << "N.C.";
}

void TestChordNotation::notate() {
    QFETCH(QString, key);
    QFETCH(QString, chord);
    const MusicKey musicKey = MusicKey::parse(key);
    // Stops a mistyped key in a row from being taken for a fault in the notation.
    QVERIFY(musicKey.isValid());
    QCOMPARE(ChordNotation::notate(chord, musicKey, Notation::Letters), chord);
    QTEST(ChordNotation::notate(chord, musicKey, Notation::Nashville), "nashville");
    QTEST(ChordNotation::notate(chord, musicKey, Notation::Roman), "roman");
    QTEST(ChordNotation::notate(chord, musicKey, Notation::German), "german");
    QTEST(ChordNotation::notate(chord, musicKey, Notation::Solfege), "solfege");
}

void TestChordNotation::followsKeyChanges() {
    const QString source = QStringLiteral("{title: Up a step}\n"
                                          "{key: G}\n"
                                          "[G] [D] [Em] [C]\n"
                                          "{key: A}\n"
                                          "[A] [E] [F#m] [D]\n");
    const ChordNotation::SongKeys keys = ChordNotation::songKeys(source);
    QCOMPARE(keys.key.name(), QStringLiteral("G"));
    QVERIFY(!keys.inferred);
    QStringList numbers;
    const QStringList lines = source.split(u'\n');
    // The lines must be split just as songKeys counts them, or a chord would be given the key of
    // another line. Lines with {title} or {key} must yield no chords, since each would add a
    // number to the list.
    for (int line = 0; line < lines.size(); ++line)
        for (const QString& chord : ChordNotation::chordsOf(lines[line]))
            numbers.append(ChordNotation::notate(chord, keys.at(line), Notation::Nashville));
    // Both halves give the same numbers because each is counted in its own key; with G throughout,
    // the A of the second half would be 2.
    QCOMPARE(numbers, (QStringList{"1", "5", "6m", "4", "1", "5", "6m", "4"}));

    // Without a {key}, the key comes from the chords before the first change.
    const ChordNotation::SongKeys inferred =
        ChordNotation::songKeys(QStringLiteral("[D] [G] [A7] [D]\n{key: E}\n[E] [A]\n"));
    // Describes the opening key only: it is true although a {key} comes later.
    QVERIFY(inferred.inferred);
    QCOMPARE(inferred.key.name(), QStringLiteral("D"));
    QCOMPARE(inferred.at(2).name(), QStringLiteral("E"));
}

void TestChordNotation::inferKey_data() {
    QTest::addColumn<QStringList>("chords");
    QTest::addColumn<QString>("key");
    QTest::newRow("G") << QStringList{"G", "C", "D", "G"} << "G";
    QTest::newRow("C with a seventh") << QStringList{"C", "F", "G7", "C"} << "C";
    // The same chords all fit C major as well; the song starts and ends on Am, and minor is
    // expected.
    QTest::newRow("relative minor") << QStringList{"Am", "F", "C", "G", "Am"} << "Am";
    // B7 holds a D#, which is not in the natural minor scale on E, and it must not lead the guess
    // away from Em.
    QTest::newRow("minor with its dominant") << QStringList{"Em", "Am", "B7", "Em"} << "Em";
    // The root is spelled as in the chords: Bb, never A#.
    QTest::newRow("flat key spelled as written")
        << QStringList{"Bb", "F", "Gm", "Eb", "Bb"} << "Bb";
    QTest::newRow("Eb") << QStringList{"Eb", "Ab", "Bb", "Cm", "Eb"} << "Eb";
    // N.C. counts as no chord, so no key is found, and the name of an invalid key is empty.
    QTest::newRow("no chords") << QStringList{"N.C."} << "";
}

void TestChordNotation::inferKey() {
    QFETCH(QStringList, chords);
    QTEST(ChordNotation::inferKey(chords).name(), "key");
}

void TestChordNotation::keys_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("name");
    QTest::newRow("major") << "G"
                           << "G";
    QTest::newRow("minor") << "Em"
                           << "Em";
    // Long forms are accepted, but name() gives the short one: an m for minor and nothing for
    // major.
    QTest::newRow("flat minor") << "Bb minor"
                                << "Bbm";
    QTest::newRow("words") << "F# major"
                           << "F#";
    // The text starts like the key of G, but all of it has to be a key.
    QTest::newRow("not a key") << "Gsus4"
                               << "";
    QTest::newRow("empty") << ""
                           << "";
}

void TestChordNotation::keys() {
    QFETCH(QString, text);
    QTEST(MusicKey::parse(text).name(), "name");
}

void TestChordNotation::spell_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("pitch");
    QTest::addColumn<QString>("name");
    // One pitch, two spellings: 6 is F# in D and Gb in Db, so the key has to be passed along with
    // the pitch.
    QTest::newRow("D: F#") << "D" << 6 << "F#";
    QTest::newRow("Db: Gb") << "Db" << 6 << "Gb";
    QTest::newRow("C: Bb") << "C" << 10 << "Bb";
    // Notes outside the scale are not all sharps or all flats in C: 10 and 1 are written with
    // flats, 6 with a sharp.
    QTest::newRow("C: Db") << "C" << 1 << "Db";
    QTest::newRow("C: F#") << "C" << 6 << "F#";
    QTest::newRow("E: G#") << "E" << 8 << "G#";
    QTest::newRow("E: D#") << "E" << 3 << "D#";
    QTest::newRow("F: Bb") << "F" << 10 << "Bb";
    // The third of E7, the chord on the fifth degree of Am, needs G# although the key itself has
    // no sharps.
    QTest::newRow("Am: G#") << "Am" << 8 << "G#";
    // E# and Cb read badly on a chart: the plain names.
    QTest::newRow("F#: F, not E#") << "F#" << 5 << "F";
    QTest::newRow("Gb: B, not Cb") << "Gb" << 11 << "B";
}

void TestChordNotation::spell() {
    QFETCH(QString, key);
    QFETCH(int, pitch);
    QTEST(ChordNotation::spell(pitch, MusicKey::parse(key)), "name");
}

void TestChordNotation::suggestCapo_data() {
    QTest::addColumn<QStringList>("chords");
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("shift");
    QTest::addColumn<int>("capo");
    // Counts different open shapes, not chords played. Eb capo 1 gives D, G, A, Bm and D again: D
    // counts once and Bm is a barre, so 3.
    QTest::addColumn<int>("openShapes");
    QTest::addColumn<QString>("shapeKey");

    // D shapes at the first fret tie with C shapes at the third (F is a barre): the lower.
    QTest::newRow("Eb") << QStringList{"Eb", "Ab", "Bb", "Cm", "Eb"} << "Eb" << 0 << 1 << 3 << "D";
    QTest::newRow("Eb, I IV V") << QStringList{"Eb", "Ab", "Bb7"} << "Eb" << 0 << 1 << 3 << "D";
    // Less 3 semitones the chords are D, G, A and Bm, of which three are open.
    QTest::newRow("F: D shapes") << QStringList{"F", "Bb", "C", "Dm"} << "F" << 0 << 3 << 3 << "D";
    // All four chords are open as they stand, so no capo is the best answer and 0 is returned.
    QTest::newRow("G needs none") << QStringList{"G", "C", "D", "Em"} << "G" << 0 << 0 << 4 << "G";
    // Sounding in C#: the G shapes at the sixth fret are all open.
    QTest::newRow("C up a semitone")
        << QStringList{"C", "F", "G", "Am"} << "C" << 1 << 6 << 4 << "G";
    // The shift comes before the capo: A, D and E down 2 are G, C and D, all open already. The
    // shape key is that of the shifted song, G.
    QTest::newRow("shifted down") << QStringList{"A", "D", "E"} << "A" << -2 << 0 << 3 << "G";
}

void TestChordNotation::suggestCapo() {
    QFETCH(QStringList, chords);
    QFETCH(QString, key);
    QFETCH(int, shift);
    const CapoShapes::Suggestion suggestion =
        CapoShapes::suggestCapo(chords, shift, MusicKey::parse(key));
    QTEST(suggestion.capo, "capo");
    QTEST(suggestion.openShapes, "openShapes");
    QTEST(suggestion.shapeKey.name(), "shapeKey");
}

void TestChordNotation::shapes_data() {
    QTest::addColumn<QString>("songKey");
    QTest::addColumn<int>("capo");
    QTest::addColumn<QString>("chord");
    QTest::addColumn<QString>("shapeKey");
    QTest::addColumn<QString>("shape");
    QTest::newRow("Eb capo 3") << "Eb" << 3 << "Eb"
                               << "C"
                               << "C";
    // Root and bass both go down by the capo: Bb less 3 is G, and D less 3 is B.
    QTest::newRow("slash bass") << "Bb" << 3 << "Bb/D"
                                << "G"
                                << "G/B";
    // Flats in a flat shape key, sharps in a sharp one, whatever the chart wrote.
    QTest::newRow("flat shape key") << "F#" << 1 << "B"
                                    << "F"
                                    << "Bb";
    QTest::newRow("sharp shape key") << "F#" << 2 << "D#m7"
                                     << "E"
                                     << "C#m7";
    QTest::newRow("written with flats") << "Ab" << 1 << "Db"
                                        << "G"
                                        << "C";
    // Gb less 1 is F. In G this is the flat seventh, and it must be written as F and not as E#.
    QTest::newRow("flat seven") << "Ab" << 1 << "Gb"
                                << "G"
                                << "F";
    // Capo 0 leaves key and chord as they are.
    QTest::newRow("no capo") << "Eb" << 0 << "Cm7"
                             << "Eb"
                             << "Cm7";
    QTest::newRow("N.C.") << "Eb" << 3 << "N.C."
                          << "C"
                          << "N.C.";
}

void TestChordNotation::shapes() {
    QFETCH(QString, songKey);
    QFETCH(int, capo);
    QFETCH(QString, chord);
    // The shape key comes first because shapeOf spells its result by it; with the song's key a
    // shape could get flats where the shape key has sharps.
    const MusicKey shapeKey = CapoShapes::capoShapeKey(MusicKey::parse(songKey), capo);
    QTEST(shapeKey.name(), "shapeKey");
    QTEST(CapoShapes::shapeOf(chord, capo, shapeKey), "shape");
}

void TestChordNotation::capoOfASong_data() {
    QTest::addColumn<QString>("source");
    // What the set stores for the song; -1 in a row is turned into an empty optional by the test.
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("capo");
    QTest::addColumn<QString>("header"); // for a song in Eb
    QTest::newRow("the song's own")
        << "{title: x}\n{capo: 3}\n[Eb]" << -1 << 3 << "Capo 3: shapes in C";
    QTest::newRow("the set's over the song's")
        << "{capo: 3}\n[Eb]" << 1 << 1 << "Capo 1: shapes in D";
    // A stored 0 is a choice and overrides the song's capo 3, unlike an empty value, which leaves
    // the song's in force. No capo means no header text.
    QTest::newRow("the set's none over the song's") << "{capo: 3}\n[Eb]" << 0 << 0 << "";
    QTest::newRow("none anywhere") << "[Eb]" << -1 << 0 << "";
    // Eb is 3, and less 5 that is -2, which wraps round to 10: Bb.
    QTest::newRow("spaces and case") << " { Capo : 5 } \n[Eb]" << -1 << 5 << "Capo 5: shapes in Bb";
    // A capo beyond the neck is ignored as a whole and not cut down to the highest fret allowed.
    QTest::newRow("beyond the neck") << "{capo: 14}\n[Eb]" << -1 << 0 << "";
    QTest::newRow("not a number") << "{capo: two}\n[Eb]" << -1 << 0 << "";
}

void TestChordNotation::capoOfASong() {
    QFETCH(QString, source);
    QFETCH(int, stored);
    QFETCH(int, capo);
    // A stored capo below 0 stands for none.
    QCOMPARE(CapoShapes::capoFor(stored < 0 ? std::nullopt : std::optional<qint64>(stored), source),
             capo);
    // The header is always made for a song in Eb, whatever the source says, so it depends on the
    // capo alone.
    QTEST(CapoShapes::capoText(capo, CapoShapes::capoShapeKey(MusicKey::parse(u"Eb"), capo)),
          "header");
}

QTEST_GUILESS_MAIN(TestChordNotation)
#include "tst_chord_notation.moc"
