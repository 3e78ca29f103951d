/*
 * Tests what ChordVoicings finds for chord names in two ways: against a chord table read from
 * JSON, and against playability rules spelt out here. A voicing goes through brokenRule(), which
 * checks strings, neck and span, hands it to fingeringProblem() for fingers and barres, then
 * compares its notes with the parsed chord. Both return a text that is empty when nothing is
 * wrong, so the large loops can gather complaints and print them before failing. Fret lists start
 * at string 0, the lowest; -1 is an unplayed string, 0 an open one, and frets count from the capo.
 * The other tests compare with fixed tables of expected shapes, tunings and finger counts.
 */
#include "util/chord_voicings.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <set>

// The barres column of fingers_data() is a QList of this type, and test data columns are stored
// through Qt's meta-type system.
Q_DECLARE_METATYPE(Voicing::Barre)

namespace {

// The index is the pitch class, C being 0. The same index goes to oraclePositions() as the root,
// so the order must match the key table there.
const char* const kRoots[12] = {"C", "C#", "D", "Eb", "E", "F", "F#", "G", "Ab", "A", "Bb", "B"};

// The qualities guitarists use most, with the oracle's name for each.
const std::pair<const char*, const char*> kCommonSuffixes[] = {
    {"", "major"},    {"m", "minor"},   {"7", "7"},       {"m7", "m7"},
    {"maj7", "maj7"}, {"sus4", "sus4"}, {"sus2", "sus2"}, {"7sus4", "7sus4"},
};

// The open strings' pitch classes in the order the tests name them.
int pitchOf(const Tuning& tuning, int capo, int string, int fret) {
    // The capo is added because frets count from it. A string of class 4 (E) at fret 8 gives 12 %
    // 12 = 0, a C. The fret must not be -1, which would yield the note a semitone below the
    // string, so callers pass played strings.
    return (tuning.strings[string] + capo + fret) % 12;
}

// What is wrong with the way `voicing` says it is held; empty when a hand can hold it so.
QString fingeringProblem(const Voicing& voicing) {
    // Recounts the fingers from the frets and the stated barres, then looks at each fret for
    // crowding and at the lowest fret for crossing. The first problem found is returned. It trusts
    // neither the finger count nor the barres that the voicing carries.
    const QList<int>& frets = voicing.frets;
    int notes = 0;
    // Starts above any real fret. When no string is fretted it stays 99 while high stays 0, so the
    // loop over frets runs zero times and no string matches low further down.
    int low = 99;
    int high = 0;
    for (int fret : frets) {
        if (fret > 0) {
            ++notes;
            low = std::min(low, fret);
            high = std::max(high, fret);
        }
    }
    int covered = 0;
    bool indexBarre = false;
    for (const Voicing::Barre& barre : voicing.barres) {
        // The lowest fret belongs to the index finger; a barre at the highest is another finger
        // laid flat, as in x 3 2 3 3 3 with its barre on 3.
        if (barre.fret != low && barre.fret != high)
            return QStringLiteral("a barre neither at the lowest nor the highest fret");
        // Counts the strings that sound at the barre's own fret. Strings under it may be stopped
        // higher, but not lower.
        int under = 0;
        for (int s = barre.from; s <= barre.to; ++s) {
            // One comparison covers three cases: unplayed (-1), open (0) and stopped below the
            // barre are all less than its fret.
            if (frets[s] < barre.fret)
                return QStringLiteral("a barre across an open, unplayed or lower string");
            under += frets[s] == barre.fret ? 1 : 0;
        }
        // A barre must save at least one finger, hence two notes, and must not reach past them.
        // For x 2 4 4 3 2, from 1 to 5 is right, with two notes under it; from 0 would already
        // fail above on the unplayed string.
        if (under < 2 || frets[barre.from] != barre.fret || frets[barre.to] != barre.fret)
            return QStringLiteral("a barre that does not end on its notes");
        if (barre.fret == low) {
            indexBarre = true;
            // The count runs over the whole neck width, so a note at the lowest fret outside the
            // barre is caught: the index finger is already used and could not hold it.
            if (under != std::count(frets.begin(), frets.end(), low))
                return QStringLiteral("the index finger's barre leaves a note of its fret");
        }
        covered += under;
    }
    // Each barre replaces the notes it covers by one finger. For 1 3 3 2 1 1 with a barre on fret
    // 1, that is 6 notes - 3 covered + 1 barre = 4.
    const int fingers = notes - covered + int(voicing.barres.size());
    if (fingers != voicing.fingers)
        return QStringLiteral("says %1 fingers, holds it with %2")
            .arg(voicing.fingers)
            .arg(fingers);
    if (fingers > 4)
        return QStringLiteral("needs %1 fingers").arg(fingers);
    // From here the total is at most four, but the fingers may still be too crowded on one fret.
    // Barres and single fingers are counted fret by fret.
    for (int fret = 1; fret <= high; ++fret) {
        int barres = 0;
        for (const Voicing::Barre& barre : voicing.barres)
            barres += barre.fret == fret ? 1 : 0;
        // Strings stopped at this fret by a finger of their own. A note under a barre of the same
        // fret is left out, since it is already held.
        QList<int> single;
        for (int s = 0; s < frets.size(); ++s) {
            bool barred = false;
            for (const Voicing::Barre& barre : voicing.barres)
                barred = barred || (barre.fret == fret && s >= barre.from && s <= barre.to);
            if (frets[s] == fret && !barred)
                single.append(s);
        }
        // Three fingers fit with no note of another fret between them, as in the open A.
        bool otherBetween = false;
        // Looks strictly between the outermost single notes. The emptiness tests keep first() and
        // last() from being called on an empty list. Open strings do not count as another fret, so
        // 3 0 0 0 3 3 passes, while 1 0 1 2 1 x has a 2 in between.
        for (int s = single.isEmpty() ? 0 : single.first() + 1;
             !single.isEmpty() && s < single.last(); ++s)
            otherBetween = otherBetween || (frets[s] > 0 && frets[s] != fret);
        const bool together = single.size() == 3 && !otherBetween;
        // Two holds per fret are the limit, a barre counting as one. The exception is exactly
        // three single fingers with no barre on that fret; four single notes on a fret fail even
        // side by side.
        if (barres + single.size() > 2 && !(together && barres == 0))
            return QStringLiteral("three fingers on fret %1").arg(fret);
    }
    // Without the index finger's barre, notes of the lowest fret with an open string and a
    // higher note between them cross fingers.
    int previous = -1;
    // With an index barre the notes of the lowest fret are one finger, so there is nothing to
    // cross and the loop is skipped.
    for (int s = 0; s < frets.size() && !indexBarre; ++s) {
        if (frets[s] != low)
            continue;
        bool open = false;
        bool higher = false;
        // Compares neighbouring notes of the lowest fret; for the first one, previous is -1 and
        // nothing is examined. In 1 0 3 2 1 x the strings between the two 1s hold an open string
        // and higher notes, so it is refused.
        for (int between = previous + 1; previous >= 0 && between < s; ++between) {
            // An unplayed string counts like an open one here.
            open = open || frets[between] <= 0;
            higher = higher || frets[between] > low;
        }
        if (open && higher)
            return QStringLiteral("fingers crossing on fret %1").arg(low);
        // Moves on to the next pair, so open and higher strings have to lie in the same gap to
        // count.
        previous = s;
    }
    return {};
}

// Why `voicing` is not a playable fingering of `chord`; empty when it is. Written apart from
// the engine's own search so that it checks it.
QString brokenRule(const Voicing& voicing, const ChordName& chord, const Tuning& tuning, int capo) {
    // The order of checks matters: the length comes first because later steps index the tuning by
    // string, and gaps are ruled out before any pitch is computed.
    const QList<int>& frets = voicing.frets;
    if (frets.size() != tuning.strings.size())
        return QStringLiteral("one fret for each string");
    // Bounds of the played strings. Unplayed strings are accepted outside them, at the edges, and
    // refused inside.
    int first = -1;
    int last = -1;
    for (int s = 0; s < frets.size(); ++s) {
        if (frets[s] >= 0) {
            if (first < 0)
                first = s;
            last = s;
        }
    }
    if (first < 0)
        return QStringLiteral("nothing played");
    for (int s = first; s <= last; ++s)
        if (frets[s] < 0)
            return QStringLiteral("a string left out between played ones");
    int low = 99;
    int high = 0;
    std::set<int> fretted;
    for (int fret : frets) {
        if (fret > 0) {
            low = std::min(low, fret);
            high = std::max(high, fret);
        }
        // The neck is measured from the nut, so the capo is added back: fret 4 of a shape above a
        // capo at 11 is fret 15 of the neck.
        if (capo + fret > ChordVoicings::neckFrets)
            return QStringLiteral("beyond the neck");
    }
    // Open strings take no part in the span. In x 6 4 6 0 3 the fretted notes run from 3 to 6, a
    // difference of 3, which is just allowed.
    if (high > 0 && high - low > 3)
        return QStringLiteral("spans more than four frets");
    const QString fingering = fingeringProblem(voicing);
    if (!fingering.isEmpty())
        return fingering;

    // Pitch classes, so octaves and doubled notes collapse into one entry. Between first and last
    // no fret is -1 any more.
    std::set<int> sounding;
    for (int s = first; s <= last; ++s)
        sounding.insert(pitchOf(tuning, capo, s, frets[s]));
    // Two separate demands follow: no note outside the chord, and none of the required tones
    // missing. A tone that is allowed but not required may be left out. A voicing of D/C can pass
    // only if this list holds the C too, as the last check insists on it.
    const QList<int> allowed = chord.pitchClasses();
    for (int pitch : sounding)
        if (!allowed.contains(pitch))
            return QStringLiteral("sounds a note outside the chord");
    // Required tones are intervals from the root and wrap at the octave: root 9 (A) with tone 7
    // gives 16 % 12 = 4, an E.
    for (int tone : chord.required)
        if (!sounding.count((chord.root + tone) % 12))
            return QStringLiteral("lacks the tone %1 semitones above the root").arg(tone);
    // A negative bass means the name has no slash. The first played string stands for the lowest
    // note.
    if (chord.bass >= 0 && pitchOf(tuning, capo, first, frets[first]) != chord.bass)
        return QStringLiteral("the slash bass is not the lowest note");
    return {};
}

// The oracle's positions for one chord, as frets from the nut.
QList<QList<int>> oraclePositions(const QJsonObject& db, int root, const QString& suffix) {
    // The table's own key names, with sharps written out, in pitch class order like kRoots.
    static const char* const keys[12] = {"C",      "Csharp", "D",  "Eb", "E",  "F",
                                         "Fsharp", "G",      "Ab", "A",  "Bb", "B"};
    // An unknown key or suffix ends in an empty list, since Qt's JSON lookups yield empty values;
    // the caller reports that as a miss.
    QList<QList<int>> positions;
    for (const QJsonValue& entry :
         db[QStringLiteral("chords")][QLatin1String(keys[root])].toArray()) {
        if (entry[QStringLiteral("suffix")].toString() != suffix)
            continue;
        for (const QJsonValue& position : entry[QStringLiteral("positions")].toArray()) {
            const int base = position[QStringLiteral("baseFret")].toInt();
            QList<int> frets;
            for (const QJsonValue& fret : position[QStringLiteral("frets")].toArray()) {
                const int f = fret.toInt();
                // The table counts frets from baseFret, where 1 means the base itself: with base
                // 5, a 3 becomes 3 + 5 - 1 = 7. Open (0) and unplayed (-1) strings are not
                // shifted.
                frets.append(f <= 0 ? f : f + base - 1);
            }
            positions.append(frets);
        }
    }
    return positions;
}

// The same grip: the same fret on every string both play, and at most the lowest string played
// by one of them alone (the root or the fifth below the same shape).
bool sameGrip(const QList<int>& ours, const QList<int>& theirs) {
    // Both lists must cover the same strings, as theirs is indexed by the length of ours.
    int onlyOne = 0;
    for (int s = 0; s < ours.size(); ++s) {
        if (ours[s] >= 0 && theirs[s] >= 0) {
            if (ours[s] != theirs[s])
                return false;
        } else if (ours[s] != theirs[s]) {
            // Just one string may be played by one side alone, and it has to be string 0. So 3 3 2
            // 0 1 0 matches x 3 2 0 1 0, but x 0 0 2 3 2 does not match x x 0 2 3 2, which differs
            // on string 1.
            if (s != 0)
                return false;
            ++onlyOne;
        }
    }
    return onlyOne <= 1;
}

// Goes through Voicing::text() so that the table's positions appear in messages in the same
// notation as ours.
QString fretsText(const QList<int>& frets) {
    Voicing voicing;
    voicing.frets = frets;
    return voicing.text();
}

} // namespace

// Qt Test runs each private slot as a test. A slot ending in _data fills the table for the slot of
// the same name without that ending, so the two must be renamed together.
class TestChordVoicings : public QObject {
    Q_OBJECT

private slots:
    void firstVoicingIsAStandardShape();
    void firstVoicings_data();
    void firstVoicings();
    void everyVoicingIsPlayable();
    void slashBassIsLowest();
    void capoMovesTheShape();
    void noVoicings_data();
    void noVoicings();
    void tuningsByName_data();
    void tuningsByName();
    void leftHandedMirror();
    void fingers_data();
    void fingers();
};

// The 150 names guitarists use most: twelve qualities on every root, and the common slash chords.
void TestChordVoicings::firstVoicingIsAStandardShape() {
    // An unset variable fails the test instead of skipping it, as each QVERIFY2 returns from the
    // function on failure.
    const QByteArray path = qgetenv("VERLUME_CHORDS_DB");
    QVERIFY2(!path.isEmpty(), "VERLUME_CHORDS_DB names the oracle's guitar.json");
    QFile file(QString::fromLocal8Bit(path));
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.errorString()));
    // Broken JSON gives an empty object rather than an error, which the check for the chords key
    // then catches.
    const QJsonObject db = QJsonDocument::fromJson(file.readAll()).object();
    QVERIFY(db.contains(QStringLiteral("chords")));

    // Runs in parallel with roots: entry i of both describes one chord, so every append to one
    // needs an append to the other.
    QList<std::pair<QString, QString>> names; // ours, the oracle's suffix
    QList<int> roots;
    for (int root = 0; root < 12; ++root) {
        for (const auto& [suffix, oracle] : kCommonSuffixes) {
            names.append(
                {QLatin1String(kRoots[root]) + QLatin1String(suffix), QLatin1String(oracle)});
            roots.append(root);
        }
    }
    // Every slash chord of the table, and the added ninths of the open keys.
    const std::tuple<int, const char*, const char*> others[] = {
        {0, "C/E", "/E"},     {0, "C/F", "/F"},     {0, "C/G", "/G"},     {2, "D/F#", "/F#"},
        {2, "D/A", "/A"},     {2, "D/Bb", "/Bb"},   {2, "D/B", "/B"},     {2, "D/C", "/C"},
        {4, "E/B", "/B"},     {4, "Em/B", "m/B"},   {4, "E/C#", "/C#"},   {4, "Em/C#", "m/C#"},
        {4, "E/D", "/D"},     {4, "Em/D", "m/D"},   {4, "E/D#", "/D#"},   {4, "Em/D#", "m/D#"},
        {4, "E/F", "/F"},     {4, "E/F#", "/F#"},   {4, "E/G", "/G"},     {4, "E/G#", "/G#"},
        {4, "Em/F", "m/F"},   {4, "Em/F#", "m/F#"}, {4, "Em/G", "m/G"},   {4, "Em/G#", "m/G#"},
        {5, "F/C", "/C"},     {5, "F/D", "/D"},     {5, "F/D#", "/D#"},   {5, "F/E", "/E"},
        {5, "F/G", "/G"},     {5, "F/A", "/A"},     {5, "Fm/C", "m/C"},   {7, "G/F#", "/F#"},
        {7, "G/B", "/B"},     {7, "G/D", "/D"},     {7, "G/E", "/E"},     {7, "G/F", "/F"},
        {9, "A/C#", "/C#"},   {9, "A/E", "/E"},     {9, "A/F", "/F"},     {9, "A/F#", "/F#"},
        {9, "A/G", "/G"},     {9, "A/G#", "/G#"},   {9, "Am/C", "m/C"},   {9, "Am/E", "m/E"},
        {9, "Am/F", "m/F"},   {9, "Am/F#", "m/F#"}, {9, "Am/G", "m/G"},   {9, "Am/G#", "m/G#"},
        {0, "Cadd9", "add9"}, {2, "Dadd9", "add9"}, {4, "Eadd9", "add9"}, {5, "Fadd9", "add9"},
        {7, "Gadd9", "add9"}, {9, "Aadd9", "add9"},
    };
    for (const auto& [root, name, suffix] : others) {
        names.append({QLatin1String(name), QLatin1String(suffix)});
        roots.append(root);
    }
    // Eight suffixes on twelve roots make 96, and the table above adds 54. Adding a chord means
    // changing this number and the one in the failure message below.
    QCOMPARE(names.size(), 150);

    QStringList misses;
    for (int i = 0; i < names.size(); ++i) {
        const QList<QList<int>> positions = oraclePositions(db, roots[i], names[i].second);
        if (positions.isEmpty()) {
            misses.append(names[i].first + QStringLiteral(": not in the oracle"));
            continue;
        }
        const QList<Voicing> voicings = ChordVoicings::voicingsFor(names[i].first);
        if (voicings.isEmpty()) {
            misses.append(names[i].first + QStringLiteral(": no voicing"));
            continue;
        }
        // Only the first voicing is judged, and matching any one of the table's positions is
        // enough.
        const QList<int>& first = voicings.first().frets;
        if (std::none_of(positions.begin(), positions.end(),
                         [&](const QList<int>& p) { return sameGrip(first, p); })) {
            QStringList theirs;
            for (const QList<int>& p : positions)
                theirs.append(fretsText(p));
            // The words before and including "not among" are parsed again below to recognise the
            // accepted differences, so the wording must change in both places.
            misses.append(QStringLiteral("%1: %2 not among %3")
                              .arg(names[i].first, voicings.first().text(),
                                   theirs.join(QStringLiteral(" / "))));
        }
    }
    // Where our first choice is a sound grip the table does not list, and why it is first.
    const QStringList differences{
        // The table's open Fsus2 leaves an inner string out.
        QStringLiteral("Fsus2: x x 3 0 1 1"),
        // Open-position Bm7 and Bmaj7; the table has barres only.
        QStringLiteral("Bm7: x 2 0 2 0 2"),
        QStringLiteral("Bmaj7: x 2 1 3 0 2"),
        // Closed shapes come before those mixing open strings with the fourth fret.
        QStringLiteral("E/G#: 4 2 2 1 x x"),
        // The E-shape barre with the ninth on top.
        QStringLiteral("Fadd9: 1 3 3 2 1 3"),
        // The third on the A string rather than the open one.
        QStringLiteral("Gadd9: 3 2 0 2 0 3"),
    };
    QStringList unexpected;
    for (const QString& miss : misses) {
        // Keeps the part before the separator, such as "Bm7: x 2 0 2 0 2". The expected entries
        // thus fix our shape but not the table's list. A message without the separator stays whole
        // and so counts as unexpected.
        if (!differences.contains(miss.section(QStringLiteral(" not among"), 0, 0)))
            unexpected.append(miss);
    }
    for (const QString& miss : unexpected)
        qWarning().noquote() << miss;
    QVERIFY2(unexpected.isEmpty(),
             qPrintable(QStringLiteral("%1 of 150 first voicings are no standard shape")
                            .arg(unexpected.size())));
    // A difference that is gone is taken off the list, so that it cannot come back unseen.
    QCOMPARE(misses.size(), differences.size());
}

// What a teacher would show first, in every tuning and with a capo.
void TestChordVoicings::firstVoicings_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("tuning");
    QTest::addColumn<int>("capo");
    QTest::addColumn<QString>("first");
    // The exact number of voicings, so a change in the search shows up even when the first shape
    // stays the same.
    QTest::addColumn<int>("count");

    QTest::newRow("C") << "C"
                       << "Standard" << 0 << "x 3 2 0 1 0" << 12;
    QTest::newRow("G") << "G"
                       << "Standard" << 0 << "3 2 0 0 0 3" << 12;
    QTest::newRow("D") << "D"
                       << "Standard" << 0 << "x x 0 2 3 2" << 12;
    QTest::newRow("F barre") << "F"
                             << "Standard" << 0 << "1 3 3 2 1 1" << 12;
    QTest::newRow("Bm barre") << "Bm"
                              << "Standard" << 0 << "x 2 4 4 3 2" << 12;
    QTest::newRow("F#m7b5") << "F#m7b5"
                            << "Standard" << 0 << "2 0 2 2 1 0" << 12;
    QTest::newRow("D in Drop D") << "D"
                                 << "Drop D" << 0 << "0 0 0 2 3 2" << 12;
    // The strings are D A D G A D, so fret 2 on the G gives A and fret 4 on the top D gives F#,
    // the third.
    QTest::newRow("D in DADGAD") << "D"
                                 << "DADGAD" << 0 << "0 0 0 2 0 4" << 12;
    // The low D is the fifth: the root is the bass.
    QTest::newRow("G in Open G") << "G"
                                 << "Open G" << 0 << "x 0 0 0 0 0" << 12;
    QTest::newRow("D in Open D") << "D"
                                 << "Open D" << 0 << "0 0 0 0 0 0" << 12;
    // Every string sounds a semitone lower, so the open E shape gives Eb.
    QTest::newRow("Eb half-step down") << "Eb"
                                       << "Half-step down" << 0 << "0 2 2 1 0 0" << 12;
    // The name is the sounding chord: a C shape raised by two semitones is D.
    QTest::newRow("capo 2: D as a C shape") << "D"
                                            << "Standard" << 2 << "x 3 2 0 1 0" << 12;
    // Four frets of neck are left above a capo at 11.
    QTest::newRow("capo 11") << "C"
                             << "Standard" << 11 << "x 4 3 1 2 1" << 4;
    // Above the capo these frets sound C, Eb, Bb, Ab and E: root, raised ninth, seventh, raised
    // fifth and third.
    QTest::newRow("altered, capo 9") << "C7alt"
                                     << "Standard" << 9 << "x 6 4 6 0 3" << 11;
    QTest::newRow("no room") << "D7b9"
                             << "DADGAD" << 7 << "" << 0;
}

void TestChordVoicings::firstVoicings() {
    QFETCH(QString, name);
    QFETCH(QString, tuning);
    QFETCH(int, capo);
    QFETCH(QString, first);
    QFETCH(int, count);
    const std::optional<Tuning> found = Tuning::find(tuning);
    QVERIFY(found);
    const QList<Voicing> voicings = ChordVoicings::voicingsFor(name, *found, capo);
    QCOMPARE(voicings.size(), count);
    // No first shape exists when none are expected, and first() must not be called on an empty
    // list.
    if (count > 0)
        QCOMPARE(voicings.first().text(), first);
}

// Runs 416 names, 34 suffixes on twelve roots plus eight slash chords, through every named tuning
// at three capo positions. Problems are collected, so one run shows them all.
void TestChordVoicings::everyVoicingIsPlayable() {
    QStringList names;
    const char* const suffixes[] = {"",     "m",     "7",     "m7",    "maj7",  "dim",    "dim7",
                                    "aug",  "sus2",  "sus4",  "7sus4", "6",     "m6",     "6/9",
                                    "9",    "m9",    "maj9",  "add9",  "madd9", "11",     "m11",
                                    "13",   "maj13", "m7b5",  "7b5",   "7#5",   "7b9",    "7#9",
                                    "9#11", "7alt",  "mmaj7", "5",     "aug7",  "m(maj7)"};
    for (const char* root : kRoots)
        for (const char* suffix : suffixes)
            names.append(QLatin1String(root) + QLatin1String(suffix));
    names << "D/F#"
          << "G/B"
          << "C/E"
          << "Am/G"
          << "D/C"
          << "Em7/D"
          << "C/Bb"
          << "F/G";

    QStringList broken;
    for (const Tuning& tuning : Tuning::named()) {
        for (int capo : {0, 2, 7}) {
            for (const QString& name : names) {
                const ChordName chord = ChordName::parse(name);
                // brokenRule() judges against the parsed chord, so a name that does not parse
                // stops the test instead of being measured against nothing useful.
                QVERIFY2(chord.isChord(), qPrintable(name));
                const QList<Voicing> voicings = ChordVoicings::voicingsFor(name, tuning, capo);
                // High up with a capo some altered chords have no room; lower down every one has.
                if (voicings.isEmpty() && capo < 7)
                    broken.append(QStringLiteral("%1 in %2, capo %3: no voicing")
                                      .arg(name, tuning.name)
                                      .arg(capo));
                QCOMPARE_LE(voicings.size(), ChordVoicings::maxVoicings);
                for (const Voicing& voicing : voicings) {
                    const QString rule = brokenRule(voicing, chord, tuning, capo);
                    if (!rule.isEmpty())
                        broken.append(QStringLiteral("%1 in %2, capo %3: %4 %5")
                                          .arg(name, tuning.name)
                                          .arg(capo)
                                          .arg(voicing.text(), rule));
                }
            }
        }
    }
    for (const QString& problem : broken)
        qWarning().noquote() << problem;
    QVERIFY2(broken.isEmpty(), qPrintable(QStringLiteral("%1 problems").arg(broken.size())));
}

void TestChordVoicings::slashBassIsLowest() {
    // The bass of D/C is no chord tone of D: it is added below the chord, and nothing else.
    const QList<Voicing> voicings = ChordVoicings::voicingsFor(QStringLiteral("D/C"));
    // Without this the loop below would pass on an empty list.
    QVERIFY(!voicings.isEmpty());
    const Tuning standard = Tuning::standard();
    for (const Voicing& voicing : voicings) {
        // Finds the lowest played string; it relies on each voicing having at least one. The class
        // compared with below is 0, the C of the slash.
        int first = 0;
        while (voicing.frets[first] < 0)
            ++first;
        QCOMPARE(pitchOf(standard, 0, first, voicing.frets[first]), 0);
    }
    // Without a slash an inversion may come, but after the root-position shapes.
    const QList<Voicing> d = ChordVoicings::voicingsFor(QStringLiteral("D"));
    // String 2 is the lowest one played in the first D shape, x x 0 2 3 2, and its open note is D,
    // class 2.
    QCOMPARE(pitchOf(standard, 0, 2, d.first().frets[2]), 2);
}

void TestChordVoicings::capoMovesTheShape() {
    // A capo at 3 with the sounding chord Eb is the D shape at the capo.
    // Up to where the capo leaves less neck.
    QCOMPARE(ChordVoicings::voicingsFor(QStringLiteral("Eb"), Tuning::standard(), 1).mid(0, 4),
             ChordVoicings::voicingsFor(QStringLiteral("D")).mid(0, 4));
    // C raised by three semitones is Eb, so the open C shape is expected.
    QCOMPARE(ChordVoicings::voicingsFor(QStringLiteral("Eb"), Tuning::standard(), 3).first().text(),
             QStringLiteral("x 3 2 0 1 0"));
    // High up the neck a capo leaves less room.
    for (const Voicing& voicing :
         ChordVoicings::voicingsFor(QStringLiteral("Bm"), Tuning::standard(), 9))
        QVERIFY(voicing.highestFret() + 9 <= ChordVoicings::neckFrets);
}

// Names that are no chord and capos out of range must give an empty list, not an error.
void TestChordVoicings::noVoicings_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("capo");
    QTest::newRow("N.C.") << "N.C." << 0;
    QTest::newRow("unreadable") << "Xyz" << 0;
    QTest::newRow("lower case") << "am" << 0;
    QTest::newRow("empty") << "" << 0;
    // Just past the limit: firstVoicings_data() expects four voicings with the capo at 11.
    QTest::newRow("capo 12") << "C" << 12;
    QTest::newRow("negative capo") << "C" << -1;
}

void TestChordVoicings::noVoicings() {
    QFETCH(QString, name);
    QFETCH(int, capo);
    QVERIFY(ChordVoicings::voicingsFor(name, Tuning::standard(), capo).isEmpty());
}

// An empty name marks a text that must not be recognised. The rows vary case, hyphens, underscores
// and spaces, which the lookup has to see through.
void TestChordVoicings::tuningsByName_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("notes");
    QTest::newRow("standard") << "standard"
                              << "Standard"
                              << "E A D G B E";
    QTest::newRow("drop-d") << "drop-d"
                            << "Drop D"
                            << "D A D G B E";
    QTest::newRow("DADGAD") << "dadgad"
                            << "DADGAD"
                            << "D A D G A D";
    QTest::newRow("open g") << "Open G"
                            << "Open G"
                            << "D G D G B D";
    QTest::newRow("open d") << "open_d"
                            << "Open D"
                            << "D A D F# A D";
    // Expected with flats, whereas Open D above spells the same pitch class F#.
    QTest::newRow("half-step") << "half step down"
                               << "Half-step down"
                               << "Eb Ab Db Gb Bb Eb";
    QTest::newRow("letters of a named one") << "EADGBE"
                                            << "Standard"
                                            << "E A D G B E";
    // Letters that match no named tuning are accepted, and the notes themselves serve as the name.
    QTest::newRow("own letters") << "C G C F A D"
                                 << "C G C F A D"
                                 << "C G C F A D";
    QTest::newRow("not a tuning") << "banjo"
                                  << ""
                                  << "";
    QTest::newRow("too few strings") << "EAD"
                                     << ""
                                     << "";
}

void TestChordVoicings::tuningsByName() {
    QFETCH(QString, text);
    QFETCH(QString, name);
    QFETCH(QString, notes);
    const std::optional<Tuning> tuning = Tuning::find(text);
    QCOMPARE(tuning.has_value(), !name.isEmpty());
    if (!tuning)
        return;
    QCOMPARE(tuning->name, name);
    QCOMPARE(tuning->notes(), notes);
    // Each string above the one before, within an octave.
    for (int s = 1; s < tuning->strings.size(); ++s) {
        // Equal neighbours fail, and a step of exactly an octave passes. brokenRule() needs this
        // rising order to take the first played string as the bass.
        QVERIFY(tuning->strings[s] > tuning->strings[s - 1]);
        QVERIFY(tuning->strings[s] - tuning->strings[s - 1] <= 12);
    }
}

void TestChordVoicings::leftHandedMirror() {
    const Voicing f = ChordVoicings::voicingsFor(QStringLiteral("Bm")).first();
    const Voicing mirror = f.mirrored();
    QCOMPARE(mirror.text(), QStringLiteral("2 3 4 4 2 x"));
    QCOMPARE(f.barres, (QList<Voicing::Barre>{{2, 1, 5}}));
    // A barre is written as fret, from, to. On six strings, s becomes 5 - s and the ends swap so
    // that from stays the smaller: 1 to 5 turns into 0 to 4.
    QCOMPARE(mirror.barres, (QList<Voicing::Barre>{{2, 0, 4}}));
    QCOMPARE(mirror.mirrored(), f);
}

void TestChordVoicings::fingers_data() {
    QTest::addColumn<QList<int>>("frets");
    QTest::addColumn<int>("fingers");
    QTest::addColumn<QList<Voicing::Barre>>("barres");
    using Barres = QList<Voicing::Barre>;
    QTest::newRow("open C") << QList<int>{-1, 3, 2, 0, 1, 0} << 3 << Barres{};
    // Three fingers hold A; nobody barres it.
    QTest::newRow("open A") << QList<int>{-1, 0, 2, 2, 2, 0} << 3 << Barres{};
    QTest::newRow("E-shape barre") << QList<int>{1, 3, 3, 2, 1, 1} << 4 << Barres{{1, 0, 5}};
    // The three notes on fret 3 keep a finger each: 5 notes - 2 covered + 1 barre = 4.
    QTest::newRow("A-shape barre") << QList<int>{-1, 1, 3, 3, 3, 1} << 4 << Barres{{1, 1, 5}};
    // The barre starts at string 3, not 1, because string 2 is stopped lower, at fret 2. The note
    // on string 1 needs its own finger.
    QTest::newRow("C9, third finger across")
        << QList<int>{-1, 3, 2, 3, 3, 3} << 3 << Barres{{3, 3, 5}};
    // The open A string keeps the index finger from lying across the first fret.
    QTest::newRow("blocked barre") << QList<int>{1, 0, 3, 2, 1, 1} << 5 << Barres{};
    // Four notes, yet 5 is expected: the count is pushed past four when the fingers would have to
    // cross.
    QTest::newRow("crossing fingers") << QList<int>{1, 0, 3, 2, 1, -1} << 5 << Barres{};
    QTest::newRow("three fingers on a fret") << QList<int>{1, 0, 1, 2, 1, -1} << 5 << Barres{};
    QTest::newRow("three apart, nothing between") << QList<int>{3, 0, 0, 0, 3, 3} << 3 << Barres{};
    QTest::newRow("all open") << QList<int>{0, 0, 0, 0, 0, 0} << 0 << Barres{};
}

void TestChordVoicings::fingers() {
    QFETCH(QList<int>, frets);
    QFETCH(int, fingers);
    QFETCH(QList<Voicing::Barre>, barres);
    const Voicing voicing = ChordVoicings::fingered(frets);
    // Over four is all that counts of a hand that cannot.
    QCOMPARE(std::min(voicing.fingers, 5), fingers);
    QCOMPARE(voicing.barres, barres);
    // Shapes within four fingers must also satisfy the separate check above, which ties the
    // engine's count and barres to it. Larger ones would be refused there anyway.
    if (fingers <= 4)
        QCOMPARE(fingeringProblem(voicing), QString());
}

// The tests need no window system, so a main without a GUI application is enough. The moc include
// is required because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestChordVoicings)
#include "tst_chord_voicings.moc"
